#pragma once

#include "spreadsheet/crypto/CompoundFile.h"

#include <QList>

namespace spreadsheet::crypto {

// The "\x06DataSpaces" storage that declares the EncryptedPackage stream as transformed by
// the strong encryption transform. Readers ignore it, but Office and LibreOffice expect it in
// a file they are to open.
namespace DataSpaces {
QList<CompoundFile::Stream> streams();
} // namespace DataSpaces

} // namespace spreadsheet::crypto
