// Start-up: the workbook beside the executable opened with the password setting, the splash texts,
// the hand-over to the main window, and every way the start can fail.
#include "forms/Form1.h"
#include "BookBuilder.h"
#include "forms/Appearance.h"
#include "forms/Form2.h"
#include "forms/MessageBox.h"
#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/recovery/WorkbookLock.h"
#include "workbook/Settings.h"
#include "workbook/StockActions.h"
#include "workbook/StockError.h"
#include "workbook/StockSession.h"
#include "workbook/StockTables.h"

#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using spreadsheet::ErrorCode;

namespace {

const SheetCells kMovements = {
    {"a1", "التاريخ"}, {"a2", "2024/01/05"}, {"b2", "1001"}, {"d2", "10"}};

// Damage done to a good workbook file before the start.
enum class Damage
{
    None,
    Missing,
    WrongPassword,
    Truncated,
    NotAWorkbook,
    OneSheet,
    ErrorValue
};

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(spreadsheet::Error)

class Form1Test : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Appearance::apply(*qApp); }
    void init()
    {
        m_boxes.told.clear();
        m_boxes.answerWith({});
        m_dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        m_splash.reset();
        m_session.reset();
    }

    void splash_data();
    void splash();
    void failures_data();
    void failures();
    void sheetsBindByPosition();
    void sheetsBindByTheirMarks();
    void restoreQuestionCountsTheWork();
    void readOnlyFileIsTold();
    void readOnlyFolderOpens();
    void leftoverSaves_data();
    void leftoverSaves();

private:
    QString path() const { return Settings::workbookPath(m_dir->path()); }
    void write(const QList<SheetCells> &sheets, const QString &password,
               const QStringList &names = {QStringLiteral("الأصناف"), QStringLiteral("الحركة")})
    {
        auto book = BookBuilder::make(sheets, names);
        const spreadsheet::Status saved = book->saveAs(path(), password);
        QVERIFY2(saved.ok(), qPrintable(saved.error().message()));
    }
    bool start()
    {
        m_session = std::make_unique<StockSession>();
        m_splash = std::make_unique<Form1>(*m_session, m_dir->path());
        m_splash->setSplashDuration(std::chrono::milliseconds(0));
        return m_splash->Form_Load();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StockSession> m_session;
    std::unique_ptr<Form1> m_splash;
    MessageRecorder m_boxes;
};

void Form1Test::splash_data()
{
    QTest::addColumn<SheetCells>("items");
    QTest::addColumn<QStringList>("texts"); // Text1, Text2, Label1, Label2, Label3
    QTest::newRow("texts") << SheetCells{{"a2", "مخزن الأمل"},
                                         {"a3", "شارع النيل"},
                                         {"a4", "أهلا بكم"},
                                         {"a5", "للاستفسار"},
                                         {"a6", "هاتف"}}
                           << QStringList{"مخزن الأمل", "شارع النيل", "أهلا بكم", "للاستفسار",
                                          "هاتف"};
    QTest::newRow("numbers as their text")
        << SheetCells{{"a2", "2024"}, {"a3", "12.50"}, {"a4", "-3"}, {"a5", "1e20"}, {"a6", "0"}}
        << QStringList{"2024", "12.5", "-3", "1E+20", "0"};
    QTest::newRow("empty cells") << SheetCells{{"a4", "أهلا"}}
                                 << QStringList{"", "", "أهلا", "", ""};
}

void Form1Test::splash()
{
    QFETCH(SheetCells, items);
    QFETCH(QStringList, texts);
    write({items, kMovements}, Settings::password(m_dir->path()));
    QVERIFY(start());
    const Form1 &f = *m_splash;
    QCOMPARE((QStringList{f.Text1->text(), f.Text2->text(), f.Label1->text(), f.Label2->text(),
                          f.Label3->text()}),
             texts);
    QVERIFY(m_boxes.told.isEmpty());
    // Handed over: the splash window hidden, the main window the only one on view.
    QVERIFY(f.isHidden());
    QVERIFY(f.mainWindow() && f.mainWindow()->isVisible());
    QVERIFY(!m_session->application()->Visible());
    const auto shown = [] {
        QList<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                out.append(w);
        return out;
    }();
    QCOMPARE(shown, QList<QWidget *>{f.mainWindow()});
}

void Form1Test::failures_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<spreadsheet::Error>("error");
    QTest::newRow("file missing") << Damage::Missing << spreadsheet::Error{ErrorCode::FileMissing};
    QTest::newRow("another password")
        << Damage::WrongPassword << spreadsheet::Error{ErrorCode::WrongPassword};
    QTest::newRow("damaged file") << Damage::Truncated
                                  << spreadsheet::Error{ErrorCode::DamagedFile};
    QTest::newRow("not a workbook")
        << Damage::NotAWorkbook << spreadsheet::Error{ErrorCode::NotAWorkbook};
    QTest::newRow("one worksheet") << Damage::OneSheet << stockError(StockError::TooFewSheets);
    QTest::newRow("main window load fails")
        << Damage::ErrorValue << spreadsheet::Error{ErrorCode::TypeMismatch};
}

