#pragma once

#include "spreadsheet/CellObserver.h"
#include "spreadsheet/Value.h"

#include <QHash>
#include <QString>
#include <unordered_map>

namespace spreadsheet {
class Worksheet;
class Workbook;
} // namespace spreadsheet

// Total incoming and outgoing per item code over the whole movements table, kept up to date as
// cells change, so that a selection does not scan a million rows. The figures equal the
// conditional sums of the code column: rows are added in row order, and any change that would
// not simply append (an edited or removed quantity, a re-coded row) rebuilds the table.
class CodeTotals : public spreadsheet::CellObserver
{
public:
    struct Totals
    {
        double incoming = 0;
        double outgoing = 0;
        int errors = 0; // error values among the quantities
    };

    explicit CodeTotals(spreadsheet::Worksheet *movements);
    ~CodeTotals() override;
    CodeTotals(const CodeTotals &) = delete;
    CodeTotals &operator=(const CodeTotals &) = delete;

    // Totals of the rows whose code matches `code` by the code-matching rule.
    Totals totalsFor(const spreadsheet::Value &code);

    void cellChanged(spreadsheet::Worksheet &sheet, int row, int column,
                     const spreadsheet::Value &before, const spreadsheet::Value &after) override;
    void workbookClosing(spreadsheet::Workbook &book) override;

private:
    struct Entry
    {
        Totals numbers;       // cells holding the number
        Totals textsAsNumber; // text cells that read as the number
    };
    void rebuild();
    void addRow(int row, bool incoming, bool outgoing);
    void add(Totals &t, int row, bool incoming, bool outgoing) const;

    spreadsheet::Worksheet *m_sheet;
    spreadsheet::Workbook *m_book;
    bool m_valid = false;
    int m_lastRow = 0;   // last row counted
    int m_appendRow = 0; // the row appended since the last rebuild
    std::unordered_map<double, Entry> m_byNumber;
    QHash<QString, Totals> m_byFoldedText;
    Totals m_true, m_false;
};
