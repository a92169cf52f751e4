/*
 * The tool's file commands. They create a workbook through the session, export a worksheet as CSV,
 * check a file and time the program's work on it, change the password, list backups and restore
 * one. Each command returns 0 on success, or 1 after fail writes one line to the error stream.
 * Normal output goes through say, and both streams strip directional isolates.
 */
#include "tools/ToolCommands.h"

#include "tools/ToolCommand.h"

#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/format/NumberFormats.h"
#include "workbook/ItemFigures.h"
#include "workbook/StockError.h"
#include "workbook/StockSession.h"
#include "workbook/StockTables.h"
#include "workbook/SummaryRefresh.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString csvField(const QString &text)
{
    // Quoted only when the text holds a comma, a double quote, LF or CR; an empty text stays
    // unquoted.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Quotes are doubled inside the quoting, so a"b,c becomes "a""b,c".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString readSecretLine(const char *prompt)
{
    // The prompt and the echo change happen only on a terminal. Piped input is read silently as
    // one line.
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::fputs(prompt, stderr);
        // The current settings are saved so the echo can be turned back on once the line has been
        // read.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    // getline drops the newline. At end of input the line stays empty, which the caller treats as
    // no password.
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The user's Enter was not echoed, so a newline is written to end the prompt line.
        std::fputs("\n", stderr);
    }
    return QString::fromStdString(line);
}

} // namespace

ToolCommands::ToolCommands(QString password, QTextStream &out, QTextStream &err)
    : m_password(std::move(password)), m_out(out), m_err(err)
{
}

int ToolCommands::fail(const QString &message)
{
    m_err << ToolCommand::plain(message) << Qt::endl;
    return 1;
}

void ToolCommands::say(const QString &line)
{
    m_out << ToolCommand::plain(line) << Qt::endl;
}

int ToolCommands::newWorkbook(const QString &path, bool force)
{
    // An existing file is left untouched unless --force was given.
    if (QFileInfo::exists(path) && !force)
        return fail(QStringLiteral("الملف موجود بالفعل، ولم يتغير شيء (يستبدله الخيار --force): %1")
                        .arg(path));
    // A copy of the program may have the file open, or be saving it: the session writes only
    // while holding the same one-writer lock.
    if (spreadsheet::Status s = StockSession::create(path, m_password); !s)
        return fail(s.error().message());
    say(QStringLiteral("أنشئ مصنف مخزون جديد: %1").arg(path));
    return 0;
}

int ToolCommands::exportCsv(const QString &path, int sheet)
{
    auto book = spreadsheet::Workbook::open(path, m_password);
    if (!book)
        return fail(book.error().message());
    // Sheet numbers start at 1; 0 or a number past the last sheet fails with SheetMissing.
    if (sheet < 1 || sheet > book.value()->worksheetCount())
        return fail(spreadsheet::Error{spreadsheet::ErrorCode::SheetMissing, {}}.message());
    const spreadsheet::Worksheet *ws = book.value()->Worksheets(sheet);
    // Numbers as their cells show them: a date as a date, not as its serial number.
    const auto formats = spreadsheet::NumberFormats::read(book.value()->package());
    const int rows = ws->lastRow(), columns = ws->lastColumn();
    for (int r = 1; r <= rows; ++r) {
        QStringList fields;
        for (int c = 1; c <= columns; ++c) {
            // Numbers go through the cell's number format; errors use asText, and every other
            // value its text.
            const spreadsheet::Value v = ws->shownValue(r, c);
            if (v.isNumber())
                fields << csvField(formats.text(v.asNumber(), ws->style(r, c)));
            else
                fields << csvField(v.isError() ? v.asText() : v.toText());
        }
        // Every row has one field per column up to the last, so empty trailing cells still give
        // commas. Lines end with LF only.
        m_out << fields.join(u',') << '\n';
    }
    m_out.flush();
    return 0;
}

