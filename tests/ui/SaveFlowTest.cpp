/*
 * Tests the save, close and quit paths of a shown spreadsheet window over a two-sheet
 * right-to-left workbook kept in a file of its own. Each test builds a Setup and scripts the
 * answers to the window's message boxes with a MessageRecorder. It then acts and checks the
 * questions asked, the text of A1 on disk, the book's saved flag and the window's modified mark.
 * The close and quit tables both come from the shared leaving cases, so the two paths must agree
 * on answers and outcomes. The progress-dialog test swaps in its own clock and long-step size, and
 * puts both back once the save returns.
 */
#include "tests/support/SavePrompts.h"
#include "tests/support/WindowOnFile.h"

#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/QuitController.h"
#include "spreadsheet/ui/SaveFlow.h"
#include "spreadsheet/ui/SaveProgressDialog.h"
#include "spreadsheet/ui/SpreadsheetWindow.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

using namespace spreadsheet;

namespace {

// The text A1 holds before an edit; each table picks this or kNew as the content the file should
// end with.
const QString kOld = QStringLiteral("قديم");
const QString kNew = QStringLiteral("جديد");

// Two right-to-left sheets, the first holding the old text in A1, in a file of its own with the
// window following it, shown.
struct Setup : WindowOnFile
{
    // The application starts visible so that the quit test can see a confirmed quit hide it.
    Setup() : WindowOnFile(made(), QStringLiteral("zovil.xlsx")) { app.setVisible(true); }
    static std::unique_ptr<Workbook> made()
    {
        auto made = std::make_unique<Workbook>();
        made->addWorksheet(QStringLiteral("الحركات"))->setRightToLeft(true);
        made->addWorksheet(QStringLiteral("الأصناف"))->setRightToLeft(true);
        // Row 1, column 1 is A1, the cell that onDisk reads back from the saved file.
        made->Worksheets(1)->setValue(1, 1, Value::text(kOld));
        return made;
    }
    // Changes the book directly rather than through the view, so the file keeps kOld until a save
    // writes it.
    void edit() { book->Worksheets(1)->setValue(1, 1, Value::text(kNew)); }
    Value onDisk() const { return WindowOnFile::onDisk(1, QStringLiteral("A1")); }
};

} // namespace

class SaveFlowTest : public QObject
{
    Q_OBJECT
private slots:
    void ctrlSSaves_data();
    void ctrlSSaves();
    void lastWindowClose_data();
    void lastWindowClose();
    void changedOnDisk_data();
    void changedOnDisk();
    void failedSaveKeepsChanges_data();
    void failedSaveKeepsChanges();
    void quit_data();
    void quit();
    void progressDialog_data();
    void progressDialog();
};

void SaveFlowTest::ctrlSSaves_data()
{
    QTest::addColumn<bool>("editorOpen");
    QTest::newRow("edit finished") << false;
    QTest::newRow("editor still open") << true;
}

// When the editor is still open, the window is not yet marked modified, so Ctrl+S itself must
// commit the pending text for kNew to reach the file.
void SaveFlowTest::ctrlSSaves()
{
    QFETCH(bool, editorOpen);

    Setup s;
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    MessageRecorder prompts;
    QTableView *view = s.window->view(1);
    const QModelIndex a1 = view->model()->index(0, 0);
    view->setCurrentIndex(a1);
    view->edit(a1);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(a1));
    QVERIFY(editor);
    editor->setText(kNew);
    if (!editorOpen) {
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!view->indexWidget(a1)); // the editor commits from a queued call
    }
    // Only a committed edit marks the window; an open editor leaves it unmarked.
    QCOMPARE(s.window->isWindowModified(), !editorOpen);

    QTest::keySequence(s.window.get(), QKeySequence::Save);

    // The file on disk is still the one read, so saving asks nothing.
    QCOMPARE(prompts.asked.size(), 0);
    QCOMPARE(s.onDisk(), Value::text(kNew));
    QVERIFY(s.book->Saved());
    QVERIFY(!s.window->isWindowModified());
    QVERIFY(s.window->windowTitle().startsWith(QStringLiteral("zovil.xlsx")));
}

