/*
 * Owns the workbooks of an Application in the order they were added; Open and add append to the
 * list, and Item reads it back by 1-based position.
 */
#include "spreadsheet/book/Workbooks.h"

namespace spreadsheet {

Workbook *Workbooks::Open(const QString &fileName, short updateLinks, const QString &password)
{
    Q_UNUSED(updateLinks);
    auto book = Workbook::open(fileName, password, m_app);
    if (!book)
        throw RuntimeError(book.error());
    return add(std::move(book).value());
}

Workbook *Workbooks::add(std::unique_ptr<Workbook> book)
{
    book->setApplication(m_app);
    m_books.push_back(std::move(book));
    return m_books.back().get();
}

Workbook *Workbooks::Item(int index) const
{
    // Valid indices run from 1 to Count(); Item(3) returns m_books[2].
    if (index < 1 || index > int(m_books.size()))
        throw RuntimeError(ErrorCode::SheetMissing, QString::number(index));
    return m_books[index - 1].get();
}

} // namespace spreadsheet