int ToolCommands::check(const QString &path, bool measure)
{
    // The timer starts before the open, so openMs covers reading, any decryption and building the
    // workbook.
    QElapsedTimer timer;
    timer.start();
    auto book = spreadsheet::Workbook::open(path, m_password);
    if (!book)
        return fail(book.error().message());
    const qint64 openMs = timer.elapsed();
    spreadsheet::Workbook &wb = *book.value();
    say(QStringLiteral("المصنف: %1").arg(path));
    say(QStringLiteral("أوراق العمل: %1، %2، فُتح في %3 مللي ثانية")
            .arg(wb.worksheetCount())
            .arg(wb.encrypted() ? QStringLiteral("مشفر") : QStringLiteral("غير مشفر"))
            .arg(openMs));
    for (int i = 1; i <= wb.worksheetCount(); ++i) {
        const spreadsheet::Worksheet *ws = wb.Worksheets(i);
        say(QStringLiteral("  %1. %2 — الصفوف: %3، الأعمدة: %4%5")
                .arg(i)
                .arg(ws->Name())
                .arg(ws->lastRow())
                .arg(ws->lastColumn())
                .arg(ws->rightToLeft() ? QStringLiteral("، من اليمين إلى اليسار") : QString()));
    }
    // The sheet list is printed before this check, so even a failing file shows what it holds.
    if (wb.worksheetCount() < 2)
        return fail(stockError(StockError::TooFewSheets).message());
    // Which worksheets hold the two tables, and how they were found.
    const StockTables::Sheets tables = StockTables::locate(wb);
    say(QStringLiteral("  ورقة الأصناف: %1، ورقة الحركات: %2 (%3)")
            .arg(tables.items->Name(), tables.movements->Name(),
                 tables.byMarks ? QStringLiteral("عُرفتا بعلامتيهما")
                                : QStringLiteral("بترتيبهما: لا علامات")));
    // measure takes ownership of the opened workbook.
    return measure ? this->measure(std::move(book).value(), openMs) : 0;
}

int ToolCommands::measure(std::unique_ptr<spreadsheet::Workbook> book, qint64 openMs)
{
    // The path is read before the book is moved into the session.
    const QString path = book->FullName();
    spreadsheet::Application app;
    StockSession session(&app);
    QElapsedTimer timer;
    timer.start();
    double selectionUs = 0, postingUs = 0, refreshMs = 0;
    qint64 totalsMs = 0, saveMs = 0, saveCpuMs = 0;
    try {
        session.adopt(std::move(book));
        spreadsheet::Worksheet *items = session.itemsSheet();
        spreadsheet::Worksheet *movements = session.movementsSheet();
        // The first code as its cell holds it: the cell's text is General's, which reads back
        // as another number for a long one (1234567890123456 as 1.23456789012346E+15).
        const spreadsheet::Value code = items->Cells(2, u"b").Value();
        // The first figure builds the running totals by code.
        items->Range(u"k2").setValue(code);
        (void)ItemFigures::currentBalance(session);
        // totalsMs covers adopting the book and the first figure, which builds the running totals.
        totalsMs = timer.elapsed();

        // A selection is a few microseconds: time a run of them and give one.
        constexpr int Selections = 1000;
        timer.restart();
        for (int i = 0; i < Selections; ++i) {
            items->Range(u"k2").setValue(code);
            (void)ItemFigures::currentBalance(session);
            (void)ItemFigures::itemName(session);
        }
        // Nanoseconds over the run divided down to microseconds per selection; 2,500,000 ns over
        // 1000 selections gives 2.5 us.
        selectionUs = double(timer.nsecsElapsed()) / 1000.0 / Selections;

        timer.restart();
        // Fills columns a to f of the next free movement row with fixed texts, the first code and
        // the text of that item's c cell. It then selects the code again, so postingUs covers the
        // entry and the balance that follows it.
        const int row = StockTables::nextFreeMovementRow(*movements);
        movements->Cells(row, u"a").setValue(QStringLiteral("2026-12-13"));
        movements->Cells(row, u"b").setValue(code);
        movements->Cells(row, u"c").setValue(items->Cells(2, u"c").Text());
        movements->Cells(row, u"d").setValue(QStringLiteral("5"));
        movements->Cells(row, u"e").setValue(QString());
        movements->Cells(row, u"f").setValue(QStringLiteral("10"));
        items->Range(u"k2").setValue(code);
        (void)ItemFigures::currentBalance(session);
        postingUs = double(timer.nsecsElapsed()) / 1000.0;

        timer.restart();
        SummaryRefresh::run(session);
        // Nanoseconds to milliseconds, printed with two decimals.
        refreshMs = double(timer.nsecsElapsed()) / 1e6;
    } catch (const spreadsheet::RuntimeError &e) {
        return fail(e.error().message());
    }

    // The save goes through the whole path (write, encrypt, write beside, read back, rename)
    // into a copy in the same folder, so that the disk is the file's own; the copy is removed.
    QTemporaryFile copy(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".measure-XXXXXX")));
    if (!copy.open())
        return fail(copy.errorString());
    // The file is closed once its name has been reserved, so the save writes to that name itself.
    copy.close();
    // on a busy machine the CPU time of every thread says more than the clock
    const auto cpuMs = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
    };
    const qint64 cpuBefore = cpuMs();
    timer.restart();
    spreadsheet::Status saved = app.ActiveWorkbook()->saveAs(copy.fileName(), m_password);
    saveMs = timer.elapsed();
    // The CPU time of the save alone: the difference between readings taken before and after it.
    saveCpuMs = cpuMs() - cpuBefore;
    if (!saved)
        return fail(saved.error().message());

    rusage usage{};
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 prints megabytes.
    getrusage(RUSAGE_SELF, &usage);
    // The figures are written straight to the stream, one labelled line each, without going
    // through say.
    m_out << QStringLiteral("open %1 ms\n"
                            "running totals %2 ms\n"
                            "selection %3 us\n"
                            "posting %4 us\n"
                            "summary refresh %5 ms\n"
                            "save %6 ms\n"
                            "save cpu %7 ms\n"
                            "peak memory %8 MB")
                 .arg(openMs)
                 .arg(totalsMs)
                 .arg(selectionUs, 0, 'f', 1)
                 .arg(postingUs, 0, 'f', 1)
                 .arg(refreshMs, 0, 'f', 2)
                 .arg(saveMs)
                 .arg(saveCpuMs)
                 .arg(usage.ru_maxrss / 1024)
          << Qt::endl;
    return 0;
}

