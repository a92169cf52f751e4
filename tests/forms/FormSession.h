#pragma once

#include "CellEntry.h"
#include "spreadsheet/book/Application.h"
#include "spreadsheet/model/CellObserver.h"
#include "spreadsheet/book/Workbook.h"

#include "tests/support/MessageRecorder.h"

#include <QStringList>
#include <memory>

class Form2;
class StockSession;

// The main window over a stock workbook held in memory, loaded as at start-up and shown. It
// records the texts of the message boxes shown and every value written to the selection cell.
class FormSession : public spreadsheet::CellObserver
{
public:
    FormSession(const SheetCells &items, const SheetCells &movements);
    // Over a workbook read from a file: its first sheet the items, its second the movements.
    explicit FormSession(std::unique_ptr<spreadsheet::Workbook> book);
    ~FormSession() override;

    Form2 &form() { return *m_form; }
    spreadsheet::Worksheet *items() const;
    spreadsheet::Worksheet *movements() const;
    spreadsheet::Workbook *book() const { return m_book; }
    spreadsheet::Application *app() const { return m_app.get(); }
    StockSession &session() { return *m_session; }
    // The default text of a cell.
    QString text(spreadsheet::Worksheet *sheet, const QString &address) const;

    MessageRecorder boxes; // from before the window loads until after it goes
    QList<spreadsheet::Value> selectionWrites;

    void cellChanged(spreadsheet::Worksheet &sheet, int row, int column,
                     const spreadsheet::Value &before, const spreadsheet::Value &after) override;

private:
    std::unique_ptr<spreadsheet::Application> m_app;
    std::unique_ptr<StockSession> m_session;
    spreadsheet::Workbook *m_book = nullptr;
    std::unique_ptr<Form2> m_form;
};
