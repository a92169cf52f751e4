#include "FormSession.h"

#include "BookBuilder.h"
#include "forms/Form2.h"
#include "workbook/StockSession.h"

#include <QTest>

FormSession::FormSession(const SheetCells &items, const SheetCells &movements)
    : FormSession(BookBuilder::make({items, movements}))
{
}

FormSession::FormSession(std::unique_ptr<spreadsheet::Workbook> book)
    : m_app(std::make_unique<spreadsheet::Application>()),
      m_session(std::make_unique<StockSession>(m_app.get()))
{
    m_book = m_app->Workbooks().add(std::move(book));
    m_session->bindSheets();
    m_form = std::make_unique<Form2>(*m_session);
    m_form->Form_Load();
    m_form->show();
    m_form->activateWindow();
    if (!QTest::qWaitForWindowActive(m_form.get()))
        qWarning("the main window did not become active");
    m_book->addObserver(this);
}

FormSession::~FormSession()
{
    m_book->removeObserver(this);
    m_form.reset();
    m_session.reset();
}

spreadsheet::Worksheet *FormSession::items() const
{
    return m_book->Worksheets(1);
}

spreadsheet::Worksheet *FormSession::movements() const
{
    return m_book->Worksheets(2);
}

QString FormSession::text(spreadsheet::Worksheet *sheet, const QString &address) const
{
    return sheet->Range(address).Text();
}

void FormSession::cellChanged(spreadsheet::Worksheet &sheet, int row, int column,
                              const spreadsheet::Value &, const spreadsheet::Value &after)
{
    if (&sheet == items() && row == 2 && column == 11)
        selectionWrites.append(after);
}
