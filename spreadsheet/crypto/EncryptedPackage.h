#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/base/ProgressMeter.h"

#include <QByteArray>
#include <QString>

// A workbook protected with a password to open is its .xlsx zip package encrypted (ECMA-376
// agile or standard encryption) inside an OLE2 compound file. These functions turn one into
// the other; nothing here looks inside the package.
namespace spreadsheet::crypto {

// The OLE2 signature of a compound file.
bool looksLikeCompoundFile(const QByteArray &bytes);
// The signature of a zip archive: a local file header, or the end record of an empty one.
bool looksLikeZip(const QByteArray &bytes);

// The plain .xlsx package of a workbook file's bytes. A plain zip comes back as it is, since
// an unprotected workbook opens whatever password is given.
// Errors: NotAWorkbook (neither a compound file nor a zip, or a compound file without an
// encrypted package), WrongPassword, DamagedFile (broken streams, unsupported encryption,
// failed integrity check). Progress is told on the calling thread as the package is decrypted
// (agile encryption, what saves write).
Result<QByteArray> decryptPackage(const QByteArray &fileBytes, const QString &password,
                                  const StepProgress &progress = {});

// The compound file of an .xlsx package encrypted with the password: agile encryption,
// SHA-512, AES-256-CBC, 100,000 hash rounds, with the integrity HMAC and the data-space
// storage. Error: SaveFailed. Progress is told on the calling thread as the package is
// encrypted.
Result<QByteArray> encryptPackage(const QByteArray &zipBytes, const QString &password,
                                  const StepProgress &progress = {});

// Frees the ciphers' per-thread state of the calling thread (an error a refused password left,
// say): for a pooled thread that outlives its work, which would otherwise keep it to the end.
void releaseThreadState();

} // namespace spreadsheet::crypto
