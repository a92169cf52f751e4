#pragma once

#include "spreadsheet/base/LargeAllocator.h"

#include <QByteArray>
#include <functional>
#include <vector>

namespace spreadsheet {

// The <f> elements of a worksheet's formula cells, column by column in row order. A file lists
// its cells row by row, so reading appends to each column; a filled column of a million
// formulas is then walked top to bottom with no hashing and no sort.
class FormulaCells
{
public:
    const QByteArray *find(int row, int column) const;
    bool contains(int row, int column) const { return find(row, column) != nullptr; }
    // Inserts the element of a cell, or replaces the one it had.
    void set(int row, int column, QByteArray xml);
    // Replaces the element of a cell that has one; false when it has none.
    bool replace(int row, int column, QByteArray xml);
    void remove(int row, int column);
    // Column by column, each from the top.
    void forEach(const std::function<void(int row, int column, const QByteArray &xml)> &f) const;
    // Rows `first` and below move by `delta`; a removal (delta < 0) drops rows first..first -
    // delta - 1.
    void shiftRows(int first, int delta);
    size_t size() const { return m_size; }

private:
    // A filled column's cells share one element: each row names its element by index.
    struct Column
    {
        std::vector<int, LargeAllocator<int>> rows;
        std::vector<quint32, LargeAllocator<quint32>> element;
        std::vector<QByteArray> elements;
        // the place of `row`, or of the first row below it
        size_t lowerBound(int row) const;
        quint32 elementFor(QByteArray xml);
    };

    std::vector<Column> m_columns; // index column - 1
    size_t m_size = 0;
};

} // namespace spreadsheet