void SaveFlowTest::lastWindowClose_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<bool>("quits");

    // A case marked saved expects kNew in the file; every other case expects kOld.
    for (const LeavingCase &c : leavingCases())
        QTest::newRow(c.name) << c.edited << c.answers << (c.saved ? kNew : kOld) << c.quits;
}

void SaveFlowTest::lastWindowClose()
{
    QFETCH(bool, edited);
    QFETCH(QList<int>, answers);
    QFETCH(QString, onDisk);
    QFETCH(bool, quits);

    Setup s;
    // Marks the window as the last one, so its close goes through the quitting path that emits
    // quitConfirmed.
    s.window->setLastWindow(true);
    if (edited)
        s.edit();
    MessageRecorder prompts(buttons(answers));
    QSignalSpy confirmed(s.window.get(), &SpreadsheetWindow::quitConfirmed);

    // The close runs inside the application's event loop. A window that ends the process makes
    // the loop return 0; otherwise a second event, posted after the close, makes it return 1.
    QObject guard; // takes any event still pending along when the test ends
    QTimer::singleShot(0, &guard, [&] {
        s.window->close();
        QTimer::singleShot(0, &guard, [] { QCoreApplication::exit(1); });
    });
    const int exitCode = QCoreApplication::exec();

    // For example, the cancel case leaves the window up, so the posted exit returns 1; the book
    // keeps kNew and the file keeps kOld.
    QCOMPARE(exitCode, quits ? 0 : 1);
    QCOMPARE(confirmed.size(), quits ? 1 : 0);
    QCOMPARE(s.window->isVisible(), !quits);
    // An unedited book closes without asking; an edited one asks the save question exactly once.
    QCOMPARE(prompts.asked.size(), edited ? 1 : 0);
    if (edited)
        QVERIFY(isSaveQuestion(prompts.asked[0]));
    QCOMPARE(prompts.unexpected, 0);
    QCOMPARE(s.onDisk(), Value::text(onDisk));
    if (!quits)
        QCOMPARE(s.book->Worksheets(1)->value(1, 1), Value::text(kNew));
}

void SaveFlowTest::changedOnDisk_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("onDisk");

    // Yes writes kNew over the other program's file; No leaves its text in place and the save
    // reports failure.
    QTest::newRow("overwrite") << int(QMessageBox::Yes) << kNew;
    QTest::newRow("keep the other program's file")
        << int(QMessageBox::No) << QStringLiteral("غيره");
}

void SaveFlowTest::changedOnDisk()
{
    QFETCH(int, answer);
    QFETCH(QString, onDisk);

    Setup s;
    {
        // A second workbook saves the same path, so the file is no longer the one the window read;
        // the braces release it before the window saves.
        auto other = Workbook::open(s.path, {});
        QVERIFY(other);
        other.value()->Worksheets(1)->setValue(1, 1, Value::text(QStringLiteral("غيره")));
        QVERIFY(other.value()->Save().ok());
    }
    s.edit();
    MessageRecorder prompts({QMessageBox::StandardButton(answer)});

    const bool saved = s.window->save();

    QCOMPARE(saved, answer == QMessageBox::Yes);
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(isOverwriteQuestion(prompts.asked[0]));
    // The overwrite question names the file it would replace.
    QVERIFY(prompts.asked[0].text.contains(QStringLiteral("zovil.xlsx")));
    QCOMPARE(s.onDisk(), Value::text(onDisk));
    QCOMPARE(s.book->Saved(), saved);
    QCOMPARE(s.window->isWindowModified(), !saved);
}

void SaveFlowTest::failedSaveKeepsChanges_data()
{
    QTest::addColumn<bool>(
        "folderInPlace"); // false: the folder is gone; true: a folder took the file's name

    QTest::newRow("folder removed") << false;
    QTest::newRow("file name taken by a folder") << true;
}

