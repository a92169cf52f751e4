/*
 * Reads and writes the XML descriptor of agile encryption. parse walks the stream once and takes
 * attributes from the keyData, dataIntegrity and password encryptedKey elements through
 * AttributeReader, which records the first bad attribute as element.name. readCipher fills the
 * cipher parameters that keyData and the password key share, and it collects unsupported
 * algorithms apart from damage. After the walk, parse checks that the required elements are
 * present, then that everything is supported, then that each encrypted value covers the size it
 * stands for. toXml writes the same elements back with fixed AES and CBC attributes.
 */
#include "spreadsheet/crypto/AgileDescriptor.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

namespace spreadsheet::crypto {

namespace {

const QString EncryptionNs = QStringLiteral("http://schemas.microsoft.com/office/2006/encryption");
const QString PasswordNs =
    QStringLiteral("http://schemas.microsoft.com/office/2006/keyEncryptor/password");
const QString CertificateNs =
    QStringLiteral("http://schemas.microsoft.com/office/2006/keyEncryptor/certificate");

Error descriptorDamaged(const QString &what)
{
    // Damage in the descriptor itself carries this prefix, which sets it apart from other
    // DamagedFile details.
    return Error{ErrorCode::DamagedFile, QStringLiteral("encryption descriptor: ") + what};
}

// Reads the attributes of one element and keeps only the first failure, named like
// keyData.saltValue; callers read error() once after all their reads.
class AttributeReader
{
public:
    AttributeReader(const QXmlStreamAttributes &attributes, QString element)
        : m_attributes(attributes), m_element(std::move(element))
    {
    }

    // A missing attribute does not convert, so it fails just like an out-of-range one; both bounds
    // are inclusive.
    std::optional<quint64> number(const QString &name, quint64 min, quint64 max)
    {
        bool ok = false;
        const quint64 value = m_attributes.value(name).toULongLong(&ok);
        if (!ok || value < min || value > max) {
            fail(name);
            return std::nullopt;
        }
        return value;
    }

    QByteArray base64(const QString &name)
    {
        // Decoding is strict: invalid Base64, a missing attribute or an empty result fails the
        // attribute and yields an empty array.
        const auto decoded = QByteArray::fromBase64Encoding(
            m_attributes.value(name).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty()) {
            fail(name);
            return {};
        }
        return decoded.decoded;
    }

    QString text(const QString &name) const { return m_attributes.value(name).toString(); }
    bool has(const QString &name) const { return m_attributes.hasAttribute(name); }

