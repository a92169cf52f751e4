#pragma once

#include "spreadsheet/model/CellObserver.h"
#include "spreadsheet/model/Value.h"

#include <QHash>
#include <QString>
#include <unordered_map>
#include <vector>

namespace spreadsheet {
class Worksheet;
class Workbook;
} // namespace spreadsheet

// Total incoming and outgoing per item code over the whole movements table, kept up to date as
// cells change, so that a selection does not scan a million rows. The figures equal the
// conditional sums of the code column bit for bit: each bucket adds its rows in row order, a
// code that matches rows of two buckets (35 and the text "035") is summed by a scan, and any
// change that would not simply append (an edited or removed quantity, a re-coded row) rebuilds.
class CodeTotals : public spreadsheet::CellObserver
{
public:
    struct Totals
    {
        double incoming = 0;
        double outgoing = 0;
        int errors = 0; // error values among the quantities
        int cells = 0;  // quantities counted (numbers and errors)
    };

    explicit CodeTotals(spreadsheet::Worksheet *movements);
    ~CodeTotals() override;
    CodeTotals(const CodeTotals &) = delete;
    CodeTotals &operator=(const CodeTotals &) = delete;

    // Totals of the rows whose code matches `code` by the code-matching rule.
    Totals totalsFor(const spreadsheet::Value &code);

    void cellChanged(spreadsheet::Worksheet &sheet, int row, int column,
                     const spreadsheet::Value &before, const spreadsheet::Value &after) override;
    // a movement's quantity or code given by a formula counts as the formula now gives it
    void resultChanged(spreadsheet::Worksheet &sheet, int row, int column,
                       const spreadsheet::Value &before, const spreadsheet::Value &after) override
    {
        cellChanged(sheet, row, column, before, after);
    }
    // rows removed or inserted: counted afresh at the next look-up
    void rowsMoved(spreadsheet::Worksheet &sheet, int first, int delta) override
    {
        Q_UNUSED(first);
        Q_UNUSED(delta);
        if (&sheet == m_sheet) {
            m_valid = false;
            m_scanned.clear();
        }
    }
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
    // Buckets live in vectors and are reached by index: the look-up tables only map keys to
    // indices, so growing them never leaves a reference behind.
    int numberSlot(double n);
    int textSlot(const QString &folded);
    Totals scan(const spreadsheet::Value &code) const;

    spreadsheet::Worksheet *m_sheet;
    spreadsheet::Workbook *m_book;
    bool m_valid = false;
    int m_lastRow = 0;   // last row counted
    int m_appendRow = 0; // the row appended since the last rebuild
    std::vector<Entry> m_numbers;
    std::unordered_map<double, int> m_numberIndex;
    std::vector<Totals> m_texts;
    QHash<QString, int> m_textIndex;  // by case-folded text
    QHash<QString, Totals> m_scanned; // codes summed by a scan, until the next change
    Totals m_true, m_false;
};
