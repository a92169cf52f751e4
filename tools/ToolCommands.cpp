#include "tools/ToolCommands.h"

#include "spreadsheet/Workbook.h"
#include "workbook/StarterWorkbook.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString readSecretLine(const char *prompt)
{
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::fputs(prompt, stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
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
    m_err << message << Qt::endl;
    return 1;
}

int ToolCommands::newWorkbook(const QString &path, bool force)
{
    if (QFileInfo::exists(path) && !force)
        return fail(QStringLiteral("%1: already exists (use --force to replace it)").arg(path));
    auto book = StarterWorkbook::create();
    if (spreadsheet::Status s = book->saveAs(path, m_password); !s)
        return fail(s.error().message());
    m_out << QStringLiteral("created %1").arg(path) << Qt::endl;
    return 0;
}

int ToolCommands::exportCsv(const QString &path, int sheet)
{
    auto book = spreadsheet::Workbook::open(path, m_password);
    if (!book)
        return fail(book.error().message());
    if (sheet < 1 || sheet > book.value()->worksheetCount())
        return fail(spreadsheet::Error{spreadsheet::ErrorCode::SheetMissing, {}}.message());
    const spreadsheet::Worksheet *ws = book.value()->Worksheets(sheet);
    const int rows = ws->lastRow(), columns = ws->lastColumn();
    for (int r = 1; r <= rows; ++r) {
        QStringList fields;
        for (int c = 1; c <= columns; ++c) {
            const spreadsheet::Value v = ws->value(r, c);
            fields << csvField(v.isError() ? v.asText() : v.toText());
        }
        m_out << fields.join(u',') << '\n';
    }
    m_out.flush();
    return 0;
}

int ToolCommands::check(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    auto book = spreadsheet::Workbook::open(path, m_password);
    if (!book)
        return fail(book.error().message());
    const qint64 openMs = timer.elapsed();
    spreadsheet::Workbook &wb = *book.value();
    m_out << QStringLiteral("%1: %2 worksheet(s), %3, opened in %4 ms")
                 .arg(path)
                 .arg(wb.worksheetCount())
                 .arg(wb.encrypted() ? QStringLiteral("encrypted") : QStringLiteral("plain"))
                 .arg(openMs)
          << Qt::endl;
    for (int i = 1; i <= wb.worksheetCount(); ++i) {
        const spreadsheet::Worksheet *ws = wb.Worksheets(i);
        m_out << QStringLiteral("  %1. %2: %3 rows, %4 columns%5")
                     .arg(i)
                     .arg(ws->Name())
                     .arg(ws->lastRow())
                     .arg(ws->lastColumn())
                     .arg(ws->rightToLeft() ? QStringLiteral(", right to left") : QString())
              << Qt::endl;
    }
    if (wb.worksheetCount() < 2)
        return fail(spreadsheet::Error{spreadsheet::ErrorCode::TooFewSheets, {}}.message());
    return 0;
}

int ToolCommands::changePassword(const QString &path)
{
    auto book = spreadsheet::Workbook::open(path, m_password);
    if (!book)
        return fail(book.error().message());
    const QString first = readSecretLine("New password: ");
    if (first.isEmpty())
        return fail(QStringLiteral("The new password is empty; nothing changed."));
    if (isatty(STDIN_FILENO) && readSecretLine("Repeat it: ") != first)
        return fail(QStringLiteral("The two passwords differ; nothing changed."));
    if (spreadsheet::Status s = book.value()->saveAs(path, first); !s)
        return fail(s.error().message());
    m_out << QStringLiteral("password changed; update MAKHZAN_PASSWORD or makhzan.ini") << Qt::endl;
    return 0;
}
