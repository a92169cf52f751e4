/*
 * Decrypts and encrypts packages with agile encryption. decrypt parses the descriptor, derives
 * keys from the password to check the verifier and unlock the package key, then checks the HMAC
 * over the stored stream and decrypts it in place, one chunk at a time. The check of each next
 * chunk overlaps the decryption of the current one. encrypt draws random salts and keys, builds
 * the descriptor values, streams the encrypted package to a sink with the HMAC following it, and
 * returns the EncryptionInfo bytes. The three-argument encrypt gathers the sink's output into one
 * stream.
 */
#include "spreadsheet/crypto/AgileEncryption.h"

#include "spreadsheet/base/JobPool.h"
#include "spreadsheet/base/SideJobs.h"
#include "spreadsheet/crypto/AesCipher.h"
#include "spreadsheet/crypto/AgileDescriptor.h"
#include "spreadsheet/crypto/ByteReader.h"
#include "spreadsheet/crypto/ByteWriter.h"
#include "spreadsheet/crypto/Digest.h"
#include "spreadsheet/crypto/Hmac.h"
#include "spreadsheet/crypto/PasswordKey.h"
#include "spreadsheet/crypto/SegmentCipher.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>
#include <optional>

namespace spreadsheet::crypto {

namespace {

// Block keys that make separate keys and IVs out of one hash.
const QByteArray VerifierInputBlock = QByteArray::fromHex("fea7d2763b4b9e79");
const QByteArray VerifierHashBlock = QByteArray::fromHex("d7aa0f6d3061344e");
const QByteArray KeyValueBlock = QByteArray::fromHex("146e0be7abacd0d6");
const QByteArray HmacKeyBlock = QByteArray::fromHex("5f2da7697cb39e93");
const QByteArray HmacValueBlock = QByteArray::fromHex("a0677f02b22c8433");

// The package stream begins with the declared plaintext size in these bytes, and the encrypted
// data follows.
constexpr qsizetype SizePrefix = 8;
// The package goes through in chunks of whole segments: small enough to stay in the cache
// between encryption and HMAC, big enough that handing one to a thread is cheap.
constexpr qsizetype Chunk = 256 * SegmentCipher::SegmentSize;

// The salt of the key encryptor is the IV of its three values, cut or padded to a block.
QByteArray saltIv(const QByteArray &salt, int blockSize)
{
    // A 16-byte salt with 16-byte blocks is used as is; a 10-byte salt gets six filler bytes
    // appended.
    QByteArray iv = salt.left(blockSize);
    if (iv.size() < blockSize)
        iv.append(blockSize - iv.size(), char(0x36));
    return iv;
}

QByteArray padToBlock(QByteArray data, int blockSize)
{
    // Padding uses zeros; data already whole blocks, empty data included, comes back unchanged.
    if (data.size() % blockSize != 0)
        data.append(blockSize - data.size() % blockSize, '\0');
    return data;
}

qsizetype roundUp(qsizetype size, int blockSize)
{
    // roundUp(20, 16) is 32, roundUp(32, 16) is 32 and roundUp(0, 16) is 0.
    return (size + blockSize - 1) / blockSize * blockSize;
}

std::optional<QByteArray> aesCbc(AesCipher::Direction direction, const QByteArray &key,
                                 const QByteArray &iv, const QByteArray &data)
{
    // A fresh cipher is made for each value; a bad key length or data that is not whole blocks
    // gives nullopt.
    AesCipher cipher(AesCipher::Mode::Cbc, direction, key);
    return cipher.run(iv, data);
}

bool randomBytes(QByteArray &out, qsizetype count)
{
    out.resize(count);
    // Returns true only when the generator filled all count bytes; count must fit an int.
    return RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), int(count)) == 1;
}

} // namespace