void Form1Test::failures()
{
    QFETCH(Damage, damage);
    QFETCH(spreadsheet::Error, error);
    const QString password = Settings::password(m_dir->path());
    SheetCells items = {{"a2", "مخزن"}, {"b2", "1001"}};
    switch (damage) {
    case Damage::Missing:
        break;
    case Damage::WrongPassword:
        write({items, kMovements}, password + QLatin1Char('9'));
        break;
    case Damage::Truncated: {
        write({items, kMovements}, password);
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() / 2));
        break;
    }
    case Damage::NotAWorkbook: {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("التاريخ,الكود\n2024/01/05,1001\n");
        break;
    }
    case Damage::OneSheet:
        write({items}, password);
        break;
    case Damage::ErrorValue:
        items.append({"b3", spreadsheet::Value::error(QStringLiteral("#N/A"))});
        write({items, kMovements}, password);
        break;
    case Damage::None:
        break;
    }
    QVERIFY(!start());
    // One message: the run-time error's number and text (a detail may follow).
    QCOMPARE(m_boxes.told.size(), 1);
    QVERIFY2(m_boxes.told.first().startsWith(error.message()), qPrintable(m_boxes.told.first()));
    QVERIFY(!m_splash->mainWindow());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<Form2 *>(w), "the main window was made");
}

void Form1Test::sheetsBindByPosition()
{
    // The movements data in the first position: the items handle follows the position.
    write({kMovements, {{"a2", "مخزن"}, {"b2", "1001"}}}, Settings::password(m_dir->path()),
          {QStringLiteral("الحركة"), QStringLiteral("الأصناف")});
    QVERIFY(start());
    QCOMPARE(m_session->itemsSheet()->Name(), QStringLiteral("الحركة"));
    QCOMPARE(m_session->movementsSheet()->Name(), QStringLiteral("الأصناف"));
    QCOMPARE(m_splash->Text1->text(), QStringLiteral("2024/01/05"));
    QCOMPARE(m_splash->mainWindow()->Label8->text(), QStringLiteral("التاريخ"));
}

void Form1Test::sheetsBindByTheirMarks()
{
    // A sheet inserted in front of the marked tables, and the tables' order changed.
    auto book = BookBuilder::make(
        {{{"a2", "أرقام أخرى"}, {"b2", "7"}}, kMovements, {{"a2", "مخزن"}, {"b2", "1001"}}},
        {QStringLiteral("ملاحظات"), QStringLiteral("الحركة"), QStringLiteral("الأصناف")});
    StockTables::mark(*book, book->Worksheets(3), book->Worksheets(2));
    QVERIFY(book->saveAs(path(), Settings::password(m_dir->path())).ok());
    QVERIFY(start());
    QCOMPARE(m_session->itemsSheet()->Name(), QStringLiteral("الأصناف"));
    QCOMPARE(m_session->movementsSheet()->Name(), QStringLiteral("الحركة"));
    QCOMPARE(m_splash->Text1->text(), QStringLiteral("مخزن"));
}

// The question names what an earlier run left in the user's terms: two postings, a new item, two
// edits in the spreadsheet window and a header edit, not the cells they wrote, and when the last
// was made; a posting cut short is left out and said so.
void Form1Test::restoreQuestionCountsTheWork()
{
    const QString password = Settings::password(m_dir->path());
    write({{{"a2", "مخزن"}, {"b2", "1001"}}, kMovements}, password);
    {
        auto book = spreadsheet::Workbook::open(path(), password);
        QVERIFY(book.ok());
        spreadsheet::Worksheet *items = book.value()->Worksheets(1);
        spreadsheet::Worksheet *moves = book.value()->Worksheets(2);
        auto journal = spreadsheet::recovery::RecoveryJournal::attach(*book.value(), password);
        QVERIFY(journal.ok());
        spreadsheet::Workbook *w = book.value().get();
        for (int row : {3, 4}) {
            {
                const spreadsheet::UserAction pick(w, StockActions::Selection);
                items->Range(u"k2").setValue(QStringLiteral("1001"));
            }
            const spreadsheet::UserAction posting(w, StockActions::Posting);
            const char16_t *columns[] = {u"a", u"b", u"c", u"d", u"e", u"f"};
            for (const char16_t *column : columns)
                moves->Cells(row, column).setValue(QStringLiteral("5"));
            const spreadsheet::UserAction clear(w, StockActions::Selection);
            items->Range(u"k2").setValue(QString());
        }
        {
            const spreadsheet::UserAction add(w, StockActions::NewItem);
            items->Range(u"b3").setValue(QStringLiteral("2000"));
            items->Range(u"c3").setValue(QStringLiteral("أرز"));
        }
        {
            const spreadsheet::UserAction edit(w, StockActions::HeaderEdit);
            for (const char16_t *cell : {u"a2", u"a3", u"a5", u"a6"})
                items->Range(cell).setValue(QStringLiteral("نص"));
        }
        // Two edits in the spreadsheet window, untagged as its changes are.
        moves->Cells(3, u"f").setValue(QStringLiteral("99"));
        items->Range(u"c2").setValue(QStringLiteral("ملح"));
        // A posting the program was killed inside: its end never reached the journal.
        w->beginAction(StockActions::Posting);
        moves->Cells(5, u"a").setValue(QStringLiteral("6"));
        moves->Cells(5, u"b").setValue(QStringLiteral("1001"));
        QVERIFY(journal.value()->sync().ok());
    }
    const QDateTime last =
        QFileInfo(spreadsheet::recovery::RecoveryJournal::journalPath(path())).lastModified();
    MessageRecorder &prompts = m_boxes;
    prompts.answerWith({QMessageBox::No});
    QVERIFY(start());
    QCOMPARE(prompts.asked.size(), 1);
    QCOMPARE(prompts.asked.first().caption, QStringLiteral("مخزن"));
    const QString question = prompts.asked.first().text;
    const QString expected =
        QStringLiteral("لم تُحفظ تغييرات من تشغيل سابق للبرنامج:\n"
                       "الحركات المرحلة: 2\n"
                       "الأصناف الجديدة: 1\n"
                       "تعديلات في ملف الاكسيل: 2\n"
                       "تعديل بيانات الرأس: 1\n"
                       "آخرها في %1\n"
                       "هل تريد استعادتها؟")
            .arg(QChar(0x2066) + last.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QChar(0x2069));
    QVERIFY2(question.startsWith(expected), qPrintable(question));
    QVERIFY2(question.endsWith(QStringLiteral("تغيير لم يكتمل عند توقف البرنامج تُرك ولم يُستعد.")),
             qPrintable(question));
}

