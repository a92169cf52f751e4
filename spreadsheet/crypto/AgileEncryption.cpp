#include "spreadsheet/crypto/AgileEncryption.h"

#include "spreadsheet/crypto/AesCipher.h"
#include "spreadsheet/crypto/AgileDescriptor.h"
#include "spreadsheet/crypto/ByteReader.h"
#include "spreadsheet/crypto/ByteWriter.h"
#include "spreadsheet/crypto/Digest.h"
#include "spreadsheet/crypto/PasswordKey.h"
#include "spreadsheet/crypto/SegmentCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <future>
#include <system_error>

namespace spreadsheet::crypto {

namespace {

// Block keys that make separate keys and IVs out of one hash.
const QByteArray VerifierInputBlock = QByteArray::fromHex("fea7d2763b4b9e79");
const QByteArray VerifierHashBlock = QByteArray::fromHex("d7aa0f6d3061344e");
const QByteArray KeyValueBlock = QByteArray::fromHex("146e0be7abacd0d6");
const QByteArray HmacKeyBlock = QByteArray::fromHex("5fb2ad010cb9e1f6");
const QByteArray HmacValueBlock = QByteArray::fromHex("a0677f02b22c8433");

constexpr qsizetype SizePrefix = 8;
constexpr qsizetype ParallelHmacThreshold = 2 * 1024 * 1024;

Error damaged(const QString &what)
{
    return Error{ErrorCode::DamagedFile, what};
}

// The salt of the key encryptor is the IV of its three values, cut or padded to a block.
QByteArray saltIv(const QByteArray &salt, int blockSize)
{
    QByteArray iv = salt.left(blockSize);
    if (iv.size() < blockSize)
        iv.append(blockSize - iv.size(), char(0x36));
    return iv;
}

QByteArray padToBlock(QByteArray data, int blockSize)
{
    if (data.size() % blockSize != 0)
        data.append(blockSize - data.size() % blockSize, '\0');
    return data;
}

std::optional<QByteArray> aesCbc(AesCipher::Direction direction, const QByteArray &key,
                                 const QByteArray &iv, const QByteArray &data)
{
    AesCipher cipher(AesCipher::Mode::Cbc, direction, key);
    return cipher.run(iv, data);
}

QByteArray hmac(HashAlgorithm hash, const QByteArray &key, const QByteArray &message)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(evpDigest(hash), key.constData(), int(key.size()),
              reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()),
              out, &length))
        return {};
    return QByteArray(reinterpret_cast<const char *>(out), int(length));
}

bool randomBytes(QByteArray &out, qsizetype count)
{
    out.resize(count);
    return RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), int(count)) == 1;
}

// Runs work on a second thread when the input is big, here otherwise.
template <typename Work> std::future<QByteArray> startMaybeParallel(qsizetype size, Work work)
{
    if (size >= ParallelHmacThreshold) {
        try {
            return std::async(std::launch::async, work);
        } catch (const std::system_error &) {
        }
    }
    return std::async(std::launch::deferred, work);
}

} // namespace