void SaveFlowTest::failedSaveKeepsChanges()
{
    QFETCH(bool, folderInPlace);

    Setup s;
    // Removing the folder leaves no file to write into; when folderInPlace is set, a directory is
    // then made at the file's own path.
    QVERIFY(QDir(s.folder).removeRecursively());
    if (folderInPlace)
        QVERIFY(QDir().mkpath(s.path));
    s.edit();
    // The file is no longer the one read, so the overwrite question comes first.
    MessageRecorder prompts({QMessageBox::Yes, QMessageBox::Ok});

    // The save reports failure after both boxes have been answered.
    QVERIFY(!s.window->save());

    QCOMPARE(prompts.asked.size(), 2);
    QVERIFY(isOverwriteQuestion(prompts.asked[0]));
    QVERIFY(isErrorMessage(prompts.asked[1], ErrorCode::SaveFailed));
    QVERIFY(!s.book->Saved());
    QVERIFY(s.window->isWindowModified());
    // The edit stays in the book, so nothing is lost by the failed save.
    QCOMPARE(s.book->Worksheets(1)->value(1, 1), Value::text(kNew));
}

void SaveFlowTest::quit_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("onDisk");

    // In this table a leaving case's quits value becomes confirmed, and no save is made to fail.
    for (const LeavingCase &c : leavingCases())
        QTest::newRow(c.name) << c.edited << false << c.answers << c.quits
                              << (c.saved ? kNew : kOld);
    // The three answers are Save to the save question, Yes to the overwrite question raised by the
    // missing file, and Ok to the error. The empty onDisk is never compared, because the disk
    // check is skipped when the save fails.
    QTest::newRow("failed save counts as cancel")
        << true << true << QList<int>{QMessageBox::Save, QMessageBox::Yes, QMessageBox::Ok} << false
        << QString();
}

void SaveFlowTest::quit()
{
    QFETCH(bool, edited);
    QFETCH(bool, saveFails);
    QFETCH(QList<int>, answers);
    QFETCH(bool, confirmed);
    QFETCH(QString, onDisk);

    Setup s;
    QuitController controller(&s.app, s.window.get());
    if (edited)
        s.edit();
    if (saveFails)
        QVERIFY(QDir(s.folder).removeRecursively());
    MessageRecorder prompts(buttons(answers));
    QSignalSpy confirmedSpy(&controller, &QuitController::quitConfirmed);
    QSignalSpy cancelledSpy(&controller, &QuitController::quitCancelled);

    // The spies are read straight after this call, so the questions, the save and the outcome all
    // happen within it.
    s.app.Quit();

    QCOMPARE(confirmedSpy.size(), confirmed ? 1 : 0);
    QCOMPARE(cancelledSpy.size(), confirmed ? 0 : 1);
    QCOMPARE(prompts.unexpected, 0);
    // Every scripted answer must have been used by a box.
    QCOMPARE(prompts.asked.size(), answers.size());
    if (edited)
        QVERIFY(isSaveQuestion(prompts.asked[0]));
    if (saveFails)
        QVERIFY(isErrorMessage(prompts.asked.last(), ErrorCode::SaveFailed));
    // A confirmed quit closes the workbook, hides the application and the window, and leaves the
    // window with no workbook.
    QCOMPARE(s.app.Workbooks().Count(), confirmed ? 0 : 1);
    QCOMPARE(s.app.Visible(), !confirmed);
    QCOMPARE(s.window->isVisible(), !confirmed);
    QCOMPARE(s.window->workbook(), confirmed ? nullptr : s.book);
    if (!confirmed)
        QCOMPARE(s.book->Worksheets(1)->value(1, 1), Value::text(kNew));
    if (!saveFails)
        QCOMPARE(s.onDisk(), Value::text(onDisk));
}

void SaveFlowTest::progressDialog_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("tick"); // milliseconds the test's clock moves at each reading
    QTest::addColumn<bool>("shown");
    QTest::addColumn<qint64>("longFrom"); // cells known beforehand to take long; 0: as built

    // The clock is the test's: whatever the machine's load, a quick save stays quick.
    QTest::newRow("quick save") << 10 << 0 << false << qint64(0);
    // Past the delay at the first report: the dialog follows the whole save.
    QTest::newRow("save that runs long")
        << 30000 << SaveProgressDialog::kDelay << true << qint64(0);
    // Known to be long from its size: up before the save starts.
    QTest::newRow("large workbook") << 10 << 0 << true << qint64(1);
}

