#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/base/ProgressMeter.h"
#include "spreadsheet/crypto/HashAlgorithm.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace spreadsheet::crypto {

// Agile encryption (EncryptionInfo version 4.4): a random package key encrypts the package in
// segments; the password, through the iterated hash, encrypts the package key and a verifier;
// an HMAC over the encrypted package guards against damage and tampering.
namespace AgileEncryption {
struct Options
{
    HashAlgorithm hash = HashAlgorithm::Sha512;
    int keyBits = 256;
    quint32 spinCount = 100000;
};

struct Streams
{
    QByteArray encryptionInfo;
    QByteArray encryptedPackage;
};

// Receives the EncryptedPackage stream in order, a piece at a time; false stops.
using PackageSink = std::function<bool(QByteArrayView bytes)>;

// WrongPassword when the verifier does not match, DamagedFile when the descriptor or the
// package is broken or fails the integrity check. The package is decrypted where it lies,
// so a caller that moves it in spares a copy as big as the workbook.
// Progress is told on the calling thread as each chunk is decrypted.
Result<QByteArray> decrypt(const QByteArray &encryptionInfo, QByteArray encryptedPackage,
                           const QString &password, const StepProgress &progress = {});

// Encrypts the package into sink and answers the EncryptionInfo stream, which holds the
// integrity code of everything the sink received. What others read is SHA-512 with
// AES-256 (the options' defaults) or SHA-1 with AES-128; the options exist for tests and
// benchmarks. Failure gives SaveFailed. Progress is told on the calling thread as each
// chunk of the package is encrypted.
Result<QByteArray> encrypt(const QByteArray &package, const QString &password,
                           const Options &options, const PackageSink &sink,
                           const StepProgress &progress = {});

// Both streams in memory.
Result<Streams> encrypt(const QByteArray &package, const QString &password, const Options &options);
inline Result<Streams> encrypt(const QByteArray &package, const QString &password)
{
    return encrypt(package, password, Options());
}
} // namespace AgileEncryption

} // namespace spreadsheet::crypto
