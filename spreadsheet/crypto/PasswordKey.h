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

private:
    HashAlgorithm m_algorithm;
    QByteArray m_hash;
};

} // namespace spreadsheet::crypto
