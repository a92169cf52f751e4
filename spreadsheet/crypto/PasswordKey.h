#pragma once

#include "spreadsheet/crypto/HashAlgorithm.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace spreadsheet::crypto {

// The iterated password hash of Office encryption: H0 = H(salt + password as UTF-16LE), then
// spinCount rounds of H(round number as 32-bit little-endian + previous hash). Keys for the
// different purposes come from this one hash with a block key each, so the slow part runs
// once per open or save. A recovery journal can derive its own key here with its own salt
// and block key.
class PasswordKey
{
public:
    PasswordKey(HashAlgorithm algorithm, QByteArrayView salt, const QString &password,
                quint32 spinCount);
    ~PasswordKey();
    PasswordKey(const PasswordKey &) = default;
    PasswordKey &operator=(const PasswordKey &) = default;

    HashAlgorithm algorithm() const { return m_algorithm; }
    // The iterated hash itself (hash size bytes).
    const QByteArray &hash() const { return m_hash; }

    // H(hash + blockKey), cut to keyBytes or padded with 0x36 bytes up to it.
    QByteArray derive(QByteArrayView blockKey, int keyBytes) const;

    // The password as the hash sees it.
    static QByteArray utf16le(const QString &password);

    // While one lives, the iterated hashes computed on its thread are kept, and a key asked
    // again for the same password, salt, algorithm and rounds takes the kept hash instead of
    // running the rounds again: a save encrypts and then opens what it wrote to check it, one
    // derivation instead of two. What was kept is wiped when the last one goes.
    class Reuse
    {
    public:
        Reuse();
        ~Reuse();
        Reuse(const Reuse &) = delete;
        Reuse &operator=(const Reuse &) = delete;
    };
    // How many times the rounds ran on this thread: for tests.
    static int roundsRunOnThisThread();

private:
    HashAlgorithm m_algorithm;
    QByteArray m_hash;
};

// Overwrites a secret's bytes (a key, a hash of the password) before its memory is let go.
void wipe(QByteArray &bytes);

} // namespace spreadsheet::crypto
