// A removal of movement rows in the spreadsheet window and its undo, the program killed at each
// record of the recovery journal: the restore brings back what the program showed after the last
// whole action, cells with their styles (dates, currency), the rows' formats, the table's block
// and the worksheet's filter included.
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/RowMover.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/ui/RowsCommand.h"
#include "spreadsheet/xlsx/Package.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using spreadsheet::RowsCommand;
using spreadsheet::Workbook;
using spreadsheet::Worksheet;
using spreadsheet::recovery::RecoveryJournal;

namespace {

// A row move on a large sheet shows its progress in a dialog: the command needs the widgets'
// application, offscreen.
void needWidgets()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_recovery";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

struct RemovalCase
{
    const char *name;
    const char *fixture; // tests/data/tables
    int first;
    int count;
};

void PrintTo(const RemovalCase &c, std::ostream *os)
{
    *os << c.name;
}

// Everything of the movements sheet that the user sees or the file keeps, as one text.
QString shown(const Workbook &book)
{
    const Worksheet &moves = *book.Worksheets(2);
    QString out;
    for (int row = 1; row <= 12; ++row) {
        for (int column = 1; column <= 7; ++column) {
            out += QStringLiteral("%1 %2 %3 %4|")
                       .arg(moves.value(row, column).toText())
                       .arg(moves.style(row, column))
                       .arg(moves.formulaText(row, column))
                       .arg(moves.shownValue(row, column).toText());
        }
        out += u'\n';
    }
    const spreadsheet::xlsx::Package::Sheet &record = book.package()->sheets()[1];
    for (const auto &f : record.rowFormats)
        out += QStringLiteral("row %1:%2\n").arg(f.row).arg(QString::fromUtf8(f.attributes));
    out += QString::fromUtf8(record.tail) + u'\n';
    for (const spreadsheet::Table &t : book.tables())
        out += QStringLiteral("table %1:%2\n").arg(t.row1).arg(t.row2);
    for (const spreadsheet::DefinedName &n : book.definedNames())
        out += n.name + u'=' + n.formula + u'\n';
    return out;
}

class RemovalKilled : public testing::TestWithParam<RemovalCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("zovil.dat"));
        QFile in(QStringLiteral(MAKHZAN_TABLES_DATA "/") + QLatin1String(GetParam().fixture));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(m_path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.readAll());
    }
    void TearDown() override { RecoveryJournal::setRecordHookForTests({}); }

    std::unique_ptr<Workbook> openBook()
    {
        auto book = Workbook::open(m_path, QString());
        EXPECT_TRUE(book.ok());
        return book ? std::move(book).value() : nullptr;
    }

    QTemporaryDir m_dir;
    QString m_path;
    const QString m_password = QStringLiteral("journal");
};

TEST_P(RemovalKilled, AtEveryRecordRestoresWhatWasShown)
{
    needWidgets();
    const RemovalCase &c = GetParam();
    const QString journalPath = RecoveryJournal::journalPath(m_path);
    // The run: the journal's length after each record, and what the program showed after each
    // whole action.
    struct Cut
    {
        qint64 size;
        int actionsDone;
    };
    std::vector<Cut> cuts;
    std::vector<QString> states;
    QByteArray journalBytes;
    {
        auto book = openBook();
        ASSERT_TRUE(book);
        auto journal = RecoveryJournal::attach(*book, m_password);
        ASSERT_TRUE(journal.ok());
        states.push_back(shown(*book));
        int actions = 0;
        RecoveryJournal::setRecordHookForTests([&](bool actionEnd) {
            actions += int(actionEnd);
            cuts.push_back({QFileInfo(journalPath).size(), actions});
        });
        RowsCommand removal(book->Worksheets(2), RowsCommand::Kind::Remove, c.first, c.count,
                            QStringLiteral("remove"), {});
        removal.redo();
        states.push_back(shown(*book));
        removal.undo();
        states.push_back(shown(*book));
        RecoveryJournal::setRecordHookForTests({});
        ASSERT_TRUE(book->commitJournal().ok());
        QFile f(journalPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        journalBytes = f.readAll();
    }
    // the undo shows the workbook as it was, styles and all
    EXPECT_EQ(states[2].toStdString(), states[0].toStdString());
    ASSERT_EQ(cuts.back().actionsDone, 2);
    ASSERT_GT(cuts.size(), 4u); // the undo wrote styles, not values alone

    for (const Cut &cut : cuts) {
        SCOPED_TRACE(cut.size);
        QFile f(journalPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(journalBytes.first(cut.size));
        f.close();
        auto book = openBook();
        ASSERT_TRUE(book);
        auto journal = RecoveryJournal::attach(*book, m_password);
        ASSERT_TRUE(journal.ok());
        if (journal.value()->pendingChanges() > 0) {
            ASSERT_TRUE(journal.value()->restore().ok());
        }
        EXPECT_EQ(shown(*book).toStdString(), states[size_t(cut.actionsDone)].toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Movements, RemovalKilled,
    testing::Values(RemovalCase{"DatesAndTallRowInTableWithTotals", "movements-table-totals.xlsx",
                                3, 2},
                    RemovalCase{"LastRowsOfTable", "movements-table.xlsx", 5, 2},
                    RemovalCase{"FirstRowsUnderFilter", "movements-filter.xlsx", 2, 2}),
    [](const testing::TestParamInfo<RemovalCase> &tested) {
        return std::string(tested.param.name);
    });

} // namespace
