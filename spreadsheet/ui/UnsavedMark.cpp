/*
 * Keeps the window's modified flag equal to the followed workbook's unsaved state by observing it,
 * re-reading Saved() on each savedChanged, and dropping it when it closes.
 */
#include "spreadsheet/ui/UnsavedMark.h"

#include "spreadsheet/book/Workbook.h"

#include <QWidget>

namespace spreadsheet {

UnsavedMark::UnsavedMark(QWidget *window) : QObject(window), m_window(window) {}

UnsavedMark::~UnsavedMark()
{
    // the window is going too: nothing to show
    if (m_book)
        m_book->removeObserver(this);
}

void UnsavedMark::setWorkbook(Workbook *book)
{
    if (book != m_book) {
        if (m_book)
            m_book->removeObserver(this);
        m_book = book;
        if (m_book)
            m_book->addObserver(this);
    }
    // Runs even when the workbook is the same one, so a repeated call brings the mark back in
    // line.
    show();
}

void UnsavedMark::savedChanged(Workbook &)
{
    show();
}

void UnsavedMark::workbookClosing(Workbook &book)
{
    if (&book == m_book)
        setWorkbook(nullptr);
}

void UnsavedMark::show()
{
    if (m_window)
        m_window->setWindowModified(m_book && !m_book->Saved());
}

} // namespace spreadsheet
