#pragma once

#include "spreadsheet/model/CellObserver.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace spreadsheet {

// A window's unsaved mark (the `[*]` of its title) kept to the one flag that says it,
// Workbook::Saved(): any change sets it and any save clears it, in every window that shows one,
// whichever window or command made the change or the save.
class UnsavedMark : public QObject, private CellObserver
{
    Q_OBJECT
public:
    explicit UnsavedMark(QWidget *window);
    ~UnsavedMark() override;

    // The workbook whose flag the mark follows; null for none (no mark).
    void setWorkbook(Workbook *book);
    Workbook *workbook() const { return m_book; }

private:
    void cellChanged(Worksheet &, int, int, const Value &, const Value &) override {}
    void savedChanged(Workbook &book) override;
    void workbookClosing(Workbook &book) override;
    void show();

    QPointer<QWidget> m_window;
    Workbook *m_book = nullptr;
};

} // namespace spreadsheet
