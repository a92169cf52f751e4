/*
 * Computes the iterated password hash and the keys derived from it, with a per-thread cache. While
 * any Reuse lives on a thread, each finished hash is stored under its algorithm, spin count and
 * first hash, which already covers salt and password. A later key with the same three takes the
 * stored hash instead of running the rounds. The last Reuse to go wipes and drops the store.
 * Copies are made with QByteArray(data, size), so the cached and owned hashes never share a buffer
 * that one of them wipes.
 */
#include "spreadsheet/crypto/PasswordKey.h"

#include "spreadsheet/crypto/Digest.h"

#include <openssl/crypto.h>

#include <vector>

namespace spreadsheet::crypto {

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}

namespace {

// The hashes kept while a Reuse lives on the thread, by the first hash of salt and password.
struct Kept
{
    HashAlgorithm algorithm;
    quint32 spinCount;
    QByteArray first;
    QByteArray hash;
};

struct ThreadKeys
{
    // The number of live Reuse objects on this thread. rounds counts runs of the round loop and is
    // read back by roundsRunOnThisThread.
    int reusers = 0;
    int rounds = 0;
    std::vector<Kept> kept;
};

ThreadKeys &threadKeys()
{
    thread_local ThreadKeys keys;
    return keys;
}

} // namespace

PasswordKey::Reuse::Reuse()
{
    ++threadKeys().reusers;
}

PasswordKey::Reuse::~Reuse()
{
    ThreadKeys &keys = threadKeys();
    if (--keys.reusers > 0)
        return;
    for (Kept &k : keys.kept) {
        // detached first, so that the wipe cannot reach a copy someone still holds
        k.first.detach();
        k.hash.detach();
        wipe(k.first);
        wipe(k.hash);
    }
    keys.kept.clear();
}

int PasswordKey::roundsRunOnThisThread()
{
    return threadKeys().rounds;
}

PasswordKey::PasswordKey(HashAlgorithm algorithm, QByteArrayView salt, const QString &password,
                         quint32 spinCount)
    : m_algorithm(algorithm)
{
    Digest digest(algorithm);
    QByteArray encoded = utf16le(password);
    m_hash = digest.hash({salt, encoded});
    OPENSSL_cleanse(encoded.data(), size_t(encoded.size()));
    ThreadKeys &keys = threadKeys();
    if (keys.reusers > 0) {
        for (const Kept &k : keys.kept) {
            if (k.algorithm == algorithm && k.spinCount == spinCount && k.first == m_hash) {
                wipe(m_hash);
                // A deep copy, so the destructor's wipe of m_hash leaves the kept hash intact.
                m_hash = QByteArray(k.hash.constData(), k.hash.size());
                return;
            }
        }
    }
    QByteArray first =
        keys.reusers > 0 ? QByteArray(m_hash.constData(), m_hash.size()) : QByteArray();
    ++keys.rounds;

    // Round number and previous hash share one buffer so each round is a single update.
    const int size = digest.size();
    // Layout: four bytes of round number, then the previous hash. hashInto writes each digest back
    // over the hash part, so round 258 hashes 02 01 00 00 followed by the last digest.
    QByteArray buffer(4 + size, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(buffer.data());
    memcpy(bytes + 4, m_hash.constData(), size_t(size));
    for (quint32 round = 0; round < spinCount; ++round) {
        bytes[0] = round & 0xff;
        bytes[1] = (round >> 8) & 0xff;
        bytes[2] = (round >> 16) & 0xff;
        bytes[3] = (round >> 24) & 0xff;
        digest.hashInto({buffer}, bytes + 4);
    }
    memcpy(m_hash.data(), bytes + 4, size_t(size));
    OPENSSL_cleanse(bytes, size_t(buffer.size()));
    if (keys.reusers > 0)
        keys.kept.push_back({algorithm, spinCount, std::move(first),
                             QByteArray(m_hash.constData(), m_hash.size())});
}

PasswordKey::~PasswordKey()
{
    // A hash still shared with a copy made by the default copy constructor is left for that copy
    // to wipe.
    if (m_hash.isDetached())
        OPENSSL_cleanse(m_hash.data(), size_t(m_hash.size()));
}

QByteArray PasswordKey::derive(QByteArrayView blockKey, int keyBytes) const
{
    Digest digest(m_algorithm);
    QByteArray key = digest.hash({m_hash, blockKey});
    // Example: a 64-byte SHA-512 hash asked for 32 bytes is cut to 32; a 20-byte SHA-1 hash asked
    // for 32 gets 12 bytes of 0x36 appended.
    if (key.size() >= keyBytes)
        key.truncate(keyBytes);
    else
        key.append(keyBytes - key.size(), char(0x36));
    return key;
}

QByteArray PasswordKey::utf16le(const QString &password)
{
    QByteArray out;
    out.reserve(password.size() * 2);
    // Each UTF-16 code unit goes low byte first, so 'A' becomes 41 00; a surrogate pair is written
    // as two units.
    for (QChar c : password) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace spreadsheet::crypto
