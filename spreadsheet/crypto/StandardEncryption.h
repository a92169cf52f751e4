#pragma once

#include "spreadsheet/base/Error.h"

#include <QByteArray>
#include <QString>

namespace spreadsheet::crypto {

// Standard encryption (EncryptionInfo version 2.2, 3.2 or 4.2): AES in ECB mode over the
// whole package with a key from 50,000 rounds of SHA-1. Office 2007 and LibreOffice write it.
// Read only: it has no integrity check, so we never write it.
namespace StandardEncryption {
// WrongPassword when the verifier does not match, DamagedFile when a header or the package
// is broken or names an algorithm other than AES with SHA-1.
Result<QByteArray> decrypt(const QByteArray &encryptionInfo, const QByteArray &encryptedPackage,
                           const QString &password);

inline constexpr quint32 SpinCount = 50000;
} // namespace StandardEncryption

} // namespace spreadsheet::crypto
