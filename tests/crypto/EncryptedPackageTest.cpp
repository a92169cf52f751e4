/*
 * Tests the package encryption with its password round by round: each test encrypts a generated
 * package and checks what it gets back. A round trip must give back the same bytes at many sizes,
 * and a second encryption of the same input must come out different. Progress reports during
 * encryption must rise and end at 1.0. The written compound file must hold the streams and
 * descriptor settings other programs need. Decryption must open only with the password that was
 * written, pass a plain zip through unchanged, and read files from the SHA-1/AES-128 agile
 * variant.
 */
#include "CryptoTestSupport.h"

#include "spreadsheet/crypto/AgileDescriptor.h"
#include "spreadsheet/crypto/EncryptedPackage.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace spreadsheet;
using namespace spreadsheet::crypto;

namespace {

const QString Password = QStringLiteral("58402638514");

class RoundTrip : public testing::TestWithParam<qsizetype>
{
};

// Sizes around the 4096-byte segment and one big enough that the compound file needs more
// sector tables than its header holds.
TEST_P(RoundTrip, DecryptGivesBackTheSameBytes)
{
    // The size is also passed as the second argument, so each instance gets its own content.
    const QByteArray package = cryptotest::pseudoRandomBytes(GetParam(), quint32(GetParam()));
    auto encrypted = encryptPackage(package, Password);
    ASSERT_TRUE(encrypted.ok()) << qPrintable(encrypted.error().detail);
    EXPECT_TRUE(looksLikeCompoundFile(encrypted.value()));

    // Decryption runs on the encrypted bytes alone, so any size or padding the output needs must
    // be recovered from the file itself.
    auto decrypted = decryptPackage(encrypted.value(), Password);
    ASSERT_TRUE(decrypted.ok()) << qPrintable(decrypted.error().detail);
    EXPECT_EQ(decrypted.value().size(), package.size());
    EXPECT_TRUE(decrypted.value() == package);
}

// The sizes are the empty package; 15, 16 and 17 around a 16-byte cipher block; 4095, 4096 and
// 4097 around a segment; 12293 bytes (three whole segments and 5 over); and 20971523 bytes for the
// large case.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
                         testing::Values(0, 1, 15, 16, 17, 4095, 4096, 4097, 3 * 4096 + 5,
                                         20 * 1024 * 1024 + 3),
                         [](const testing::TestParamInfo<qsizetype> &tested) {
                             // The parameter names must be plain identifiers, so a size of 4097
                             // gives the test name bytes4097.
                             return "bytes" + std::to_string(tested.param);
                         });

// A package of several megabytes is reported on as it goes, up to the whole of it.
TEST(EncryptedPackage, ProgressRisesToTheWholePackage)
{
    // 3145733 bytes, enough that the callback is expected to fire more than once.
    const QByteArray package = cryptotest::pseudoRandomBytes(3 * 1024 * 1024 + 5, 7);
    std::vector<double> seen;
    auto encrypted =
        encryptPackage(package, Password, [&seen](double done) { seen.push_back(done); });
    ASSERT_TRUE(encrypted.ok()) << qPrintable(encrypted.error().detail);
    // The checks need at least two reports, a first value above zero, no step backwards, and a
    // final value of exactly 1.0.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_GT(seen.front(), 0.0);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0);
}

TEST(EncryptedPackage, SameInputEncryptsDifferentlyEachTime)
{
    const QByteArray package = cryptotest::pseudoRandomBytes(5000, 7);
    auto first = encryptPackage(package, Password);
    auto second = encryptPackage(package, Password);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first.value(), second.value()); // fresh salts and package key
}

// What LibreOffice and msoffcrypto-tool insist on before they open a file.
TEST(EncryptedPackage, WrittenFileHasWhatOtherProgramsRequire)
{
    auto encrypted = encryptPackage(cryptotest::pseudoRandomBytes(100, 1), Password);
    ASSERT_TRUE(encrypted.ok());
    // The leading character U+0006 is kept in its own literal because a hex escape would otherwise
    // swallow the hex letters D and a that follow it.
    const QString spaces = QStringLiteral("\x06") + QStringLiteral("DataSpaces/");
    const QStringList names = {
        QStringLiteral("EncryptionInfo"),
        QStringLiteral("EncryptedPackage"),
        spaces + QStringLiteral("Version"),
        spaces + QStringLiteral("DataSpaceMap"),
        spaces + QStringLiteral("DataSpaceInfo/StrongEncryptionDataSpace"),
        spaces + QStringLiteral("TransformInfo/StrongEncryptionTransform/\x06Primary"),
    };
    // Only the listed names are asked for, and each one must come back as a stream.
    auto streams = CompoundFile::readStreams(encrypted.value(), names);
    ASSERT_TRUE(streams.ok());
    for (const QString &name : names)
        EXPECT_TRUE(streams.value().contains(name)) << qPrintable(name);

    const QByteArray info = streams.value().value(QStringLiteral("EncryptionInfo"));
    // The first 8 bytes of EncryptionInfo must match this fixed header, and the agile descriptor
    // follows them.
    EXPECT_EQ(info.left(8), QByteArray::fromHex("0400040040000000"));
    auto descriptor = AgileDescriptor::parse(info.mid(8));
    ASSERT_TRUE(descriptor.ok()) << qPrintable(descriptor.error().detail);
    const AgileDescriptor &d = descriptor.value();
    EXPECT_EQ(d.keyData.hash, HashAlgorithm::Sha512);
    EXPECT_EQ(d.keyData.keyBits, 256);
    EXPECT_EQ(d.passwordKey.hash, HashAlgorithm::Sha512);
    EXPECT_EQ(d.passwordKey.keyBits, 256);
    EXPECT_EQ(d.spinCount, 100000u);
    EXPECT_TRUE(d.hasDataIntegrity);

    // The size prefix is the exact package length, 64-bit little-endian.
    const QByteArray package = streams.value().value(QStringLiteral("EncryptedPackage"));
    // 0x64 is 100, the length of the input package.
    EXPECT_EQ(package.left(8), QByteArray::fromHex("6400000000000000"));
    // The 100 bytes are encrypted in 16-byte blocks, so they round up to 112, after the 8-byte
    // size prefix.
    EXPECT_EQ(package.size(), 8 + 112);
}

