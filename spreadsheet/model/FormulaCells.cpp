/*
 * Stores each formula cell's XML per column as a sorted vector of rows. A parallel vector holds,
 * for each row, an index into the column's pool of elements. Every change finds its place with
 * lowerBound, which is fast for appends. set reuses an element only when it equals the pool's last
 * one. Elements that no row names stay in the pool until elementFor compacts it.
 */
#include "spreadsheet/model/FormulaCells.h"

#include <algorithm>

namespace spreadsheet {

size_t FormulaCells::Column::lowerBound(int row) const
{
    // reading appends and looking up the last row is most common
    if (rows.empty() || rows.back() < row)
        return rows.size();
    // A binary search, valid because inserts and shiftRows both keep rows sorted.
    return size_t(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
}

// The element of the row before is most often the same bytes (and the same copy): no new one.
quint32 FormulaCells::Column::elementFor(QByteArray xml)
{
    if (!elements.empty() && elements.back() == xml)
        return quint32(elements.size() - 1);
    // elements no row names any more (edits, rows removed) go once they outnumber the rows
    if (elements.size() > 2 * rows.size() + 64) {
        // Compaction rebuilds the pool from the elements some row still names, numbered in order
        // of first use, and rewrites each row's index. With 10 rows, more than 84 elements trigger
        // it.
        std::vector<quint32> renamed(elements.size(), quint32(-1));
        std::vector<QByteArray> kept;
        for (quint32 &e : element) {
            if (renamed[e] == quint32(-1)) {
                renamed[e] = quint32(kept.size());
                kept.push_back(std::move(elements[e]));
            }
            e = renamed[e];
        }
        elements = std::move(kept);
    }
    elements.push_back(std::move(xml));
    return quint32(elements.size() - 1);
}

const QByteArray *FormulaCells::find(int row, int column) const
{
    if (column < 1 || size_t(column) > m_columns.size())
        return nullptr;
    const Column &c = m_columns[size_t(column) - 1];
    const size_t at = c.lowerBound(row);
    return at < c.rows.size() && c.rows[at] == row ? &c.elements[c.element[at]] : nullptr;
}

void FormulaCells::set(int row, int column, QByteArray xml)
{
    if (column < 1)
        return;
    if (size_t(column) > m_columns.size())
        m_columns.resize(size_t(column));
    Column &c = m_columns[size_t(column) - 1];
    const size_t at = c.lowerBound(row);
    // at is found before elementFor runs; compaction changes indexes only, never rows, so at stays
    // valid.
    const quint32 element = c.elementFor(std::move(xml));
    // An existing row keeps its place and only points at the new element, so m_size counts new
    // rows only.
    if (at < c.rows.size() && c.rows[at] == row) {
        c.element[at] = element;
        return;
    }
    c.rows.insert(c.rows.begin() + std::ptrdiff_t(at), row);
    c.element.insert(c.element.begin() + std::ptrdiff_t(at), element);
    ++m_size;
}

bool FormulaCells::replace(int row, int column, QByteArray xml)
{
    if (!contains(row, column))
        return false;
    set(row, column, std::move(xml));
    return true;
}

void FormulaCells::remove(int row, int column)
{
    if (column < 1 || size_t(column) > m_columns.size())
        return;
    Column &c = m_columns[size_t(column) - 1];
    const size_t at = c.lowerBound(row);
    // The row's element stays in the pool until a later compaction.
    if (at < c.rows.size() && c.rows[at] == row) {
        c.rows.erase(c.rows.begin() + std::ptrdiff_t(at));
        c.element.erase(c.element.begin() + std::ptrdiff_t(at));
        --m_size;
    }
}

void FormulaCells::forEach(
    const std::function<void(int row, int column, const QByteArray &xml)> &f) const
{
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const Column &column = m_columns[c];
        for (size_t i = 0; i < column.rows.size(); ++i)
            f(column.rows[i], int(c) + 1, column.elements[column.element[i]]);
    }
}

void FormulaCells::shiftRows(int first, int delta)
{
    for (Column &c : m_columns) {
        const size_t from = c.lowerBound(first);
        // A removal first erases rows first..first - delta - 1. With first 4 and delta -2, rows 4
        // and 5 go and row 6 becomes 4. Every remaining row from first on moves by the same delta,
        // so each column stays sorted.
        if (delta < 0) {
            const size_t to = c.lowerBound(first - delta);
            c.rows.erase(c.rows.begin() + std::ptrdiff_t(from),
                         c.rows.begin() + std::ptrdiff_t(to));
            c.element.erase(c.element.begin() + std::ptrdiff_t(from),
                            c.element.begin() + std::ptrdiff_t(to));
            m_size -= to - from;
        }
        for (size_t i = from; i < c.rows.size(); ++i)
            c.rows[i] += delta;
    }
}

} // namespace spreadsheet
