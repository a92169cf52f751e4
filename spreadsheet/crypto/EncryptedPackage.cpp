/*
 * Decides what a file's bytes are and moves a workbook into or out of encryption. decryptPackage
 * passes a zip through unchanged, or opens a compound file and takes its EncryptionInfo and
 * EncryptedPackage streams. The info's version then picks agile or standard decryption.
 * encryptPackage writes the data spaces, streams the agile-encrypted package into the compound
 * file, and adds the descriptor last. Both turn exceptions from the crypto and compound-file code
 * into errors, so none escape to the caller.
 */
#include "spreadsheet/crypto/EncryptedPackage.h"

#include "spreadsheet/crypto/AgileEncryption.h"
#include "spreadsheet/crypto/ByteReader.h"
#include "spreadsheet/crypto/CompoundFile.h"
#include "spreadsheet/crypto/CompoundFileWriter.h"
#include "spreadsheet/crypto/DataSpaces.h"
#include "spreadsheet/crypto/StandardEncryption.h"

#include <exception>
#include <openssl/crypto.h>

namespace spreadsheet::crypto {

namespace {

// Stream names at the root of the compound file, used for reading and writing alike.
const QString EncryptionInfoStream = QStringLiteral("EncryptionInfo");
const QString EncryptedPackageStream = QStringLiteral("EncryptedPackage");

Result<QByteArray> decryptStreams(const QByteArray &info, QByteArray package,
                                  const QString &password, const StepProgress &progress)
{
    ByteReader version(info);
    const quint16 major = version.u16();
    const quint16 minor = version.u16();
    if (version.failed())
        return Error{ErrorCode::DamagedFile, QStringLiteral("encryption info: cut short")};
    // Version 4.4 is agile and 2.2, 3.2 and 4.2 are standard; a version such as 4.3 or 1.2 reaches
    // the final error.
    if (major == 4 && minor == 4)
        return AgileEncryption::decrypt(info, std::move(package), password, progress);
    if (major >= 2 && major <= 4 && minor == 2)
        return StandardEncryption::decrypt(info, package, password);
    return Error{ErrorCode::DamagedFile,
                 QStringLiteral("unsupported encryption: version %1.%2").arg(major).arg(minor)};
}

} // namespace

bool looksLikeCompoundFile(const QByteArray &bytes)
{
    return CompoundFile::hasSignature(bytes);
}

bool looksLikeZip(const QByteArray &bytes)
{
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

Result<QByteArray> decryptPackage(const QByteArray &fileBytes, const QString &password,
                                  const StepProgress &progress)
{
    // An unencrypted workbook is already a zip and comes back unchanged; the password is not used.
    if (looksLikeZip(fileBytes))
        return fileBytes;
    if (!looksLikeCompoundFile(fileBytes))
        return Error{ErrorCode::NotAWorkbook, QStringLiteral("neither a compound file nor a zip")};
    try {
        auto streams =
            CompoundFile::readStreams(fileBytes, {EncryptionInfoStream, EncryptedPackageStream});
        if (!streams)
            return streams.error();
        if (!streams.value().contains(EncryptionInfoStream) ||
            !streams.value().contains(EncryptedPackageStream))
            return Error{ErrorCode::NotAWorkbook,
                         QStringLiteral("compound file without an encrypted package")};
        // Taken out of the map, the package is the only copy and decrypts in place.
        const QByteArray info = streams.value().take(EncryptionInfoStream);
        QByteArray package = streams.value().take(EncryptedPackageStream);
        return decryptStreams(info, std::move(package), password, progress);
    } catch (const std::bad_alloc &) {
        return Error{ErrorCode::DamagedFile, QStringLiteral("out of memory")};
    } catch (const std::exception &e) {
        return Error{ErrorCode::DamagedFile, QString::fromUtf8(e.what())};
    }
}

Result<QByteArray> encryptPackage(const QByteArray &zipBytes, const QString &password,
                                  const StepProgress &progress)
{
    try {
        // The encrypted package goes straight into the compound file as it is made; its
        // descriptor, which holds the integrity code of it, follows.
        CompoundFileWriter writer(zipBytes.size() + 16 * 1024);
        // Results are not checked here: after a failure the writer refuses every later call, and
        // finish() reports the first reason.
        for (const CompoundFile::Stream &stream : DataSpaces::streams())
            writer.addStream(stream.path, stream.data);
        // Opened before encrypt runs, so each piece the sink gets goes straight into this stream;
        // a refused write answers false, which stops the encryption.
        writer.beginStream(EncryptedPackageStream);
        auto info = AgileEncryption::encrypt(
            zipBytes, password, AgileEncryption::Options(),
            [&writer](QByteArrayView bytes) { return writer.write(bytes); }, progress);
        writer.endStream();
        // The descriptor comes after the package because it carries the integrity code of what the
        // sink received; if encryption failed, an empty stream is written and the file is
        // discarded below.
        writer.addStream(EncryptionInfoStream, info.ok() ? info.value() : QByteArray());
        auto file = writer.finish();
        if (!file) // the compound file's own reason, when it was what failed
            return file.error();
        // Otherwise the failure was the encryption's own, with its SaveFailed reason.
        if (!info)
            return info.error();
        return file;
    } catch (const std::bad_alloc &) {
        return Error{ErrorCode::SaveFailed, QStringLiteral("out of memory")};
    } catch (const std::exception &e) {
        return Error{ErrorCode::SaveFailed, QString::fromUtf8(e.what())};
    }
}

void releaseThreadState()
{
    // Frees OpenSSL's per-thread state for the calling thread.
    OPENSSL_thread_stop();
}

} // namespace spreadsheet::crypto
