#pragma once

#include "spreadsheet/crypto/AgileEncryption.h"
#include "spreadsheet/crypto/CompoundFile.h"
#include "spreadsheet/crypto/DataSpaces.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace cryptotest {

// Reproducible bytes of any length.
inline QByteArray pseudoRandomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.generate() & 0xff);
    return bytes;
}

// The streams of an encrypted package, for tests that damage one before wrapping them.
inline spreadsheet::crypto::AgileEncryption::Streams
agileStreams(const QByteArray &package, const QString &password,
             const spreadsheet::crypto::AgileEncryption::Options &options)
{
    auto streams = spreadsheet::crypto::AgileEncryption::encrypt(package, password, options);
    return streams.value();
}

// A compound file holding the data spaces and the two given streams (either may be left out
// by passing a null array).
inline QByteArray compoundFile(const QByteArray &encryptionInfo, const QByteArray &encryptedPackage)
{
    namespace CompoundFile = spreadsheet::crypto::CompoundFile;
    QList<CompoundFile::Stream> streams = spreadsheet::crypto::DataSpaces::streams();
    if (!encryptionInfo.isNull())
        streams.append({QStringLiteral("EncryptionInfo"), encryptionInfo});
    if (!encryptedPackage.isNull())
        streams.append({QStringLiteral("EncryptedPackage"), encryptedPackage});
    return CompoundFile::write(streams).value();
}

} // namespace cryptotest
