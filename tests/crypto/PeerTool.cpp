// Command-line bridge for the peer checks: encrypts or decrypts a file with the password from
// MAKHZAN_TEST_PASSWORD, so that other programs can read what we write and we what they write.
// "encrypt-sha1" writes the agile SHA-1/AES-128 variant of Office 2010, which we only read.
#include "spreadsheet/crypto/AgileEncryption.h"
#include "spreadsheet/crypto/CompoundFile.h"
#include "spreadsheet/crypto/DataSpaces.h"
#include "spreadsheet/crypto/EncryptedPackage.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

using namespace spreadsheet;

namespace {

// Encrypts with SHA-1, 128-bit keys and a spin count of 100000, then writes the data-space streams
// followed by EncryptionInfo and EncryptedPackage into one compound file.
Result<QByteArray> encryptSha1(const QByteArray &package, const QString &password)
{
    auto encrypted = crypto::AgileEncryption::encrypt(package, password,
                                                      {crypto::HashAlgorithm::Sha1, 128, 100000});
    // An encryption failure is passed on as it is, and no file is built.
    if (!encrypted)
        return encrypted.error();
    QList<crypto::CompoundFile::Stream> streams = crypto::DataSpaces::streams();
    streams.append({QStringLiteral("EncryptionInfo"), encrypted.value().encryptionInfo});
    streams.append({QStringLiteral("EncryptedPackage"), encrypted.value().encryptedPackage});
    return crypto::CompoundFile::write(streams);
}

} // namespace

int main(int argc, char **argv)
{
    // Exit codes are 2 for wrong usage, 1 for any read, encryption or write failure, and 0 for
    // success.
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s encrypt|encrypt-sha1|decrypt IN OUT"
                     " (password in MAKHZAN_TEST_PASSWORD)\n",
                     argv[0]);
        return 2;
    }
    // An unset variable gives an empty password.
    const QString password = QString::fromUtf8(qgetenv("MAKHZAN_TEST_PASSWORD"));
    const QString mode = QString::fromUtf8(argv[1]);
    QFile in(QString::fromLocal8Bit(argv[2]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    const QByteArray input = in.readAll();
    // Any mode other than the two encrypt words decrypts.
    Result<QByteArray> output =
        mode == QLatin1String("encrypt")        ? crypto::encryptPackage(input, password)
        : mode == QLatin1String("encrypt-sha1") ? encryptSha1(input, password)
                                                : crypto::decryptPackage(input, password);
    if (!output) {
        std::fprintf(stderr, "error %d: %s\n", output.error().number(),
                     qPrintable(output.error().detail));
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[3]));
    // A short write counts as a failure, just as a failed open does.
    if (!out.open(QIODevice::WriteOnly) || out.write(output.value()) != output.value().size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
