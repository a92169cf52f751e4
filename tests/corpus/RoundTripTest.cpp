// A shop workbook made by openpyxl or LibreOffice, with rich texts, pictures, a chart, comments,
// validation, conditional formats, print settings, a table and hidden and protected sheets,
// comes back from a posting and a save with nothing changed but the posted rows, the code chosen,
// the marks and the modification date: roundtrip_check.py compares every feature with openpyxl,
// LibreOffice and the package's XML.

#include "spreadsheet/book/Application.h"
#include "spreadsheet/model/Worksheet.h"
#include "workbook/ItemFigures.h"
#include "workbook/StockLayout.h"
#include "workbook/StockSession.h"
#include "workbook/StockTables.h"

#include "tests/support/TestProcess.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kRoundTrip = QStringLiteral(MAKHZAN_ROUNDTRIP);

struct RoundTripCase
{
    const char *file;
    const char16_t *richName; // the name of item 1001, a rich text in the file
};

const RoundTripCase kRoundTripCases[] = {
    {"openpyxl.xlsx", u"هاتف نقال"},    // rich inline strings
    {"libreoffice.xlsx", u"هاتف نقال"}, // rich shared strings beside plain ones of the same text
};

// A movement posted as the entry window posts one: the item's name and balance as the
// workbook gives them for the code chosen.
int post(StockSession &session, const QString &code, const QString &incoming)
{
    session.itemsSheet()->Range(StockLayout::kSelectionCell).setValue(code);
    const QString balance = ItemFigures::currentBalance(session);
    const QString name = ItemFigures::itemName(session);
    spreadsheet::Worksheet *movements = session.movementsSheet();
    const int row = StockTables::nextFreeMovementRow(*movements);
    movements->Cells(row, u"a").setValue(QStringLiteral("2024/02/01"));
    movements->Cells(row, u"b").setValue(code);
    movements->Cells(row, u"c").setValue(name);
    movements->Cells(row, u"d").setValue(incoming);
    movements->Cells(row, u"e").setValue(QString());
    movements->Cells(row, u"f").setValue(ItemFigures::balanceAfter(incoming, QString(), balance));
    return row;
}

TEST(RoundTrip, APostingChangesOnlyThePostedRowsTheMarksAndTheDate)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList arguments{kRoundTrip + QStringLiteral("/roundtrip_check.py")};
    for (const RoundTripCase &c : kRoundTripCases) {
        SCOPED_TRACE(c.file);
        const QString original = kRoundTrip + u'/' + QLatin1String(c.file);
        spreadsheet::Application app;
        auto opened = spreadsheet::Workbook::open(original, QString(), &app);
        ASSERT_TRUE(opened.ok()) << opened.error().message().toStdString();
        spreadsheet::Workbook *book = opened.value().get();
        app.Workbooks().add(std::move(opened).value());
        StockSession session(&app);
        session.bindSheets();
        ASSERT_TRUE(session.itemsSheet() && session.movementsSheet());
        const int first = post(session, QStringLiteral("1001"), QStringLiteral("3"));
        post(session, QStringLiteral("1002"), QStringLiteral("2"));
        EXPECT_EQ(session.movementsSheet()->Cells(first, u"c").Text(),
                  QString::fromUtf16(c.richName));
        const QString saved = folder.filePath(QStringLiteral("saved-") + QLatin1String(c.file));
        const spreadsheet::Status s = book->saveAs(saved, QString());
        ASSERT_TRUE(s.ok()) << s.error().message().toStdString();
        session.release();
        arguments << original << saved << QString::number(first);
    }
    TestProcess::Options options;
    options.timeoutMs = 300'000;
    options.errors = TestProcess::Errors::Merged;
    const TestProcess::Run check =
        TestProcess::run(QStringLiteral(MAKHZAN_PYTHON), arguments, options);
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
}

} // namespace