// One row of the password table: written is used to encrypt, given to decrypt, and name becomes
// the test name.
struct PasswordCase
{
    const char *name;
    QString written;
    QString given;
    ErrorCode expected;
};

class Passwords : public testing::TestWithParam<PasswordCase>
{
};

TEST_P(Passwords, OnlyTheSamePasswordOpens)
{
    const PasswordCase &c = GetParam();
    const QByteArray package = cryptotest::pseudoRandomBytes(300, 3);
    auto encrypted = encryptPackage(package, c.written);
    ASSERT_TRUE(encrypted.ok());
    auto decrypted = decryptPackage(encrypted.value(), c.given);
    // The code is compared even when decryption succeeds, so the check relies on a successful
    // result reporting ErrorCode::None.
    EXPECT_EQ(decrypted.error().code, c.expected);
    if (c.expected == ErrorCode::None) {
        ASSERT_TRUE(decrypted.ok());
        EXPECT_EQ(decrypted.value(), package);
    } else if (!c.given.isEmpty()) {
        // The message must never carry what was typed.
        EXPECT_FALSE(decrypted.error().detail.contains(c.given));
    }
}

// Rows cover the same password, a one-digit change, letter case, no password on either side, a
// missing password for a file that has one, Arabic text, Arabic-Indic against ASCII digits, a
// character outside the basic plane, and 255 characters.
INSTANTIATE_TEST_SUITE_P(
    Table, Passwords,
    testing::Values(PasswordCase{"same", QStringLiteral("58402638514"),
                                 QStringLiteral("58402638514"), ErrorCode::None},
                    PasswordCase{"lastDigitDiffers", QStringLiteral("58402638514"),
                                 QStringLiteral("58402638515"), ErrorCode::WrongPassword},
                    PasswordCase{"caseMatters", QStringLiteral("Zovil"), QStringLiteral("zovil"),
                                 ErrorCode::WrongPassword},
                    PasswordCase{"empty", QString(), QString(), ErrorCode::None},
                    PasswordCase{"emptyGivenForSet", QStringLiteral("x"), QString(),
                                 ErrorCode::WrongPassword},
                    PasswordCase{"arabic", QStringLiteral("كلمة السر ١٢٣"),
                                 QStringLiteral("كلمة السر ١٢٣"), ErrorCode::None},
                    // Arabic-Indic digits are other characters than the ASCII ones.
                    PasswordCase{"arabicDigitsAreNotAscii", QStringLiteral("١٢٣"),
                                 QStringLiteral("123"), ErrorCode::WrongPassword},
                    PasswordCase{"outsideBasicPlane", QStringLiteral("\U0001F511key"),
                                 QStringLiteral("\U0001F511key"), ErrorCode::None},
                    PasswordCase{"longest", QString(255, QLatin1Char('p')),
                                 QString(255, QLatin1Char('p')), ErrorCode::None}),
    [](const testing::TestParamInfo<PasswordCase> &tested) {
        return std::string(tested.param.name);
    });

// Bytes that start with the zip signature are returned unchanged, whatever password is given.
TEST(EncryptedPackage, PlainZipOpensAsItIs)
{
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + cryptotest::pseudoRandomBytes(64, 5);
    auto opened = decryptPackage(zip, QStringLiteral("whatever"));
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value(), zip);
}

// Office 2010 wrote agile encryption with SHA-1 and AES-128; such a file must open too.
TEST(EncryptedPackage, AgileSha1Aes128Opens)
{
    // 9000 bytes is two whole 4096-byte segments plus 808, so the last segment is partial.
    const QByteArray package = cryptotest::pseudoRandomBytes(9000, 11);
    const auto streams =
        cryptotest::agileStreams(package, Password, {HashAlgorithm::Sha1, 128, 100000});
    // The SHA-1 streams are packed into a compound file by the test support, which bypasses
    // encryptPackage.
    auto opened = decryptPackage(
        cryptotest::compoundFile(streams.encryptionInfo, streams.encryptedPackage), Password);
    ASSERT_TRUE(opened.ok()) << qPrintable(opened.error().detail);
    EXPECT_EQ(opened.value(), package);
}

} // namespace