void SaveFlowTest::progressDialog()
{
    QFETCH(int, rows);
    QFETCH(int, tick);
    QFETCH(bool, shown);
    QFETCH(qint64, longFrom);

    // Takes the dialog as it comes up and follows its bar from then on.
    struct Watcher : QObject
    {
        // The number of times a progress dialog was shown; the test expects one or none.
        int shown = 0;
        QPointer<QProgressDialog> dialog;
        QString label;
        QString title;
        bool rightToLeft = false;
        bool applicationModal = false;
        // Stays at -1 unless a dialog is shown.
        qsizetype buttons = -1;
        int maximum = 0;
        // The bar's value when the dialog appears, then each later change.
        QList<int> values;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *d = qobject_cast<QProgressDialog *>(watched);
            if (d && event->type() == QEvent::Show) {
                ++shown;
                dialog = d;
                label = d->labelText();
                title = d->windowTitle();
                rightToLeft = d->layoutDirection() == Qt::RightToLeft;
                applicationModal = d->windowModality() == Qt::ApplicationModal;
                // A count of zero means the dialog offers no button, so the save cannot be stopped
                // from it.
                buttons = d->findChildren<QPushButton *>().size();
                maximum = d->maximum();
                auto *bar = d->findChild<QProgressBar *>();
                values.append(bar->value());
                connect(bar, &QProgressBar::valueChanged, this,
                        [this](int v) { values.append(v); });
            }
            // Returning false lets every event go on to its receiver.
            return false;
        }
    } watcher;

    Setup s;
    // Each row fills two cells, so 30000 rows give 60000 cells. With longFrom at 1, even the
    // 10-row book counts as long.
    for (int row = 1; row <= rows; ++row) {
        s.book->Worksheets(1)->setValue(row, 1, Value::number(row));
        s.book->Worksheets(1)->setValue(row, 2, Value::text(kNew));
    }
    qint64 clock = 0;
    // Each reading moves the clock by tick. With tick at 0, time never passes and no delay is
    // crossed. With tick at kDelay, the first reading already returns kDelay.
    SaveProgressDialog::setClock([&] { return clock += tick; });
    WorkProgress::setLongStepSize(longFrom);
    // Filtering at the application catches the dialog's Show event whatever its parent is.
    qApp->installEventFilter(&watcher);
    const bool saved = s.window->save();
    qApp->removeEventFilter(&watcher);
    // The clock and the step size are restored before any check, so a failing check cannot leave
    // them set for the rows that follow.
    SaveProgressDialog::setClock({});
    WorkProgress::setLongStepSize(0);

    QVERIFY(saved);
    QCOMPARE(watcher.shown, shown ? 1 : 0);
    // The QPointer turns null once the dialog has been deleted.
    QVERIFY(watcher.dialog.isNull()); // gone with the save
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(w));
    if (!shown)
        return;
    QCOMPARE(watcher.label, QStringLiteral("جارٍ حفظ المصنف…"));
    QCOMPARE(watcher.title, QStringLiteral("مخزن")); // as every box of the program
    QVERIFY(watcher.rightToLeft);
    QVERIFY(watcher.applicationModal);
    QCOMPARE(watcher.buttons, 0);
    // Up before the save had ended; the bar rose step by step through the save to its end.
    QVERIFY(watcher.values.first() < watcher.maximum);
    QVERIFY2(std::is_sorted(watcher.values.begin(), watcher.values.end()),
             qPrintable(QDebug::toString(watcher.values)));
    QCOMPARE(watcher.values.last(), watcher.maximum);
    // Counts the bar values strictly between empty and full; at least three show the bar moved
    // during the save, not only at its ends.
    const int between = int(std::count_if(watcher.values.begin(), watcher.values.end(),
                                          [&](int v) { return v > 0 && v < watcher.maximum; }));
    QVERIFY2(between >= 3, qPrintable(QDebug::toString(watcher.values)));
}

// Builds a QApplication, which the widgets and the exec call in lastWindowClose need.
QTEST_MAIN(SaveFlowTest)
#include "SaveFlowTest.moc"
