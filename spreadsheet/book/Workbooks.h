#pragma once

#include "spreadsheet/book/Workbook.h"

#include <memory>
#include <vector>

namespace spreadsheet {

class Application;

// The workbooks open in an Application.
class Workbooks
{
public:
    explicit Workbooks(spreadsheet::Application *app) : m_app(app) {}

    // Opens a workbook file and makes it the active one. updateLinks is accepted for the
    // automation interface; a workbook here has no links to update. Throws RuntimeError.
    Workbook *Open(const QString &fileName, short updateLinks, const QString &password);
    // Takes a workbook built in memory (tests, a new file).
    Workbook *add(std::unique_ptr<Workbook> book);
    int Count() const { return int(m_books.size()); }
    Workbook *Item(int index) const; // 1-based
    void closeAll() { m_books.clear(); }

private:
    spreadsheet::Application *m_app;
    std::vector<std::unique_ptr<Workbook>> m_books;
};

} // namespace spreadsheet
