#pragma once

#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/Value.h"

#include <QString>

namespace spreadsheet {

class Worksheet;

// Directions of End, with the numbers the automation interface gives them.
enum XlDirection
{
    xlUp = -4162,
    xlDown = -4121,
    xlToLeft = -4159,
    xlToRight = -4161
};

// A block of cells of one worksheet. Reading a range reads its top-left cell; walking it visits
// its cells top to bottom (row by row, left to right).
class Range
{
public:
    Range(spreadsheet::Worksheet *sheet, RangeRef ref) : m_sheet(sheet), m_ref(ref) {}

    spreadsheet::Value Value() const;
    // The default conversion of Value() to text; throws on an error value.
    QString Text() const;
    // Stores the text as typed input (a plain number becomes a number).
    void setValue(const QString &typed) const;
    void setValue(double number) const;
    void setValue(const spreadsheet::Value &value) const;

    spreadsheet::Range End(XlDirection direction) const;
    int Row() const { return m_ref.first.row; }
    int Column() const { return m_ref.first.column; }
    qint64 Count() const;
    spreadsheet::Worksheet *Worksheet() const { return m_sheet; }
    RangeRef ref() const { return m_ref; }
    spreadsheet::Range cell(int rowOffset, int columnOffset) const;

    class iterator
    {
    public:
        iterator(const Range *range, CellRef at) : m_range(range), m_at(at) {}
        spreadsheet::Range operator*() const { return {m_range->m_sheet, {m_at, m_at}}; }
        iterator &operator++();
        bool operator==(const iterator &other) const { return m_at == other.m_at; }

    private:
        const Range *m_range;
        CellRef m_at;
    };
    iterator begin() const { return {this, m_ref.first}; }
    iterator end() const { return {this, {m_ref.last.row + 1, m_ref.first.column}}; }

private:
    spreadsheet::Worksheet *m_sheet;
    RangeRef m_ref;
};

} // namespace spreadsheet
