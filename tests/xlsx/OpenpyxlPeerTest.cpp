// openpyxl, written by others, builds the workbook we read and reads the workbooks we write.
#include "XlsxTestSupport.h"

#include "spreadsheet/model/Worksheet.h"

#include "tests/support/TestProcess.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace spreadsheet;

namespace {

// Runs one of the peer scripts; its output tells what differs.
void runPeer(const char *script, const QStringList &arguments)
{
    TestProcess::Options options;
    options.errors = TestProcess::Errors::Merged;
    const TestProcess::Run python = TestProcess::run(
        QStringLiteral(MAKHZAN_PYTHON),
        QStringList{QStringLiteral(MAKHZAN_XLSX_PEER "/") + QLatin1String(script)} + arguments,
        options);
    EXPECT_EQ(python.exitCode, 0) << script << ":\n" << (python.out + python.errors).toStdString();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(OpenpyxlPeer, ChangesThreeCellsAndKeepsEverythingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString original = dir.filePath(QStringLiteral("original.xlsx"));
    const QString written = dir.filePath(QStringLiteral("written.xlsx"));
    runPeer("peer_make_workbook.py", {original});
    QFile in(original);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const auto book = xlsxtest::open(in.readAll());
    ASSERT_TRUE(book);
    ASSERT_EQ(book->worksheetCount(), 3);
    book->Worksheets(2)->Range(u"c3").setValue(QStringLiteral("قلم أحمر"));
    book->Worksheets(3)->Range(u"d3").setValue(QStringLiteral("١٢"));
    book->Worksheets(1)->Range(u"k2").setValue(QString());
    ASSERT_TRUE(writeFile(written, xlsxtest::save(*book)));
    runPeer("peer_check_roundtrip.py", {original, written});
}

// A worksheet large enough to be deflated piece by piece on threads of our own.
TEST(OpenpyxlPeer, ReadsALargeWorksheetWeDeflated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Workbook book;
    Worksheet *sheet = book.addWorksheet(QStringLiteral("الحركات"));
    const int rows = 30000;
    for (int r = 1; r <= rows; ++r) {
        sheet->loadCell(r, 1, Value::number(r), 0);
        sheet->loadCell(r, 2, Value::text(QStringLiteral("صنف %1").arg(r % 97)), 0);
        sheet->loadCell(r, 3, Value::number(r / 4.0), 0);
    }
    const QString written = dir.filePath(QStringLiteral("large.xlsx"));
    ASSERT_TRUE(writeFile(written, xlsxtest::save(book)));
    runPeer("peer_check_large.py", {written, QString::number(rows)});
}

TEST(OpenpyxlPeer, ReadsAWorkbookWrittenFromNothing)
{
    Workbook book;
    Worksheet *items = book.addWorksheet(QStringLiteral("الأصناف"));
    Worksheet *movements = book.addWorksheet(QStringLiteral("الحركات"));
    items->setRightToLeft(true);
    movements->setRightToLeft(true);
    const struct
    {
        Worksheet *sheet;
        const char *address;
        QString typed;
    } typedCells[] = {
        {items, "a1", QStringLiteral("مخزن الأدوات")},
        {items, "b2", QStringLiteral("101")},
        {items, "c2", QStringLiteral("مسمار")},
        {items, "d2", QStringLiteral(" 50.5 ")},
        {items, "b3", QStringLiteral("١٢")},
        {items, "c3", QStringLiteral("123456789012345678")}, // more digits than a number keeps
        {movements, "a2", QStringLiteral("2024/01/05")},
        {movements, "b2", QStringLiteral("101")},
        {movements, "d2", QStringLiteral("1e-5")},
        {movements, "e2", QStringLiteral("-3")},
        {movements, "f2", QStringLiteral("1E15")},
    };
    for (const auto &c : typedCells)
        c.sheet->Range(QString::fromLatin1(c.address)).setValue(c.typed);
    items->Range(u"k2").setValue(Value::boolean(true));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath(QStringLiteral("fresh.xlsx"));
    ASSERT_TRUE(writeFile(written, xlsxtest::save(book)));
    runPeer("peer_check_fresh.py", {written});
}

} // namespace