// A file the user cannot replace opens, and the user hears at once that no save will go
// through, with the path kept left to right inside the Arabic text.
void Form1Test::readOnlyFileIsTold()
{
    write({{{"a2", "مخزن"}, {"b2", "1001"}}, kMovements}, Settings::password(m_dir->path()));
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    bool immutable = false;
    if (QFileInfo(path()).isWritable()) // root: the mode does not stop it
        immutable =
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path()}) == 0;
    const auto undo = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path()});
    });
    if (QFileInfo(path()).isWritable())
        QSKIP("this file system cannot make the file read-only for this user");
    QVERIFY(start());
    QVERIFY(m_splash->mainWindow());
    // A plain message, captioned as every box is, that names the file.
    const QString told = StockSession::readOnlyNotice(path());
    QCOMPARE(m_boxes.told, QStringList{told});
    QCOMPARE(m_boxes.captions, QStringList{QStringLiteral("مخزن")});
    QVERIFY(told.startsWith(spreadsheet::errorText(ErrorCode::ReadOnlyFile) + u'\n'));
    QVERIFY(told.contains(QChar(0x2066) + QFileInfo(path()).absoluteFilePath() + QChar(0x2069)));
}

// A workbook in a folder that takes no new file (a read-only medium, a shared folder) opens: the
// user hears once that no save will go through, and no lock file or journal is tried there.
void Form1Test::readOnlyFolderOpens()
{
    write({{{"a2", "مخزن"}, {"b2", "1001"}}, kMovements}, Settings::password(m_dir->path()));
    const QString folder = m_dir->path();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bool immutable = false;
    if (QFileInfo(folder).isWritable()) // root: the mode does not stop it
        immutable =
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
    const auto undo = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    });
    QFileInfo info(folder);
    info.setCaching(false);
    if (info.isWritable())
        QSKIP("this file system cannot make the folder read-only for this user");
    QVERIFY(start());
    QVERIFY(m_splash->mainWindow());
    QCOMPARE(m_boxes.told, QStringList{StockSession::readOnlyNotice(path())});
    QVERIFY(!QFile::exists(spreadsheet::recovery::WorkbookLock::lockPath(path())));
    QVERIFY(!QFile::exists(spreadsheet::recovery::RecoveryJournal::journalPath(path())));
    m_splash.reset();
    m_session.reset();
}

void Form1Test::leftoverSaves_data()
{
    QTest::addColumn<bool>("heldElsewhere");
    QTest::newRow("lock taken") << false;
    QTest::newRow("lock held by another copy") << true;
}

// A temporary file of a save killed part way goes once the lock is taken, never before, since
// the copy holding the lock may be saving; a set-aside journal stays.
void Form1Test::leftoverSaves()
{
    QFETCH(bool, heldElsewhere);
    write({{{"a2", "مخزن"}, {"b2", "1001"}}, kMovements}, Settings::password(m_dir->path()));
    const QString leftover = m_dir->filePath(QStringLiteral(".zovil.dat.saving-AbCdEf"));
    const QString setAside = path() + QStringLiteral(".journal.20240105-101500");
    for (const QString &name : {leftover, setAside}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    spreadsheet::recovery::WorkbookLock other(path());
    if (heldElsewhere)
        QVERIFY(other.tryLock().ok());

    QCOMPARE(start(), !heldElsewhere);
    QCOMPARE(QFile::exists(leftover), heldElsewhere);
    QVERIFY(QFile::exists(setAside));
}

QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
