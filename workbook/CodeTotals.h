#pragma once

#include "spreadsheet/model/CellObserver.h"
#include "spreadsheet/model/Value.h"

#include <QHash>
#include <QString>
#include <unordered_map>
#include <vector>

namespace spreadsheet {
struct CellSlot;
class Worksheet;
class Workbook;
} // namespace spreadsheet

// Total incoming and outgoing per item code over the whole movements table, kept up to date as
// cells change, so that a selection does not scan a million rows. The figures equal the
// conditional sums of the code column bit for bit: each bucket adds its rows in row order, a
// code that matches rows of two buckets (35 and the text "035") is summed over the rows of both
// in row order, and any change that would not simply append (an edited or removed quantity, a
// re-coded row) rebuilds.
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
            m_rowsListed = false;
        }
    }
    void workbookClosing(spreadsheet::Workbook &book) override;

private:
    struct Entry
    {
        Totals numbers;       // cells holding the number
        Totals textsAsNumber; // text cells that read as the number
        Totals either;        // both, in row order: what the number itself matches
    };
    // The quantity cells of a movement row that count, null where none.
    struct Quantities
    {
        const spreadsheet::CellSlot *incoming = nullptr;
        const spreadsheet::CellSlot *outgoing = nullptr;
    };
    void rebuild();
    void addRow(int row, bool incoming, bool outgoing);
    Quantities quantities(int row, bool incoming, bool outgoing) const;
    static void add(Totals &t, const Quantities &q);
    // Buckets live in vectors and are reached by index: the look-up tables only map keys to
    // indices, so growing them never leaves a reference behind.
    int numberSlot(double n);
    int textSlot(const QString &folded);
    // The rows of every bucket, in row order, for a text code whose rows lie in two buckets.
    void listRows();
    void listRow(int row, int number, int text);
    Totals inRowOrder(const std::vector<int> &a, const std::vector<int> &b) const;

    spreadsheet::Worksheet *m_sheet;
    spreadsheet::Workbook *m_book;
    bool m_valid = false;
    int m_lastRow = 0;   // last row counted
    int m_appendRow = 0; // the row appended since the last rebuild
    std::vector<Entry> m_numbers;
    std::unordered_map<double, int> m_numberIndex;
    std::vector<Totals> m_texts;
    QHash<QString, int> m_textIndex; // by case-folded text
    // Made at the first text code whose rows lie in two buckets (the text "1001" and the
    // number 1001), then kept as rows append; dropped with a rebuild.
    bool m_rowsListed = false;
    std::vector<std::vector<int>> m_numberRows; // by m_numbers index: the number cells
    std::vector<std::vector<int>> m_textRows;   // by m_texts index
    Totals m_true, m_false;
};
