// Workbooks encrypted by other programs (see tests/data/crypto/make_fixtures.py) open here.
#include "spreadsheet/crypto/EncryptedPackage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <zip.h>

using namespace spreadsheet;
using namespace spreadsheet::crypto;

namespace {

// Returns an empty array when the fixture cannot be opened, which the first test reports as a
// missing fixture.
QByteArray readData(const QString &name)
{
    QFile file(QStringLiteral(MAKHZAN_CRYPTO_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString passwordOf(const QString &name)
{
    // A missing file or a missing key yields an empty password, so the decryption fails instead of
    // the lookup.
    return QJsonDocument::fromJson(readData(QStringLiteral("passwords.json")))
        .object()
        .value(name)
        .toString();
}

// One member of a zip archive held in memory; empty when it is not there.
QByteArray zipMember(const QByteArray &zipBytes, const char *member)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(zipBytes.constData(), zip_uint64_t(zipBytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    QByteArray out;
    // When opening fails the source still belongs to the caller and is freed here. Once an archive
    // is open, zip_close frees the source along with it.
    if (!archive) {
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return out;
    }
    zip_stat_t stat;
    if (zip_stat(archive, member, 0, &stat) == 0) {
        if (zip_file_t *file = zip_fopen(archive, member, 0)) {
            out.resize(qsizetype(stat.size));
            // A short read clears the output, so a member that is only partly read looks the same
            // as one that is absent.
            if (zip_fread(file, out.data(), stat.size) != zip_int64_t(stat.size))
                out.clear();
            zip_fclose(file);
        }
    }
    zip_close(archive);
    zip_error_fini(&error);
    return out;
}

// One fixture file and the plain file its decryption must equal.
struct PeerFile
{
    const char *file;
    // What a library encrypted as it was; null where a spreadsheet program saved its own copy
    // of plain.xlsx, which is checked by its texts instead.
    const char *plainFile;
};

class PeerFiles : public testing::TestWithParam<PeerFile>
{
};

TEST_P(PeerFiles, OpensWithItsPassword)
{
    const QString name = QString::fromLatin1(GetParam().file);
    const QByteArray bytes = readData(name);
    ASSERT_FALSE(bytes.isEmpty()) << "missing fixture " << GetParam().file;
    ASSERT_TRUE(looksLikeCompoundFile(bytes));

    auto opened = decryptPackage(bytes, passwordOf(name));
    ASSERT_TRUE(opened.ok()) << qPrintable(opened.error().detail);
    // Library-made fixtures must match their plain file byte for byte. Saved copies are checked
    // only for two Arabic texts in the shared strings.
    if (GetParam().plainFile) {
        EXPECT_EQ(opened.value(), readData(QString::fromLatin1(GetParam().plainFile)));
    } else {
        ASSERT_TRUE(looksLikeZip(opened.value()));
        const QString strings =
            QString::fromUtf8(zipMember(opened.value(), "xl/sharedStrings.xml"));
        EXPECT_TRUE(strings.contains(QStringLiteral("أرز بسمتي")));
        EXPECT_TRUE(strings.contains(QStringLiteral("مخزن زوفيل")));
    }
}

TEST_P(PeerFiles, RefusesAnotherPassword)
{
    const QString name = QString::fromLatin1(GetParam().file);
    // Appending one character is enough to make the password different from the stored one.
    auto opened = decryptPackage(readData(name), passwordOf(name) + QStringLiteral("x"));
    EXPECT_EQ(opened.error().code, ErrorCode::WrongPassword);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PeerFiles,
                         testing::Values(PeerFile{"agile-officecrypto.xlsx", "plain.xlsx"},
                                         PeerFile{"agile-officecrypto-segments.bin",
                                                  "segments.bin"},
                                         PeerFile{"standard-officecrypto.xlsx", "plain.xlsx"},
                                         PeerFile{"standard-libreoffice.xlsx", nullptr},
                                         PeerFile{"standard-libreoffice-arabic.xlsx", nullptr}),
                         [](const testing::TestParamInfo<PeerFile> &tested) {
                             // The test name is the file name up to its first dot, with hyphens
                             // turned into underscores, so "agile-officecrypto-segments.bin"
                             // becomes agile_officecrypto_segments.
                             std::string name = tested.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char &c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
