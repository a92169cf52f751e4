// The program under a script, for the runs that kill it: starts it on a folder as main() does,
// lists the movements that the start found (restored changes included), then posts the scripted
// movements and saves every few of them, reporting each success message the moment it is shown.
// Usage: recovery_driver FOLDER --run N [--post COUNT|-1] [--save-every K] [--hold-after H]
//                        [--kill-in-posting C] [--kill-in-refresh C]
//   --post -1 posts until the process is killed; otherwise the run ends with the exit button.
//   --hold-after H waits for a line on standard input after movement H.
//   --kill-in-posting C kills the process inside the last posting, once C of its cells are in
//   the recovery journal; --kill-in-refresh C presses the summary button after the postings and
//   kills the process once C of the refresh's cells are in the journal.
//   --rows C removes movement rows 3 and 4 in the spreadsheet window's history after the
//   postings and undoes it, telling the movements sheet's look after each; C > 0 kills the
//   process once C records of the two are in the journal (ends of actions count).
//   --kill-in-save S kills the process inside the workbook's first save, at its step S: written,
//   flushed, renamed or journal-reset.
#include "DriverProtocol.h"
#include "MovementLedger.h"
#include "ScriptedMovement.h"
#include "ShopDriver.h"
#include "ShopFolder.h"
#include "forms/Appearance.h"
#include "forms/Form2.h"
#include "spreadsheet/io/AtomicFile.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/ui/EditHistory.h"
#include "workbook/StockActions.h"
#include "workbook/StockSession.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const QString &kind, const QStringList &fields = {})
{
    const QByteArray bytes = DriverProtocol::line(kind, fields).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int option(const QCommandLineParser &parser, const char *name, int fallback)
{
    bool ok = false;
    const int value = parser.value(QLatin1String(name)).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Appearance::apply(app);

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("the program's folder"));
    for (const char *name : {"run", "post", "save-every", "hold-after", "kill-in-posting",
                             "kill-in-refresh", "kill-in-save", "rows"})
        parser.addOption({QLatin1String(name), QString(), QStringLiteral("N")});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return 2;
    const int run = option(parser, "run", 1);
    const int count = option(parser, "post", 0);
    const int saveEvery = option(parser, "save-every", 0);
    const int holdAfter = option(parser, "hold-after", 0);
    const int killInPosting = option(parser, "kill-in-posting", 0);
    const int killInRefresh = option(parser, "kill-in-refresh", 0);
    const QString killInSave = parser.value(QStringLiteral("kill-in-save"));
    const int rowsKill = option(parser, "rows", -1);

    // The fault-injection point: the process dies right after the chosen cell of an action of
    // the armed kind reaches the journal, before the action's end does.
    quint32 armedKind = 0;
    int killAfterCells = 0, cellsSoFar = 0;
    bool countRecords = false; // of the row removal and its undo
    int killAtRecord = 0, recordsSoFar = 0, actionsSoFar = 0;
    const StockSession *session = nullptr; // once the shop is made
    spreadsheet::recovery::RecoveryJournal::setRecordHookForTests([&](bool actionEnd) {
        if (countRecords) {
            actionsSoFar += int(actionEnd);
            if (++recordsSoFar == killAtRecord) {
                say(QStringLiteral("killing"),
                    {QString::number(recordsSoFar), QString::number(actionsSoFar)});
                ::raise(SIGKILL);
            }
            return;
        }
        const spreadsheet::Workbook *book = session ? session->book() : nullptr;
        if (killAfterCells == 0 || actionEnd || !book || !book->inAction() ||
            book->actionKind() != armedKind)
            return;
        if (++cellsSoFar == killAfterCells) {
            say(QStringLiteral("killing"), {QString::number(cellsSoFar)});
            ::raise(SIGKILL);
        }
    });

    // The same inside a save of the workbook (the backup copy's own save goes by).
    if (!killInSave.isEmpty()) {
        using spreadsheet::io::SaveStep;
        const QMap<QString, SaveStep> steps = {
            {QStringLiteral("written"), SaveStep::Written},
            {QStringLiteral("flushed"), SaveStep::Flushed},
            {QStringLiteral("renamed"), SaveStep::Renamed},
            {QStringLiteral("journal-reset"), SaveStep::JournalReset}};
        if (!steps.contains(killInSave))
            return 2;
        const SaveStep armed = steps.value(killInSave);
        const QString workbook =
            QFileInfo(ShopFolder::workbookPath(parser.positionalArguments().value(0)))
                .absoluteFilePath();
        spreadsheet::io::setSaveStepHookForTests(
            [armed, workbook, killInSave](SaveStep step, const QString &path) {
                if (step != armed || QFileInfo(path).absoluteFilePath() != workbook)
                    return;
                say(QStringLiteral("killing"), {killInSave});
                ::raise(SIGKILL);
            });
    }

    int current = 0; // the movement being posted, while its button is pressed
    ShopDriver shop(parser.positionalArguments().first());
    session = &shop.session();
    shop.onPrompt = [](const QString &text) { say(QStringLiteral("prompt"), {text}); };
    shop.onMessage = [&current](const QString &text) {
        if (current > 0 && text == QStringLiteral("تمت العملية بنجاح"))
            say(QStringLiteral("shown"), {QString::number(current)});
        else
            say(QStringLiteral("message"), {text});
    };
    if (!shop.start()) {
        say(QStringLiteral("failed"));
        return 3;
    }
    for (const MovementLedger::Row &row : MovementLedger::read(*shop.session().movementsSheet()))
        say(QStringLiteral("row"), row);
    // How many summary figures the item table holds (D to F, below the headings).
    int figures = 0;
    for (int column = 4; column <= 6; ++column)
        shop.session().itemsSheet()->forEachValue(
            column, 2, spreadsheet::kMaxRows, [&](int, const spreadsheet::Value &) { ++figures; });
    say(QStringLiteral("figures"), {QString::number(figures)});
    say(QStringLiteral("look"), {ShopFolder::look(*shop.session().book())});
    say(QStringLiteral("ready"));

    for (int i = 1; count < 0 || i <= count; ++i) {
        current = i;
        if (i == count && killInPosting > 0) {
            armedKind = StockActions::Posting;
            killAfterCells = killInPosting;
        }
        shop.post(ScriptedMovement::at(run, i));
        current = 0;
        if (saveEvery > 0 && i % saveEvery == 0) {
            say(QStringLiteral("saving"), {QString::number(i)});
            if (shop.save())
                say(QStringLiteral("saved"), {QString::number(i)});
        }
        if (i == holdAfter) {
            say(QStringLiteral("held"));
            std::string go;
            std::getline(std::cin, go);
        }
        QCoreApplication::processEvents();
    }
    if (rowsKill >= 0) {
        spreadsheet::EditHistory history;
        killAtRecord = rowsKill;
        countRecords = true;
        spreadsheet::Worksheet *moves = shop.session().movementsSheet();
        history.moveRows(moves, false, 3, 2, QStringLiteral("rows"));
        say(QStringLiteral("removed"), {ShopFolder::look(*shop.session().book())});
        history.stack()->undo();
        say(QStringLiteral("undone"), {ShopFolder::look(*shop.session().book())});
        if (rowsKill > 0) {
            say(QStringLiteral("killing"), {QString::number(recordsSoFar), QStringLiteral("2")});
            ::raise(SIGKILL);
        }
        say(QStringLiteral("records"), {QString::number(recordsSoFar)});
        countRecords = false;
    }
    if (killInRefresh > 0) {
        armedKind = StockActions::SummaryRefresh;
        killAfterCells = killInRefresh;
        shop.form().Command6->click();
    }
    // The exit button asks about unsaved changes, and the answer is to save them.
    if (!shop.exit())
        return 4;
    say(QStringLiteral("done"));
    return 0;
}
