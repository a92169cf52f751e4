#pragma once

#include "spreadsheet/model/CellAddress.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QTableView;

namespace spreadsheet {

// The bar above the grid: the current cell's address, and its content as it is edited (a
// formula's text, otherwise what the cell shows). Enter in the content line stores it through
// the grid's model exactly as typing into the cell does, Escape brings the cell's content back.
// Enter in the address box goes to the cell or block typed there.
class FormulaBar : public QWidget
{
    Q_OBJECT
public:
    explicit FormulaBar(QWidget *parent = nullptr);

    // Follows the grid's current cell and writes to it; null follows none.
    void setView(QTableView *view);

    QLineEdit *addressBox() const { return m_address; }
    QLineEdit *contentLine() const { return m_content; }

signals:
    // A good address was typed into the address box.
    void goToRequested(spreadsheet::RangeRef block);
    // Enter or Escape: the user is done with the bar and goes back to the grid.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshContent();
    void followDirection();
    void commit();
    void goTo();

    QLineEdit *m_address;
    QLineEdit *m_content;
    QPointer<QTableView> m_view;
    QList<QMetaObject::Connection> m_followed;
};

} // namespace spreadsheet