Result<QByteArray> AgileEncryption::decrypt(const QByteArray &encryptionInfo,
                                            const QByteArray &encryptedPackage,
                                            const QString &password)
{
    auto parsed = AgileDescriptor::parse(encryptionInfo.mid(8));
    if (!parsed)
        return parsed.error();
    const AgileDescriptor &d = parsed.value();

    // The stream must hold its size and every byte of the package in whole cipher blocks.
    ByteReader header(encryptedPackage);
    const quint64 declared = header.u64();
    if (header.failed())
        return damaged(QStringLiteral("encrypted package: no size"));
    const qsizetype available = encryptedPackage.size() - SizePrefix;
    const int blockSize = d.keyData.blockSize;
    if (declared > quint64(available))
        return damaged(QStringLiteral("encrypted package: %1 bytes declared, %2 stored")
                           .arg(declared)
                           .arg(available));
    const qsizetype plainSize = qsizetype(declared);
    const qsizetype paddedSize = (plainSize + blockSize - 1) / blockSize * blockSize;
    if (paddedSize > available)
        return damaged(QStringLiteral("encrypted package: last block cut short"));

    const PasswordKey passwordHash(d.passwordKey.hash, d.passwordKey.salt, password, d.spinCount);
    const int passwordKeyBytes = d.passwordKey.keyBits / 8;
    const QByteArray iv = saltIv(d.passwordKey.salt, d.passwordKey.blockSize);
    const auto decryptWith = [&](const QByteArray &block, const QByteArray &value) {
        QByteArray key = passwordHash.derive(block, passwordKeyBytes);
        auto plain = aesCbc(AesCipher::Direction::Decrypt, key, iv, value);
        OPENSSL_cleanse(key.data(), size_t(key.size()));
        return plain;
    };

    const auto verifierInput = decryptWith(VerifierInputBlock, d.encryptedVerifierHashInput);
    const auto verifierHash = decryptWith(VerifierHashBlock, d.encryptedVerifierHashValue);
    if (!verifierInput || !verifierHash)
        return damaged(QStringLiteral("encryption descriptor: verifier does not decrypt"));
    Digest verifierDigest(d.passwordKey.hash);
    const QByteArray expected =
        verifierDigest.hash({verifierInput->left(d.passwordKey.salt.size())});
    if (CRYPTO_memcmp(expected.constData(), verifierHash->constData(), size_t(expected.size())) !=
        0)
        return Error{ErrorCode::WrongPassword, {}};

    auto keyValue = decryptWith(KeyValueBlock, d.encryptedKeyValue);
    if (!keyValue)
        return damaged(QStringLiteral("encryption descriptor: key does not decrypt"));
    QByteArray secretKey = keyValue->left(d.keyData.keyBits / 8);
    OPENSSL_cleanse(keyValue->data(), size_t(keyValue->size()));

    // The integrity check reads the whole stream as stored; it runs beside the decryption.
    std::future<QByteArray> integrity;
    QByteArray expectedHmac;
    if (d.hasDataIntegrity) {
        const HashAlgorithm hash = d.keyData.hash;
        const auto hmacKey = aesCbc(
            AesCipher::Direction::Decrypt, secretKey,
            SegmentCipher::iv(hash, d.keyData.salt, HmacKeyBlock, blockSize), d.encryptedHmacKey);
        const auto hmacValue =
            aesCbc(AesCipher::Direction::Decrypt, secretKey,
                   SegmentCipher::iv(hash, d.keyData.salt, HmacValueBlock, blockSize),
                   d.encryptedHmacValue);
        if (!hmacKey || !hmacValue)
            return damaged(
                QStringLiteral("encryption descriptor: integrity values do not decrypt"));
        // The key is as long as a hash; a writer that used the salt length left it shorter.
        const QByteArray key = hmacKey->left(qMin(hmacKey->size(), qsizetype(hashSize(hash))));
        expectedHmac = hmacValue->left(hashSize(hash));
        integrity = startMaybeParallel(encryptedPackage.size(), [hash, key, &encryptedPackage] {
            return hmac(hash, key, encryptedPackage);
        });
    }

    QByteArray plain(plainSize, Qt::Uninitialized);
    SegmentCipher segments(AesCipher::Direction::Decrypt, d.keyData.hash, secretKey, d.keyData.salt,
                           blockSize);
    OPENSSL_cleanse(secretKey.data(), size_t(secretKey.size()));
    // Whole blocks go straight into the answer; the padded last block goes through a buffer.
    const qsizetype wholeBlocks = plainSize / blockSize * blockSize;
    bool ok = segments.run(encryptedPackage.constData() + SizePrefix, plain.data(), wholeBlocks);
    if (ok && wholeBlocks < plainSize) {
        // The last block sits inside the last segment, whose chaining starts at the segment.
        const qsizetype segmentStart =
            wholeBlocks / SegmentCipher::SegmentSize * SegmentCipher::SegmentSize;
        QByteArray tail(paddedSize - segmentStart, Qt::Uninitialized);
        ok = segments.run(encryptedPackage.constData() + SizePrefix + segmentStart, tail.data(),
                          tail.size(), segmentStart / SegmentCipher::SegmentSize);
        memcpy(plain.data() + wholeBlocks, tail.constData() + (wholeBlocks - segmentStart),
               size_t(plainSize - wholeBlocks));
    }
    if (integrity.valid()) {
        const QByteArray actual = integrity.get();
        if (actual.size() != expectedHmac.size() ||
            CRYPTO_memcmp(actual.constData(), expectedHmac.constData(), size_t(actual.size())) != 0)
            return damaged(QStringLiteral("encrypted package: integrity check failed"));
    }
    if (!ok)
        return damaged(QStringLiteral("encrypted package: does not decrypt"));
    return plain;
}

