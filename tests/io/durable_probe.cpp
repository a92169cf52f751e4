// Posts one change into a workbook with its recovery journal and saves it, marking the moments
// the program would tell the user of success: run with CallRecorder preloaded, it shows which
// calls come before each. Usage: durable_probe WORKBOOK PASSWORD MARK-FILE
// Writes "posted" and then "saved" into MARK-FILE, each once its step reported success.
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/recovery/RecoveryJournal.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

using namespace spreadsheet;

namespace {

// A line of its own in the mark file: the recorder sees it as a write there.
bool mark(const QString &path, const QByteArray &what)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) &&
           file.write(what + '\n') == what.size() + 1;
}

int fail(const char *step, const Status &status)
{
    std::fprintf(stderr, "%s: %s\n", step, qPrintable(status.error().detail));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString path = args[1], password = args[2], marks = args[3];
    auto book = Workbook::open(path, password);
    if (!book)
        return fail("open", book.status());
    auto journal = recovery::RecoveryJournal::attach(*book.value(), password);
    if (!journal)
        return fail("journal", journal.status());
    {
        const UserAction posting(book.value().get(), 2);
        book.value()->Worksheets(2)->setValue(2, 1, Value::text(QStringLiteral("2026-12-14")));
        book.value()->Worksheets(2)->setValue(2, 4, Value::number(5));
    }
    if (Status s = book.value()->commitJournal(); !s)
        return fail("commit", s);
    if (!mark(marks, "posted"))
        return 3;
    if (Status s = book.value()->Save(); !s)
        return fail("save", s);
    if (!mark(marks, "saved"))
        return 3;
    return 0;
}