int ToolCommands::changePassword(const QString &path)
{
    // Asked only once the file has opened with the current password.
    QString refusal;
    // Returns the new password, or nullopt after recording why in refusal. The second prompt is
    // asked only on a terminal, so piped input supplies one line.
    const auto ask = [&]() -> std::optional<QString> {
        const QString first = readSecretLine("كلمة المرور الجديدة: ");
        if (first.isEmpty())
            refusal = QStringLiteral("كلمة المرور الجديدة فارغة، ولم يتغير شيء.");
        else if (isatty(STDIN_FILENO) && readSecretLine("أعد كتابتها: ") != first)
            refusal = QStringLiteral("الكلمتان مختلفتان، ولم يتغير شيء.");
        else
            return first;
        return std::nullopt;
    };
    const auto changed = StockSession::changePassword(path, m_password, ask);
    // An error from the session, such as a wrong current password, is reported before any question
    // is asked.
    if (!changed)
        return fail(changed.error().message());
    // A false value is reported with the reason that ask recorded.
    if (!changed.value())
        return fail(refusal);
    // The stored password settings still hold the old password; these two lines name where to
    // change it.
    say(QStringLiteral("تغيرت كلمة المرور؛ غيّر إعدادها كذلك (المتغير أو الملف):"));
    say(QStringLiteral("MAKHZAN_PASSWORD, makhzan.ini"));
    return 0;
}

int ToolCommands::listBackups(const QString &path)
{
    const QList<StockSession::KeptBackup> entries = StockSession::backups(path);
    // No backups is not a failure: the folder searched is named and the command returns 0.
    if (entries.isEmpty()) {
        say(QStringLiteral("لا نسخ احتياطية في: %1").arg(StockSession::backupFolder(path)));
        return 0;
    }
    for (const StockSession::KeptBackup &entry : entries) {
        QString sheets;
        // Each backup is opened with the current password. One that does not open shows its error
        // in place of the row counts, and the listing goes on.
        auto book = spreadsheet::Workbook::open(entry.path, m_password);
        if (!book) {
            sheets = book.error().message();
        } else {
            QStringList counts;
            for (int i = 1; i <= book.value()->worksheetCount(); ++i) {
                const spreadsheet::Worksheet *ws = book.value()->Worksheets(i);
                counts << QStringLiteral("%1: %2").arg(ws->Name()).arg(ws->lastRow());
            }
            sheets = QStringLiteral("الصفوف — ") + counts.join(QStringLiteral("، "));
        }
        // One line per backup: time kept, size in bytes, row counts per sheet, then its file name.
        say(QStringLiteral("%1  %2 بايت  %3  %4")
                .arg(entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                .arg(entry.size)
                .arg(sheets, QFileInfo(entry.path).fileName()));
    }
    return 0;
}

int ToolCommands::restore(const QString &path, const QString &backup)
{
    const auto restored = StockSession::restore(path, backup, m_password);
    if (!restored)
        return fail(restored.error().message());
    say(QStringLiteral("استعيد المصنف: %1").arg(path));
    say(QStringLiteral("من النسخة: %1").arg(backup));
    // The value is the path where the replaced file was kept, or empty when nothing was kept.
    if (!restored.value().isEmpty())
        say(QStringLiteral("وحُفظ الملف كما كان في: %1").arg(restored.value()));
    return 0;
}