Result<QByteArray> AgileEncryption::decrypt(const QByteArray &encryptionInfo,
                                            QByteArray encryptedPackage, const QString &password,
                                            const StepProgress &progress)
{
    // Skips the 8 bytes that encrypt writes ahead of the XML: two 16-bit version parts and a
    // 32-bit field.
    auto parsed = AgileDescriptor::parse(encryptionInfo.mid(8));
    if (!parsed)
        return parsed.error();
    const AgileDescriptor &d = parsed.value();

    // The stream must hold its size and every byte of the package in whole cipher blocks.
    ByteReader header(encryptedPackage);
    const quint64 declared = header.u64();
    if (header.failed())
        return damagedFile(QStringLiteral("encrypted package: no size"));
    const qsizetype stored = encryptedPackage.size() - SizePrefix;
    const int blockSize = d.keyData.blockSize;
    // 100 stored bytes cannot declare 150, and with 16-byte blocks a declared size of 100 needs
    // 112 stored for its last block.
    if (declared > quint64(stored))
        return damagedFile(QStringLiteral("encrypted package: %1 bytes declared, %2 stored")
                               .arg(declared)
                               .arg(stored));
    const qsizetype plainSize = qsizetype(declared);
    const qsizetype paddedSize = roundUp(plainSize, blockSize);
    if (paddedSize > stored)
        return damagedFile(QStringLiteral("encrypted package: last block cut short"));

    // Built once and reused for all three keys derived below.
    const PasswordKey passwordHash(d.passwordKey.hash, d.passwordKey.salt, password, d.spinCount);
    const int passwordKeyBytes = d.passwordKey.keyBits / 8;
    const QByteArray iv = saltIv(d.passwordKey.salt, d.passwordKey.blockSize);
    // Each value gets its own key from its block key but shares the salt IV; the key bytes are
    // wiped right after use.
    const auto decryptWith = [&](const QByteArray &block, const QByteArray &value) {
        QByteArray key = passwordHash.derive(block, passwordKeyBytes);
        auto plain = aesCbc(AesCipher::Direction::Decrypt, key, iv, value);
        wipe(key);
        return plain;
    };

    const auto verifierInput = decryptWith(VerifierInputBlock, d.encryptedVerifierHashInput);
    const auto verifierHash = decryptWith(VerifierHashBlock, d.encryptedVerifierHashValue);
    if (!verifierInput || !verifierHash)
        return damagedFile(QStringLiteral("encryption descriptor: verifier does not decrypt"));
    Digest verifierDigest(d.passwordKey.hash);
    // Only the first salt-length bytes of the decrypted input are hashed, which drops the block
    // padding.
    const QByteArray expected =
        verifierDigest.hash({verifierInput->left(d.passwordKey.salt.size())});
    // The descriptor check made the verifier hash at least one hash long, so this comparison stays
    // inside it; it takes the same time wherever the bytes differ.
    if (CRYPTO_memcmp(expected.constData(), verifierHash->constData(), size_t(expected.size())) !=
        0)
        return Error{ErrorCode::WrongPassword, {}};

    auto keyValue = decryptWith(KeyValueBlock, d.encryptedKeyValue);
    if (!keyValue)
        return damagedFile(QStringLiteral("encryption descriptor: key does not decrypt"));
    // Keeps keyData.keyBits / 8 bytes, 32 for 256 bits, and drops the padding.
    QByteArray secretKey = keyValue->left(d.keyData.keyBits / 8);
    wipe(*keyValue);

    std::optional<Hmac> integrity;
    QByteArray expectedHmac;
    if (d.hasDataIntegrity) {
        const HashAlgorithm hash = d.keyData.hash;
        // The HMAC key and value are decrypted with the package key and with IVs built from
        // keyData's salt and each one's block key.
        auto hmacKey = aesCbc(AesCipher::Direction::Decrypt, secretKey,
                              SegmentCipher::iv(hash, d.keyData.salt, HmacKeyBlock, blockSize),
                              d.encryptedHmacKey);
        const auto hmacValue =
            aesCbc(AesCipher::Direction::Decrypt, secretKey,
                   SegmentCipher::iv(hash, d.keyData.salt, HmacValueBlock, blockSize),
                   d.encryptedHmacValue);
        if (!hmacKey || !hmacValue)
            return damagedFile(
                QStringLiteral("encryption descriptor: integrity values do not decrypt"));
        // The key is as long as a hash; a writer that used the salt length left it shorter.
        integrity.emplace(hash, hmacKey->left(qMin(hmacKey->size(), qsizetype(hashSize(hash)))));
        wipe(*hmacKey);
        // Only the hash-length prefix counts; anything after it is padding.
        expectedHmac = hmacValue->left(hashSize(hash));
    }

    // A chunk is checked while still encrypted and then decrypted where it lies; the check
    // covers the stream as stored, size and padding included. While one chunk is decrypted the
    // next one goes through the check on a second thread.
    SegmentCipher segments(AesCipher::Direction::Decrypt, d.keyData.hash, secretKey, d.keyData.salt,
                           blockSize);
    // From here on only segments and integrity hold the package key.
    wipe(secretKey);
    char *data = encryptedPackage.data();
    // Feeds the HMAC one chunk of still-encrypted bytes, the last one cut to the stored length; it
    // must run before that chunk is decrypted in place.
    const auto check = [&integrity, data, stored](qsizetype offset) {
        return !integrity || integrity->update(QByteArrayView(data + SizePrefix + offset,
                                                              qMin(Chunk, stored - offset)));
    };
    // A second thread is used only when there is an HMAC to check and more than two chunks.
    const bool parallel = integrity && stored > 2 * Chunk;
    // The size prefix goes into the HMAC first, and chunk 0 is checked before the loop decrypts
    // it.
    bool ok = (!integrity || integrity->update(QByteArrayView(data, SizePrefix))) &&
              (stored == 0 || check(0));
    SideJobs<bool> pending; // with no thread to be had, a check runs when taken, here
    // Each round starts the check of the next chunk, decrypts this one, then waits for that check,
    // so no chunk is decrypted before its encrypted bytes reach the HMAC.
    for (qsizetype offset = 0; ok && offset < stored; offset += Chunk) {
        const qsizetype next = offset + Chunk;
        if (parallel && next < stored)
            pending.start([&check, next] { return check(next); });
        char *chunk = data + SizePrefix + offset;
        // Decryption stops at paddedSize: with 40 bytes stored and 20 declared, 32 bytes are
        // decrypted but all 40 are checked.
        const qsizetype toDecrypt = qMin(qMin(Chunk, stored - offset), paddedSize - offset);
        if (toDecrypt > 0)
            ok = segments.run(chunk, chunk, toDecrypt, offset / SegmentCipher::SegmentSize);
        if (next < stored) {
            const bool checked = pending.empty() ? check(next) : pending.take();
            // Once ok is false the loop ends; the HMAC result is still compared below before ok is
            // looked at.
            ok = checked && ok;
        }
        if (progress)
            progress(double(qMin(next, stored)) / double(stored));
    }
    if (integrity) {
        const QByteArray actual = integrity->final();
        if (actual.size() != expectedHmac.size() ||
            CRYPTO_memcmp(actual.constData(), expectedHmac.constData(), size_t(actual.size())) !=
                0) {
            // The partly decrypted buffer is wiped before the integrity error is returned.
            wipe(encryptedPackage);
            return damagedFile(QStringLiteral("encrypted package: integrity check failed"));
        }
    }
    if (!ok)
        return damagedFile(QStringLiteral("encrypted package: does not decrypt"));
    // Dropping the size at the front moves no bytes in Qt 6.
    encryptedPackage.remove(0, SizePrefix);
    // Cuts off the padding and any bytes stored beyond it.
    encryptedPackage.truncate(plainSize);
    return encryptedPackage;
}

