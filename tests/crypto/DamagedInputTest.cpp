// Broken, hostile and foreign input gives its error code and never a crash.
#include "CryptoTestSupport.h"

#include "spreadsheet/crypto/AgileDescriptor.h"
#include "spreadsheet/crypto/EncryptedPackage.h"
#include "spreadsheet/io/DiskFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace spreadsheet;
using namespace spreadsheet::crypto;

namespace {

// The password for the sample, and through DamageCase's default, for every case that doesn't name
// another.
const QString kPassword = QStringLiteral("58402638514");

// The plain package and the two streams that encrypting it produced. Cases compare decrypted
// output with package.
struct Sample
{
    QByteArray package;
    AgileEncryption::Streams streams;
};

// One encrypted sample for all cases; a low spin count keeps the many decryptions quick.
const Sample &sample()
{
    // Built once on first use, so encryption runs a single time and every case works from the same
    // bytes.
    static const Sample s = [] {
        Sample made;
        made.package = cryptotest::pseudoRandomBytes(10000, 42);
        made.streams =
            cryptotest::agileStreams(made.package, kPassword, {HashAlgorithm::Sha512, 256, 1000});
        return made;
    }();
    return s;
}

// The sample's EncryptionInfo with its descriptor changed.
QByteArray withDescriptor(const std::function<void(AgileDescriptor &)> &change)
{
    // The first 8 bytes of EncryptionInfo are a fixed header. Only the XML after them is parsed,
    // changed and written again, so the header stays exactly as encrypted.
    const QByteArray info = sample().streams.encryptionInfo;
    AgileDescriptor d = AgileDescriptor::parse(info.mid(8)).value();
    change(d);
    return info.left(8) + d.toXml();
}

// Toggles the lowest bit of one byte in a copy of the bytes. A negative position counts from the
// end, so -1 is the last byte.
QByteArray flipped(QByteArray bytes, qsizetype at)
{
    if (at < 0)
        at += bytes.size();
    bytes[at] = char(bytes[at] ^ 0x01);
    return bytes;
}

// file builds the whole input given to decryptPackage; password defaults to the sample's.
struct DamageCase
{
    const char *name;
    std::function<QByteArray()> file;
    ErrorCode expected;
    QString password = kPassword;
};

// A compound file with the sample's intact EncryptionInfo and the given package stream.
QByteArray withPackage(const QByteArray &package)
{
    return cryptotest::compoundFile(sample().streams.encryptionInfo, package);
}
// A compound file with the given EncryptionInfo and the sample's intact package stream.
QByteArray withInfo(const QByteArray &info)
{
    return cryptotest::compoundFile(info, sample().streams.encryptedPackage);
}
// Both streams unchanged; decrypting this must give back the plain package.
QByteArray intact()
{
    return withPackage(sample().streams.encryptedPackage);
}

class Damage : public testing::TestWithParam<DamageCase>
{
};

// Every case checks the error code, and the cases that must open expect ErrorCode::None. Only when
// such a case opens are the decrypted bytes compared with the plain package.
TEST_P(Damage, GivesItsErrorCode)
{
    const DamageCase &c = GetParam();
    auto opened = decryptPackage(c.file(), c.password);
    EXPECT_EQ(opened.error().code, c.expected) << qPrintable(opened.error().detail);
    if (c.expected == ErrorCode::None && opened.ok()) {
        EXPECT_EQ(opened.value(), sample().package);
    }
}

const QByteArray &package()
{
    return sample().streams.encryptedPackage;
}

// Input without the compound-file structure, or missing either of its two streams, must give
// NotAWorkbook. Once the input starts like a compound file, as signatureOnly and headerSectorOnly
// do, any breakage gives DamagedFile. A wrong password or salt gives WrongPassword.
INSTANTIATE_TEST_SUITE_P(
    Table, Damage,
    testing::Values(
        DamageCase{"intact", intact, ErrorCode::None},
        DamageCase{"wrongPassword", intact, ErrorCode::WrongPassword, QStringLiteral("5840263851")},
        DamageCase{"flippedCiphertextByte", [] { return withPackage(flipped(package(), 5000)); },
                   ErrorCode::DamagedFile},
        DamageCase{"flippedPaddingByte", [] { return withPackage(flipped(package(), -1)); },
                   ErrorCode::DamagedFile},
        DamageCase{"flippedSizePrefix", [] { return withPackage(flipped(package(), 0)); },
                   ErrorCode::DamagedFile},
        DamageCase{"sizePrefixPastTheStream",
                   [] {
                       // The package stream begins with its plain size as 8 little-endian bytes.
                       // Setting the top byte to 0x7f makes that size far larger than the stream
                       // holds.
                       QByteArray p = package();
                       p[7] = char(0x7f);
                       return withPackage(p);
                   },
                   ErrorCode::DamagedFile},
        DamageCase{"truncatedPackageStream", [] { return withPackage(package().chopped(100)); },
                   ErrorCode::DamagedFile},
        DamageCase{"packageStreamOnlySize", [] { return withPackage(package().left(8)); },
                   ErrorCode::DamagedFile},
        DamageCase{"packageStreamEmpty", [] { return withPackage(QByteArray("")); },
                   ErrorCode::DamagedFile},
        DamageCase{"flippedHmacValue",
                   [] {
                       return withInfo(withDescriptor([](AgileDescriptor &d) {
                           // The stored HMAC no longer matches the data, so the integrity check
                           // rejects a package that would otherwise decrypt.
                           d.encryptedHmacValue = flipped(d.encryptedHmacValue, 3);
                       }));
                   },
                   ErrorCode::DamagedFile},
        DamageCase{"flippedHmacKey",
                   [] {
                       return withInfo(withDescriptor([](AgileDescriptor &d) {
                           // A changed encrypted HMAC key decrypts to a different key, so the
                           // computed HMAC no longer matches the stored one.
                           d.encryptedHmacKey = flipped(d.encryptedHmacKey, 20);
                       }));
                   },
                   ErrorCode::DamagedFile},
        // Some writers leave the integrity element out; such files still open.
        DamageCase{"noIntegrityElement",
                   [] {
                       return withInfo(
                           withDescriptor([](AgileDescriptor &d) { d.hasDataIntegrity = false; }));
                   },
                   ErrorCode::None},
        DamageCase{"flippedPasswordSalt",
                   [] {
                       return withInfo(withDescriptor([](AgileDescriptor &d) {
                           // A different salt derives a different key from the same password, so
                           // the key check fails as if the password were wrong.
                           d.passwordKey.salt = flipped(d.passwordKey.salt, 0);
                       }));
                   },
                   ErrorCode::WrongPassword},
        DamageCase{"spinCountAboveTheLimit",
                   [] {
                       // A spin count this large must be rejected as damage.
                       return withInfo(
                           withDescriptor([](AgileDescriptor &d) { d.spinCount = 20000000; }));
                   },
                   ErrorCode::DamagedFile},
        DamageCase{"cipherNotAes",
                   [] {
                       QByteArray changed = sample().streams.encryptionInfo;
                       // The attribute text is swapped in the raw bytes; any cipher other than AES
                       // must be rejected.
                       changed.replace("cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"3DES\"");
                       return withInfo(changed);
                   },
                   ErrorCode::DamagedFile},
        DamageCase{"descriptorNotXml",
                   [] { return withInfo(sample().streams.encryptionInfo.left(8) + "<encr"); },
                   ErrorCode::DamagedFile},
        DamageCase{"descriptorEmpty",
                   [] { return withInfo(sample().streams.encryptionInfo.left(8)); },
                   ErrorCode::DamagedFile},
        DamageCase{"extensibleEncryption",
                   [] {
                       // A copy, because the sample is shared by every case.
                       QByteArray changed = sample().streams.encryptionInfo;
                       changed[2] = 3; // version 4.3
                       return withInfo(changed);
                   },
                   ErrorCode::DamagedFile},
        DamageCase{"infoCutShort", [] { return withInfo(QByteArray("\x04\x00\x04", 3)); },
                   ErrorCode::DamagedFile},
        DamageCase{"standardHeaderCutShort",
                   [] { return withInfo(QByteArray::fromHex("0300020024000000ff000000")); },
                   ErrorCode::DamagedFile},
        DamageCase{"noEncryptedPackage",
                   [] { return cryptotest::compoundFile(sample().streams.encryptionInfo, {}); },
                   ErrorCode::NotAWorkbook},
        DamageCase{"noEncryptionInfo", [] { return cryptotest::compoundFile({}, package()); },
                   ErrorCode::NotAWorkbook},
        DamageCase{"emptyFile", [] { return QByteArray(); }, ErrorCode::NotAWorkbook},
        DamageCase{"randomBytes", [] { return cryptotest::pseudoRandomBytes(5000, 9); },
                   ErrorCode::NotAWorkbook},
        DamageCase{"textFile", [] { return QByteArray("code,name\n101,sugar\n"); },
                   ErrorCode::NotAWorkbook},
        DamageCase{"signatureThenRandom",
                   [] { return intact().left(8) + cryptotest::pseudoRandomBytes(4000, 10); },
                   ErrorCode::DamagedFile},
        DamageCase{"signatureOnly", [] { return intact().left(8); }, ErrorCode::DamagedFile},
        DamageCase{"headerSectorOnly", [] { return intact().left(512); }, ErrorCode::DamagedFile},
        DamageCase{"fileCutInHalf",
                   [] {
                       // Half the compound file: the signature and header remain, and the rest is
                       // gone.
                       const QByteArray file = intact();
                       return file.left(file.size() / 2);
                   },
                   ErrorCode::DamagedFile}),
    [](const testing::TestParamInfo<DamageCase> &tested) {
        // Case names become test names, which gtest requires to be unique and made only of
        // letters, digits and underscores.
        return std::string(tested.param.name);
    });

// Single-byte changes and cuts anywhere in a file: each gives the package back unchanged or
// a reading error, never a crash or a hang.
// A package of several chunks is checked on a second thread while the one before is decrypted:
// a flipped byte anywhere in the stream is still found, and an intact one decrypts whole.
TEST(DamagedInput, ManyChunksAreCheckedEachOne)
{
    // 3.5 million bytes. With chunks of 256 × 4096 = 1,048,576 bytes, the encrypted stream spans
    // four chunks.
    const QByteArray plain = cryptotest::pseudoRandomBytes(3'500'000, 7);
    const AgileEncryption::Streams streams =
        cryptotest::agileStreams(plain, kPassword, {HashAlgorithm::Sha512, 256, 1000});
    auto opened = decryptPackage(
        cryptotest::compoundFile(streams.encryptionInfo, streams.encryptedPackage), kPassword);
    ASSERT_TRUE(opened.ok()) << qPrintable(opened.error().detail);
    // The intact package must first decrypt whole, so each failure below comes from its flipped
    // byte.
    EXPECT_EQ(opened.value(), plain);
    const qsizetype chunk = 256 * 4096;
    // Positions after the 8-byte size prefix: 8 is the first ciphertext byte; 8 + chunk - 1 and 8
    // + chunk sit either side of the first boundary; 8 + 2 × chunk + 5 lies inside the third
    // chunk; and the stream's last byte ends the final chunk.
    for (const qsizetype at : {qsizetype(8), 8 + chunk - 1, 8 + chunk, 8 + 2 * chunk + 5,
                               streams.encryptedPackage.size() - 1}) {
        SCOPED_TRACE(at);
        auto damaged = decryptPackage(
            cryptotest::compoundFile(streams.encryptionInfo, flipped(streams.encryptedPackage, at)),
            kPassword);
        EXPECT_EQ(damaged.error().code, ErrorCode::DamagedFile);
    }
}

TEST(DamagedInput, RandomMutationsNeverCrash)
{
    const QByteArray file = intact();
    // A fixed seed makes the 600 rounds the same on every run.
    QRandomGenerator generator(2024);
    for (int round = 0; round < 600; ++round) {
        QByteArray mutated = file;
        // Every fifth round cuts the file to a random length below its size. The other rounds
        // overwrite one random byte with a random value.
        if (round % 5 == 4) {
            mutated.truncate(qsizetype(generator.bounded(quint32(file.size()))));
        } else {
            const qsizetype at = qsizetype(generator.bounded(quint32(file.size())));
            mutated[at] = char(generator.bounded(256));
        }
        auto opened = decryptPackage(mutated, kPassword);
        // The new byte can equal the old one, so success is allowed as long as the package comes
        // back exact.
        if (opened.ok()) {
            EXPECT_EQ(opened.value(), sample().package) << "round " << round;
        } else {
            const ErrorCode code = opened.error().code;
            // Any failure must be one of these three reading errors and never another code.
            EXPECT_TRUE(code == ErrorCode::DamagedFile || code == ErrorCode::WrongPassword ||
                        code == ErrorCode::NotAWorkbook)
                << "round " << round << " code " << int(code);
        }
    }
}

TEST(DamagedInput, TruncatedStandardFileIsDamaged)
{
    QFile file(QStringLiteral(MAKHZAN_CRYPTO_DATA "/standard-libreoffice.xlsx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Keeps only the first 512 bytes, half the file, or all but the last 512 bytes; each must be
    // reported as damaged.
    for (qsizetype keep : {qsizetype(512), bytes.size() / 2, bytes.size() - 512}) {
        auto opened = decryptPackage(bytes.left(keep), QStringLiteral("LibreOffice 7.4"));
        EXPECT_EQ(opened.error().code, ErrorCode::DamagedFile) << "kept " << keep;
    }
}

// path prepares the situation in a fresh temporary folder and returns the path to read.
struct FileCase
{
    const char *name;
    std::function<QString(const QTemporaryDir &)> path;
    ErrorCode expected;
};

class WorkbookFile : public testing::TestWithParam<FileCase>
{
};

TEST_P(WorkbookFile, OpensOrSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto bytes = spreadsheet::io::readWholeFile(GetParam().path(dir));
    // A read error is passed on as it is; decryption runs only on bytes that were actually read.
    auto opened = bytes ? decryptPackage(bytes.value(), kPassword) : bytes;
    EXPECT_EQ(opened.error().code, GetParam().expected) << qPrintable(opened.error().detail);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkbookFile,
    testing::Values(FileCase{"present",
                             [](const QTemporaryDir &dir) {
                                 // Writes the intact sample under a name with no workbook
                                 // extension, so only the content is checked.
                                 QFile file(dir.filePath(QStringLiteral("zovil.dat")));
                                 if (file.open(QIODevice::WriteOnly))
                                     file.write(intact());
                                 return file.fileName();
                             },
                             ErrorCode::None},
                    FileCase{"missing",
                             [](const QTemporaryDir &dir) {
                                 // Nothing is created at this path.
                                 return dir.filePath(QStringLiteral("zovil.dat"));
                             },
                             ErrorCode::FileMissing},
                    FileCase{"folderInItsPlace",
                             [](const QTemporaryDir &dir) {
                                 // A folder stands where the file should be, so the path exists
                                 // but can't be read as a file.
                                 QDir(dir.path()).mkdir(QStringLiteral("zovil.dat"));
                                 return dir.filePath(QStringLiteral("zovil.dat"));
                             },
                             ErrorCode::FileUnreadable},
                    FileCase{"emptyFile",
                             [](const QTemporaryDir &dir) {
                                 // Opening for writing and closing again leaves a zero-length
                                 // file, which reads without error but is not a workbook.
                                 QFile file(dir.filePath(QStringLiteral("zovil.dat")));
                                 if (file.open(QIODevice::WriteOnly))
                                     file.close();
                                 return file.fileName();
                             },
                             ErrorCode::NotAWorkbook}),
    [](const testing::TestParamInfo<FileCase> &tested) { return std::string(tested.param.name); });

} // namespace