    void fail(const QString &name)
    {
        if (m_error.isEmpty())
            m_error = m_element + QLatin1Char('.') + name;
    }
    const QString &error() const { return m_error; }

private:
    // The reader keeps a reference, so the attributes it was built on must outlive it; parse keeps
    // them in a local for each element.
    const QXmlStreamAttributes &m_attributes;
    QString m_element;
    QString m_error;
};

// Reads the attributes keyData and the password encryptedKey share; unsupported algorithms are
// named in unsupported, values out of range in the reader's error.
AgileDescriptor::CipherParameters readCipher(AttributeReader &in, QString &unsupported)
{
    AgileDescriptor::CipherParameters cipher;
    const QString algorithm = in.text(QStringLiteral("cipherAlgorithm"));
    const QString chaining = in.text(QStringLiteral("cipherChaining"));
    // The cipher and chaining checks overwrite any message already in unsupported, while the hash
    // and key-size messages are written only when none is recorded yet.
    if (algorithm.compare(QLatin1String("AES"), Qt::CaseInsensitive) != 0)
        unsupported = QStringLiteral("cipher ") + algorithm;
    else if (chaining != QLatin1String("ChainingModeCBC"))
        unsupported = QStringLiteral("chaining ") + chaining;
    const auto hash = hashAlgorithmFromName(in.text(QStringLiteral("hashAlgorithm")));
    // An unknown hash leaves the default hash in place, so the size checks below still have a
    // length to compare with.
    if (!hash && unsupported.isEmpty())
        unsupported = QStringLiteral("hash ") + in.text(QStringLiteral("hashAlgorithm"));
    if (hash)
        cipher.hash = *hash;

    // These are broad plausibility bounds; the exact key and block sizes are checked below once
    // the algorithm is known to be supported.
    const auto keyBits = in.number(QStringLiteral("keyBits"), 8, 4096);
    const auto blockSize = in.number(QStringLiteral("blockSize"), 2, 4096);
    const auto saltSize = in.number(QStringLiteral("saltSize"), 1, 65536);
    cipher.salt = in.base64(QStringLiteral("saltValue"));
    if (keyBits)
        cipher.keyBits = int(*keyBits);
    if (blockSize)
        cipher.blockSize = int(*blockSize);
    // The declared salt size must equal the decoded length: saltSize 16 with a 16-byte saltValue
    // passes, and a 20-byte value fails saltValue.
    if (saltSize && !cipher.salt.isEmpty() && qsizetype(*saltSize) != cipher.salt.size())
        in.fail(QStringLiteral("saltValue"));
    // hashSize is optional; it is checked only when present and the hash is known, and it must
    // equal that hash's output length.
    if (hash && in.has(QStringLiteral("hashSize"))) {
        const auto size = in.number(QStringLiteral("hashSize"), 1, 65536);
        if (size && int(*size) != hashSize(*hash))
            in.fail(QStringLiteral("hashSize"));
    }
    // A key size other than 128, 192 or 256 bits is reported as unsupported, but a block size
    // other than 16 as damage, since AES blocks are 16 bytes.
    if (unsupported.isEmpty()) {
        if (cipher.keyBits != 128 && cipher.keyBits != 192 && cipher.keyBits != 256)
            unsupported = QStringLiteral("AES key of %1 bits").arg(cipher.keyBits);
        else if (cipher.blockSize != 16)
            in.fail(QStringLiteral("blockSize"));
    }
    return cipher;
}

// An encrypted value must fill whole cipher blocks and hold at least the bytes it stands for.
bool fits(const QByteArray &encrypted, qsizetype needed)
{
    // With 16-byte blocks, 16 needed bytes require at least 16 encrypted bytes and 17 require 32.
    return encrypted.size() >= needed && encrypted.size() % 16 == 0;
}

} // namespace

Result<AgileDescriptor> AgileDescriptor::parse(const QByteArray &xml)
{
    AgileDescriptor descriptor;
    QXmlStreamReader reader(xml);
    // The flags record which elements appeared so that the checks after the loop can tell a
    // missing part from a bad one.
    bool sawRoot = false;
    bool sawKeyData = false;
    bool sawPasswordKey = false;
    bool sawCertificateKey = false;
    QString unsupported;

    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("encryption"))
            break; // anything after the root (padding, zeros) is not ours to judge
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto name = reader.name();
        const auto ns = reader.namespaceUri();
        // The first start element must be encryption in the encryption namespace; nothing before
        // it is examined.
        if (!sawRoot) {
            if (name != QLatin1String("encryption") || ns != EncryptionNs)
                return descriptorDamaged(QStringLiteral("root element is not encryption"));
            sawRoot = true;
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        // Elements are matched by name and namespace anywhere below the root, not by their place
        // in the tree; a repeated element overwrites the values read before.
        if (name == QLatin1String("keyData") && ns == EncryptionNs) {
            AttributeReader in(attributes, QStringLiteral("keyData"));
            descriptor.keyData = readCipher(in, unsupported);
            if (!in.error().isEmpty())
                return descriptorDamaged(in.error());
            sawKeyData = true;
        } else if (name == QLatin1String("dataIntegrity") && ns == EncryptionNs) {
            AttributeReader in(attributes, QStringLiteral("dataIntegrity"));
            // Once dataIntegrity is present, both of its values are required.
            descriptor.encryptedHmacKey = in.base64(QStringLiteral("encryptedHmacKey"));
            descriptor.encryptedHmacValue = in.base64(QStringLiteral("encryptedHmacValue"));
            if (!in.error().isEmpty())
                return descriptorDamaged(in.error());
            descriptor.hasDataIntegrity = true;
        } else if (name == QLatin1String("encryptedKey") && ns == PasswordNs) {
            AttributeReader in(attributes, QStringLiteral("encryptedKey"));
            descriptor.passwordKey = readCipher(in, unsupported);
            // A missing or out-of-range spinCount fails the element; 0 up to MaxSpinCount is
            // accepted.
            if (const auto spin = in.number(QStringLiteral("spinCount"), 0, MaxSpinCount))
                descriptor.spinCount = quint32(*spin);
            descriptor.encryptedVerifierHashInput =
                in.base64(QStringLiteral("encryptedVerifierHashInput"));
            descriptor.encryptedVerifierHashValue =
                in.base64(QStringLiteral("encryptedVerifierHashValue"));
            descriptor.encryptedKeyValue = in.base64(QStringLiteral("encryptedKeyValue"));
            if (!in.error().isEmpty())
                return descriptorDamaged(in.error());
            sawPasswordKey = true;
        } else if (name == QLatin1String("encryptedKey") && ns == CertificateNs) {
            sawCertificateKey = true;
        }
    }
    // An XML error ends the loop through atEnd and is reported before any presence check.
    if (reader.hasError())
        return descriptorDamaged(reader.errorString());
    if (!sawRoot || !sawKeyData)
        return descriptorDamaged(QStringLiteral("no keyData"));
    if (!sawPasswordKey)
        return Error{ErrorCode::DamagedFile,
                     sawCertificateKey
                         ? QStringLiteral("unsupported encryption: certificate key only")
                         : QStringLiteral("encryption descriptor: no password key")};
    // Unsupported algorithms are reported only after the required elements are known to be
    // present.
    if (!unsupported.isEmpty())
        return Error{ErrorCode::DamagedFile,
                     QStringLiteral("unsupported encryption: ") + unsupported};