Result<QByteArray> AgileEncryption::encrypt(const QByteArray &package, const QString &password,
                                            const Options &options, const PackageSink &sink,
                                            const StepProgress &progress)
{
    const auto failed = [](const QString &what) {
        return Error{ErrorCode::SaveFailed, QStringLiteral("encryption: ") + what};
    };
    // keyBits must be 128, 192 or 256; 200 is a multiple of 8, but 25 bytes is not a valid AES key
    // size.
    if (options.keyBits % 8 != 0 || !AesCipher::isValidKeySize(options.keyBits / 8))
        return failed(QStringLiteral("unsupported key size"));
    const int blockSize = AesCipher::BlockSize;
    const int keyBytes = options.keyBits / 8;

    AgileDescriptor d;
    d.keyData = {options.hash, options.keyBits, blockSize, {}};
    // The password key encryptor takes the same parameters as keyData, and each gets its own
    // random salt below.
    d.passwordKey = d.keyData;
    d.spinCount = options.spinCount;
    QByteArray secretKey, verifierInput, hmacKey;
    // Both salts and the verifier input are 16 bytes long; the HMAC key is one hash long.
    if (!randomBytes(d.keyData.salt, 16) || !randomBytes(d.passwordKey.salt, 16) ||
        !randomBytes(secretKey, keyBytes) || !randomBytes(verifierInput, 16) ||
        !randomBytes(hmacKey, hashSize(options.hash)))
        return failed(QStringLiteral("no random bytes"));

    const PasswordKey passwordHash(options.hash, d.passwordKey.salt, password, options.spinCount);
    const QByteArray iv = saltIv(d.passwordKey.salt, blockSize);
    // Values are zero-padded to whole blocks; a failed cipher gives an empty array, which the
    // checks at the end catch.
    const auto encryptWith = [&](const QByteArray &block, const QByteArray &value) {
        QByteArray key = passwordHash.derive(block, keyBytes);
        auto encrypted =
            aesCbc(AesCipher::Direction::Encrypt, key, iv, padToBlock(value, blockSize));
        wipe(key);
        return encrypted.value_or(QByteArray());
    };
    Digest digest(options.hash);
    d.encryptedVerifierHashInput = encryptWith(VerifierInputBlock, verifierInput);
    // The hash covers the unpadded input, which is what decrypt recomputes from the first
    // salt-length bytes.
    d.encryptedVerifierHashValue = encryptWith(VerifierHashBlock, digest.hash({verifierInput}));
    d.encryptedKeyValue = encryptWith(KeyValueBlock, secretKey);

    // The stream: the exact size, then the package in segments, the last padded to a whole
    // block. While one chunk is being encrypted the one before goes through the HMAC and out
    // to the sink on a second thread, kept for the whole package; two buffers take turns. The
    // cipher reads the package where it lies: only the last chunk is copied, to be padded.
    Hmac integrity(options.hash, hmacKey);
    SegmentCipher segments(AesCipher::Direction::Encrypt, options.hash, secretKey, d.keyData.salt,
                           blockSize);
    ByteWriter prefix;
    prefix.u64(quint64(package.size()));
    // The size prefix reaches both the HMAC and the sink before any chunk, so the sink sees the
    // stream in order.
    bool ok = integrity.isValid() && integrity.update(prefix.data()) && sink(prefix.data());

    const qsizetype plainSize = package.size();
    const bool parallel = plainSize > 2 * Chunk;
    QByteArray buffers[2];
    JobPool<bool> pending(1); // a pass no thread took yet runs when taken, here
    // Round r writes buffers[r % 2] while the pass over the other buffer may still run; a buffer
    // is reused only two rounds later, after take has waited for its pass.
    for (qsizetype offset = 0, round = 0; ok && offset < plainSize; offset += Chunk, ++round) {
        QByteArray &buffer = buffers[round % 2];
        const qsizetype length = qMin(Chunk, plainSize - offset);
        const qsizetype padded = roundUp(length, blockSize);
        buffer.resize(padded);
        const char *plain = package.constData() + offset;
        // A last chunk of 20 bytes becomes 32: 20 bytes are copied and 12 zeros follow.
        if (padded != length) {
            memcpy(buffer.data(), plain, size_t(length));
            memset(buffer.data() + length, 0, size_t(padded - length));
            plain = buffer.constData();
        }
        ok = segments.run(plain, buffer.data(), padded, offset / SegmentCipher::SegmentSize);
        // Waits for the previous chunk's pass before this chunk is handed on, which keeps the
        // sink's chunks in order.
        if (!pending.empty())
            ok = pending.take() && ok;
        if (!ok)
            break;
        if (progress)
            progress(double(offset + length) / double(plainSize));
        const QByteArrayView encrypted(buffer);
        // The view stays valid while the pass runs, since its buffer is not resized until two
        // rounds later, after this pass has been taken.
        auto pass = [&integrity, &sink, encrypted] {
            return integrity.update(encrypted) && sink(encrypted);
        };
        if (parallel)
            pending.start(pass);
        else
            ok = pass();
    }
    // The last pass must finish before the buffers it reads are wiped.
    if (!pending.empty())
        ok = pending.take() && ok;
    wipe(buffers[0]);
    wipe(buffers[1]);
    if (!ok)
        return failed(QStringLiteral("the encrypted package could not be written"));

    const QByteArray mac = integrity.final();
    // The HMAC key and value are encrypted with the package key and with IVs from keyData's salt
    // and their block keys, as decrypt expects.
    const auto encryptedHmacKey =
        aesCbc(AesCipher::Direction::Encrypt, secretKey,
               SegmentCipher::iv(options.hash, d.keyData.salt, HmacKeyBlock, blockSize),
               padToBlock(hmacKey, blockSize));
    const auto encryptedHmacValue =
        aesCbc(AesCipher::Direction::Encrypt, secretKey,
               SegmentCipher::iv(options.hash, d.keyData.salt, HmacValueBlock, blockSize),
               padToBlock(mac, blockSize));
    wipe(secretKey);
    wipe(hmacKey);
    // An empty result here means that encryptWith, the HMAC or the cipher failed.
    if (mac.isEmpty() || !encryptedHmacKey || !encryptedHmacValue ||
        d.encryptedVerifierHashInput.isEmpty() || d.encryptedVerifierHashValue.isEmpty() ||
        d.encryptedKeyValue.isEmpty())
        return failed(QStringLiteral("cipher failed"));
    d.hasDataIntegrity = true;
    d.encryptedHmacKey = *encryptedHmacKey;
    d.encryptedHmacValue = *encryptedHmacValue;

    ByteWriter info;
    info.u16(4); // version 4.4: agile
    info.u16(4);
    // decrypt skips these 8 bytes ahead of the XML.
    info.u32(0x40);
    info.bytes(d.toXml());
    return info.data();
}

Result<AgileEncryption::Streams>
AgileEncryption::encrypt(const QByteArray &package, const QString &password, const Options &options)
{
    QByteArray stream;
    // Reserves the exact stream size: the prefix plus the package rounded up to whole blocks.
    stream.reserve(SizePrefix + roundUp(package.size(), AesCipher::BlockSize));
    // This sink only appends and never reports failure.
    auto info = encrypt(package, password, options, [&stream](QByteArrayView bytes) {
        stream.append(bytes);
        return true;
    });
    if (!info)
        return info.error();
    return Streams{info.value(), stream};
}

} // namespace spreadsheet::crypto
