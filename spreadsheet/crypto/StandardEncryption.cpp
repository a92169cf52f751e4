/*
 * Reads standard encryption. It walks the EncryptionInfo stream (flags, a header of declared size,
 * then the verifier) and refuses anything but CryptoAPI AES with SHA-1. It derives the key from
 * 50,000 SHA-1 rounds and checks the password by decrypting the verifier and comparing its SHA-1
 * with the decrypted verifier hash. Only after that check does it decrypt the package in one ECB
 * pass; the package's first eight bytes give the plain size.
 */
#include "spreadsheet/crypto/StandardEncryption.h"

#include "spreadsheet/crypto/AesCipher.h"
#include "spreadsheet/crypto/ByteReader.h"
#include "spreadsheet/crypto/Digest.h"
#include "spreadsheet/crypto/PasswordKey.h"

#include <openssl/crypto.h>

namespace spreadsheet::crypto {

namespace {

constexpr quint32 FlagCryptoApi = 0x04;
constexpr quint32 FlagExternal = 0x10;
constexpr quint32 FlagAes = 0x20;
constexpr quint32 AlgAes128 = 0x660E;
constexpr quint32 AlgAes192 = 0x660F;
constexpr quint32 AlgAes256 = 0x6610;
constexpr quint32 AlgSha1 = 0x8004;
constexpr int Sha1Size = 20;

// The key of standard encryption: the iterated hash with block 0, spread over two SHA-1 runs
// of the hash XORed into 0x36 and 0x5C fillers, and cut to the key size.
QByteArray standardKey(const PasswordKey &passwordHash, int keyBytes)
{
    const QByteArray block0(4, '\0');
    // derive with four zero bytes as the block key gives H(hash + block 0), cut to 20 bytes, the
    // SHA-1 size.
    QByteArray finalHash = passwordHash.derive(block0, Sha1Size);
    QByteArray inner(64, char(0x36));
    QByteArray outer(64, char(0x5C));
    for (int i = 0; i < Sha1Size; ++i) {
        inner[i] = char(inner[i] ^ finalHash[i]);
        outer[i] = char(outer[i] ^ finalHash[i]);
    }
    Digest digest(HashAlgorithm::Sha1);
    // Two 20-byte digests give 40 bytes, enough for any of the three key sizes: AES-256 keeps 32
    // of them, AES-128 keeps 16.
    QByteArray key = digest.hash({inner}) + digest.hash({outer});
    OPENSSL_cleanse(finalHash.data(), size_t(finalHash.size()));
    OPENSSL_cleanse(inner.data(), size_t(inner.size()));
    OPENSSL_cleanse(outer.data(), size_t(outer.size()));
    key.truncate(keyBytes);
    return key;
}

} // namespace

Result<QByteArray> StandardEncryption::decrypt(const QByteArray &encryptionInfo,
                                               const QByteArray &encryptedPackage,
                                               const QString &password)
{
    ByteReader in(encryptionInfo);
    in.skip(4); // version, checked by the caller
    const quint32 flags = in.u32();
    const quint32 headerSize = in.u32();
    const QByteArrayView headerBytes = in.bytes(qsizetype(headerSize));
    if (in.failed())
        return damagedFile(QStringLiteral("encryption header: cut short"));
    // A reader over just the declared header, so the header fields cannot run into the verifier
    // that follows it.
    ByteReader header(headerBytes);
    header.skip(8); // flags again, size of extra data
    quint32 algorithm = header.u32();
    const quint32 hashAlgorithm = header.u32();
    quint32 keyBits = header.u32();
    if (header.failed())
        return damagedFile(QStringLiteral("encryption header: cut short"));
    if (!(flags & FlagCryptoApi) || !(flags & FlagAes) || (flags & FlagExternal))
        return damagedFile(
            QStringLiteral("unsupported encryption: header flags %1").arg(flags, 0, 16));
    // A zero algorithm or key size is taken as AES-128 with 128 bits; a zero hash id is accepted
    // as SHA-1.
    if (algorithm == 0)
        algorithm = AlgAes128;
    if (keyBits == 0)
        keyBits = 128;
    const bool knownAes = (algorithm == AlgAes128 && keyBits == 128) ||
                          (algorithm == AlgAes192 && keyBits == 192) ||
                          (algorithm == AlgAes256 && keyBits == 256);
    if (!knownAes || (hashAlgorithm != 0 && hashAlgorithm != AlgSha1))
        return damagedFile(QStringLiteral("unsupported encryption: algorithm %1, hash %2, %3 bits")
                               .arg(algorithm, 0, 16)
                               .arg(hashAlgorithm, 0, 16)
                               .arg(keyBits));

    const quint32 saltSize = in.u32();
    const QByteArrayView salt = in.bytes(saltSize == 16 ? 16 : -1);
    const QByteArrayView encryptedVerifier = in.bytes(16);
    const quint32 verifierHashSize = in.u32();
    // The verifier hash is a 20-byte SHA-1 stored encrypted in two 16-byte AES blocks, hence 32
    // bytes read and only 20 compared below.
    const QByteArrayView encryptedVerifierHash = in.bytes(32);
    if (in.failed() || verifierHashSize != Sha1Size)
        return damagedFile(QStringLiteral("encryption verifier: broken"));

    const PasswordKey passwordHash(HashAlgorithm::Sha1, salt, password, SpinCount);
    QByteArray key = standardKey(passwordHash, int(keyBits / 8));
    AesCipher cipher(AesCipher::Mode::Ecb, AesCipher::Direction::Decrypt, key);
    // The key is wiped as soon as the cipher is built; no later line reads it.
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    const auto verifier = cipher.run({}, encryptedVerifier);
    const auto verifierHash = cipher.run({}, encryptedVerifierHash);
    if (!verifier || !verifierHash)
        return damagedFile(QStringLiteral("encryption verifier: does not decrypt"));
    Digest digest(HashAlgorithm::Sha1);
    const QByteArray expected = digest.hash({*verifier});
    // CRYPTO_memcmp takes the same time wherever the bytes differ. A mismatch here is the only
    // WrongPassword result; every earlier failure is reported as a damaged or unsupported file.
    if (CRYPTO_memcmp(expected.constData(), verifierHash->constData(), Sha1Size) != 0)
        return Error{ErrorCode::WrongPassword, {}};

    ByteReader package(encryptedPackage);
    const quint64 declared = package.u64();
    if (package.failed())
        return damagedFile(QStringLiteral("encrypted package: no size"));
    const qsizetype available = package.remaining();
    // The comparison is done as unsigned 64-bit before the cast, so a huge declared size cannot
    // turn negative as a qsizetype.
    if (declared > quint64(available))
        return damagedFile(QStringLiteral("encrypted package: %1 bytes declared, %2 stored")
                               .arg(declared)
                               .arg(available));
    const qsizetype plainSize = qsizetype(declared);
    // Rounded up to whole AES blocks: 100 declared bytes need 112 stored, and the 12 padding bytes
    // are cut off after decrypting.
    const qsizetype paddedSize =
        (plainSize + AesCipher::BlockSize - 1) / AesCipher::BlockSize * AesCipher::BlockSize;
    if (paddedSize > available)
        return damagedFile(QStringLiteral("encrypted package: last block cut short"));
    QByteArray plain(paddedSize, Qt::Uninitialized);
    if (!cipher.run({}, package.rest().data(), plain.data(), paddedSize))
        return damagedFile(QStringLiteral("encrypted package: does not decrypt"));
    plain.truncate(plainSize);
    return plain;
}

} // namespace spreadsheet::crypto