    const AgileDescriptor &d = descriptor;
    // The verifier input must cover the password key's salt length, the verifier hash that hash's
    // length, and the key value the keyData key length, which is 32 bytes for 256 bits.
    if (!fits(d.encryptedVerifierHashInput, d.passwordKey.salt.size()) ||
        !fits(d.encryptedVerifierHashValue, hashSize(d.passwordKey.hash)) ||
        !fits(d.encryptedKeyValue, d.keyData.keyBits / 8))
        return descriptorDamaged(QStringLiteral("encryptedKey values do not fit their sizes"));
    if (d.hasDataIntegrity &&
        (!fits(d.encryptedHmacKey, 1) || !fits(d.encryptedHmacValue, hashSize(d.keyData.hash))))
        return descriptorDamaged(QStringLiteral("dataIntegrity values do not fit their sizes"));
    return descriptor;
}

QByteArray AgileDescriptor::toXml() const
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    // The declaration is written with standalone set to yes.
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    // The encryption namespace becomes the default; the password and certificate namespaces get
    // the prefixes p and c.
    writer.writeDefaultNamespace(EncryptionNs);
    writer.writeNamespace(PasswordNs, QStringLiteral("p"));
    writer.writeNamespace(CertificateNs, QStringLiteral("c"));
    writer.writeStartElement(EncryptionNs, QStringLiteral("encryption"));

    // saltSize and hashSize come from the actual salt and hash, so they always pass the equality
    // checks that readCipher makes.
    auto writeCipher = [&writer](const CipherParameters &cipher) {
        writer.writeAttribute(QStringLiteral("saltSize"), QString::number(cipher.salt.size()));
        writer.writeAttribute(QStringLiteral("blockSize"), QString::number(cipher.blockSize));
        writer.writeAttribute(QStringLiteral("keyBits"), QString::number(cipher.keyBits));
        writer.writeAttribute(QStringLiteral("hashSize"), QString::number(hashSize(cipher.hash)));
        writer.writeAttribute(QStringLiteral("cipherAlgorithm"), QStringLiteral("AES"));
        writer.writeAttribute(QStringLiteral("cipherChaining"), QStringLiteral("ChainingModeCBC"));
        writer.writeAttribute(QStringLiteral("hashAlgorithm"), hashAlgorithmName(cipher.hash));
        writer.writeAttribute(QStringLiteral("saltValue"),
                              QString::fromLatin1(cipher.salt.toBase64()));
    };
    auto base64 = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); };

    // An empty element stays open for attributes until the next element or end is written, so each
    // writeAttribute below lands on it.
    writer.writeEmptyElement(EncryptionNs, QStringLiteral("keyData"));
    writeCipher(keyData);
    if (hasDataIntegrity) {
        writer.writeEmptyElement(EncryptionNs, QStringLiteral("dataIntegrity"));
        writer.writeAttribute(QStringLiteral("encryptedHmacKey"), base64(encryptedHmacKey));
        writer.writeAttribute(QStringLiteral("encryptedHmacValue"), base64(encryptedHmacValue));
    }
    writer.writeStartElement(EncryptionNs, QStringLiteral("keyEncryptors"));
    writer.writeStartElement(EncryptionNs, QStringLiteral("keyEncryptor"));
    // The uri names the password namespace, which marks this keyEncryptor as the password kind.
    writer.writeAttribute(QStringLiteral("uri"), PasswordNs);
    writer.writeEmptyElement(PasswordNs, QStringLiteral("encryptedKey"));
    writer.writeAttribute(QStringLiteral("spinCount"), QString::number(spinCount));
    writeCipher(passwordKey);
    writer.writeAttribute(QStringLiteral("encryptedVerifierHashInput"),
                          base64(encryptedVerifierHashInput));
    writer.writeAttribute(QStringLiteral("encryptedVerifierHashValue"),
                          base64(encryptedVerifierHashValue));
    writer.writeAttribute(QStringLiteral("encryptedKeyValue"), base64(encryptedKeyValue));
    writer.writeEndElement(); // keyEncryptor
    writer.writeEndElement(); // keyEncryptors
    writer.writeEndElement(); // encryption
    writer.writeEndDocument();

    // Office puts a line break after the declaration; do the same.
    const qsizetype declarationEnd = xml.indexOf("?>");
    // If the declaration is found, the break goes right after its closing ?>.
    if (declarationEnd >= 0)
        xml.insert(declarationEnd + 2, "\r\n");
    return xml;
}

} // namespace spreadsheet::crypto
