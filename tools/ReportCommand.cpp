/*
 * Runs the report command. It opens the workbook with the given password, locates its items and
 * movements sheets, and builds an item card, a stock report or a movement journal into a
 * ReportTable. It then writes that table as CSV, PDF or both. Each failure writes one line to the
 * error stream and returns 1; success returns 0.
 */
#include "tools/ReportCommand.h"

#include "tools/ToolCommand.h"

#include "reports/ReportPrinter.h"
#include "reports/ReportTable.h"
#include "spreadsheet/book/Workbook.h"
#include "workbook/StockError.h"
#include "workbook/StockReports.h"
#include "workbook/StockTables.h"

ReportCommand::ReportCommand(QString password, QTextStream &out, QTextStream &err)
    : m_password(std::move(password)), m_out(out), m_err(err)
{
}

int ReportCommand::fail(const QString &message)
{
    m_err << ToolCommand::plain(message) << Qt::endl;
    return 1;
}

bool ReportCommand::readDate(const QString &text, MovementDate::Order order, QDate &into)
{
    // An empty option leaves `into` unchanged and counts as read, so an absent --from or --to
    // keeps its invalid date, meaning open.
    if (text.isEmpty())
        return true;
    const auto date = MovementDate::fromText(text, order);
    if (date)
        into = *date;
    return date.has_value();
}

int ReportCommand::run(const Options &o)
{
    // The destination is checked before the workbook is opened, so a missing --csv and --pdf costs
    // no read.
    if (o.csv.isEmpty() && o.pdf.isEmpty())
        return fail(QStringLiteral("أين يُكتب التقرير؟ حدده بالخيار --csv أو --pdf"));
    auto opened = spreadsheet::Workbook::open(o.file, m_password);
    if (!opened)
        return fail(opened.error().message());
    spreadsheet::Workbook &book = *opened.value();
    StockTables::Sheets sheets;
    // locate reports sheets it cannot find as a RuntimeError; that is turned into the usual
    // one-line failure.
    try {
        sheets = StockTables::locate(book);
    } catch (const spreadsheet::RuntimeError &e) {
        return fail(e.error().message());
    }
    const StockReports reports(*sheets.items, *sheets.movements, o.order);
    ReportTable table;
    if (o.kind == u"card") {
        if (o.code.isEmpty())
            return fail(QStringLiteral("كارت أي صنف؟ حدده بالخيار --code"));
        const StockReports::ItemCard card =
            reports.itemCard(spreadsheet::Value::fromTyped(o.code), o.from, o.to);
        // An itemRow of 0 means no item has this code; the command fails before any file is
        // written.
        if (card.itemRow == 0)
            return fail(stockError(StockError::NotAnItem).message() + QStringLiteral(": ") +
                        o.code);
        table = ReportTable::itemCard(card, reports.headerTexts(), o.form);
    } else if (o.kind == u"stock") {
        // An invalid --as-of date means today, taken from the system clock at run time.
        table = ReportTable::stock(reports.stock(o.asOf.isValid() ? o.asOf : QDate::currentDate()),
                                   reports.headerTexts(), o.form);
    } else if (o.kind == u"journal") {
        table = ReportTable::journal(reports.journal(o.from, o.to), reports.headerTexts(), o.form);
    } else {
        return fail(QStringLiteral("نوع تقرير غير معروف: %1\ncard | stock | journal").arg(o.kind));
    }
    // Both outputs may be asked for. The CSV is written first, so a PDF failure still leaves the
    // CSV on disk.
    if (!o.csv.isEmpty()) {
        if (auto s = table.writeCsv(o.csv); !s)
            return fail(s.error().message());
    }
    if (!o.pdf.isEmpty()) {
        if (auto s = ReportPrinter(table).writePdf(o.pdf); !s)
            return fail(s.error().message());
    }
    return 0;
}