Result<AgileEncryption::Streams>
AgileEncryption::encrypt(const QByteArray &package, const QString &password, const Options &options)
{
    const auto failed = [](const QString &what) {
        return Error{ErrorCode::SaveFailed, QStringLiteral("encryption: ") + what};
    };
    if (!AesCipher::isValidKeySize(options.keyBits / 8) || options.keyBits % 8 != 0)
        return failed(QStringLiteral("unsupported key size"));
    const int blockSize = AesCipher::BlockSize;
    const int keyBytes = options.keyBits / 8;
    const int digestSize = hashSize(options.hash);

    AgileDescriptor d;
    d.keyData = {options.hash, options.keyBits, blockSize, {}};
    d.passwordKey = d.keyData;
    d.spinCount = options.spinCount;
    QByteArray secretKey, verifierInput, hmacKey;
    if (!randomBytes(d.keyData.salt, 16) || !randomBytes(d.passwordKey.salt, 16) ||
        !randomBytes(secretKey, keyBytes) || !randomBytes(verifierInput, 16) ||
        !randomBytes(hmacKey, digestSize))
        return failed(QStringLiteral("no random bytes"));

    const PasswordKey passwordHash(options.hash, d.passwordKey.salt, password, options.spinCount);
    const QByteArray iv = saltIv(d.passwordKey.salt, blockSize);
    const auto encryptWith = [&](const QByteArray &block, const QByteArray &value) {
        QByteArray key = passwordHash.derive(block, keyBytes);
        auto encrypted =
            aesCbc(AesCipher::Direction::Encrypt, key, iv, padToBlock(value, blockSize));
        OPENSSL_cleanse(key.data(), size_t(key.size()));
        return encrypted.value_or(QByteArray());
    };
    Digest digest(options.hash);
    d.encryptedVerifierHashInput = encryptWith(VerifierInputBlock, verifierInput);
    d.encryptedVerifierHashValue = encryptWith(VerifierHashBlock, digest.hash({verifierInput}));
    d.encryptedKeyValue = encryptWith(KeyValueBlock, secretKey);

    // Size, then the package in segments, the last one padded to a whole block.
    const qsizetype plainSize = package.size();
    const qsizetype paddedSize = (plainSize + blockSize - 1) / blockSize * blockSize;
    ByteWriter prefix;
    prefix.u64(quint64(plainSize));
    QByteArray stream(SizePrefix + paddedSize, '\0');
    memcpy(stream.data(), prefix.data().constData(), SizePrefix);
    const qsizetype wholeBlocks = plainSize / blockSize * blockSize;
    SegmentCipher segments(AesCipher::Direction::Encrypt, options.hash, secretKey, d.keyData.salt,
                           blockSize);
    bool ok = segments.run(package.constData(), stream.data() + SizePrefix, wholeBlocks);
    if (ok && wholeBlocks < plainSize) {
        const qsizetype segmentStart =
            wholeBlocks / SegmentCipher::SegmentSize * SegmentCipher::SegmentSize;
        QByteArray tail(paddedSize - segmentStart, '\0');
        memcpy(tail.data(), package.constData() + segmentStart, size_t(plainSize - segmentStart));
        ok = segments.run(tail.constData(), stream.data() + SizePrefix + segmentStart, tail.size(),
                          segmentStart / SegmentCipher::SegmentSize);
    }

    const QByteArray mac = hmac(options.hash, hmacKey, stream);
    const auto encryptedHmacKey =
        aesCbc(AesCipher::Direction::Encrypt, secretKey,
               SegmentCipher::iv(options.hash, d.keyData.salt, HmacKeyBlock, blockSize),
               padToBlock(hmacKey, blockSize));
    const auto encryptedHmacValue =
        aesCbc(AesCipher::Direction::Encrypt, secretKey,
               SegmentCipher::iv(options.hash, d.keyData.salt, HmacValueBlock, blockSize),
               padToBlock(mac, blockSize));
    OPENSSL_cleanse(secretKey.data(), size_t(secretKey.size()));
    OPENSSL_cleanse(hmacKey.data(), size_t(hmacKey.size()));
    if (!ok || mac.isEmpty() || !encryptedHmacKey || !encryptedHmacValue ||
        d.encryptedVerifierHashInput.isEmpty() || d.encryptedVerifierHashValue.isEmpty() ||
        d.encryptedKeyValue.isEmpty())
        return failed(QStringLiteral("cipher failed"));
    d.hasDataIntegrity = true;
    d.encryptedHmacKey = *encryptedHmacKey;
    d.encryptedHmacValue = *encryptedHmacValue;

    ByteWriter info;
    info.u16(4); // version 4.4: agile
    info.u16(4);
    info.u32(0x40);
    info.bytes(d.toXml());
    return Streams{info.data(), stream};
}

} // namespace spreadsheet::crypto
