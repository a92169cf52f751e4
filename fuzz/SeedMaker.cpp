// Writes the fuzz seeds that only this program can make: packages of our own writer, encrypted
// containers whose key derivation runs a few rounds (so the fuzzer gets past it quickly), and
// journals sealed with the fuzz target's fixed key.
//   fuzz_seed_maker fuzz/seeds
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/crypto/AgileEncryption.h"
#include "spreadsheet/crypto/CompoundFile.h"
#include "spreadsheet/crypto/DataSpaces.h"
#include "spreadsheet/recovery/JournalCipher.h"
#include "spreadsheet/recovery/JournalFormat.h"

#include <QDir>
#include <QFile>
#include <cstdio>

using namespace spreadsheet;
using namespace spreadsheet::recovery;

namespace {

bool put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QByteArray smallPackage()
{
    Workbook book;
    Worksheet *items = book.addWorksheet(QStringLiteral("الأصناف"));
    Worksheet *moves = book.addWorksheet(QStringLiteral("الحركة"));
    items->setRightToLeft(true);
    items->setValue(1, 1, Value::text(QStringLiteral("مخزن")));
    items->setValue(2, 2, Value::number(101));
    items->setValue(2, 3, Value::text(QStringLiteral("سكر <&> \"x\"")));
    items->setValue(3, 2, Value::text(QStringLiteral("A-7")));
    items->setValue(3, 3, Value::text(QStringLiteral("tab\there\u0001")));
    moves->setValue(1, 1, Value::text(QStringLiteral("2026-01-05")));
    moves->setValue(2, 4, Value::number(25.5));
    moves->setValue(2, 5, Value::boolean(true));
    moves->setValue(3, 6, Value::error(QStringLiteral("#N/A")));
    auto zip = book.toPackage();
    return zip ? zip.value() : QByteArray();
}

QByteArray container(const QByteArray &zip, const crypto::AgileEncryption::Options &options)
{
    auto sealed = crypto::AgileEncryption::encrypt(zip, QStringLiteral("58402638514"), options);
    if (!sealed)
        return {};
    QList<crypto::CompoundFile::Stream> streams = crypto::DataSpaces::streams();
    streams.append({QStringLiteral("EncryptionInfo"), sealed.value().encryptionInfo});
    streams.append({QStringLiteral("EncryptedPackage"), sealed.value().encryptedPackage});
    auto file = crypto::CompoundFile::write(streams);
    return file ? file.value() : QByteArray();
}

QByteArray journal(int records)
{
    JournalCipher cipher(QByteArray(JournalCipher::KeySize, 'k'));
    QByteArray bytes = JournalFormat::header(QByteArray(JournalFormat::SaltSize, 's'),
                                             QByteArray(JournalFormat::FileHashSize, 'h'), cipher);
    const auto header = JournalFormat::parseHeader(bytes);
    const Value values[] = {Value::number(12), Value::text(QStringLiteral("قلم ١٢\r\n")), Value(),
                            Value::boolean(true), Value::error(QStringLiteral("#DIV/0!"))};
    for (int i = 0; i < records; ++i) {
        const JournalEntry e{1 + i % 2, 2 + i, 3, values[i % 5]};
        bytes += JournalFormat::record(*header, quint64(i), e, cipher);
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QByteArray zip = smallPackage();
    if (zip.isEmpty())
        return 1;
    crypto::AgileEncryption::Options sha512;
    sha512.spinCount = 1;
    crypto::AgileEncryption::Options sha1;
    sha1.hash = crypto::HashAlgorithm::Sha1;
    sha1.keyBits = 128;
    sha1.spinCount = 2;
    const QByteArray agile = container(zip, sha512);

    bool ok = put(out + "/package/own-writer.xlsx", zip) &&
              put(out + "/container/agile-sha512-spin1.xlsx", agile) &&
              put(out + "/container/agile-sha1-aes128-spin2.xlsx", container(zip, sha1)) &&
              put(out + "/container/agile-cut.xlsx", agile.first(agile.size() / 2)) &&
              put(out + "/container/plain.xlsx", zip);
    const QByteArray full = journal(5);
    ok = ok && put(out + "/journal/five-records.journal", full) &&
         put(out + "/journal/header-only.journal", journal(0)) &&
         put(out + "/journal/torn-tail.journal", full.first(full.size() - 7));
    JournalEntry entry{2, 1048576, 16384, Value::text(QStringLiteral("نص"))};
    ok = ok && put(out + "/journal/entry-text.bin", entry.encode());
    entry.value = Value::number(-0.5);
    ok = ok && put(out + "/journal/entry-number.bin", entry.encode());
    return ok ? 0 : 1;
}
