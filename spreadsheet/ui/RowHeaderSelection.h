#pragma once

#include <QObject>

class QTableView;

namespace spreadsheet {

// Selects whole rows from a grid's row headers: a click selects the row, Shift extends from the
// row clicked before, Ctrl adds, and dragging over the headers selects the rows passed. The
// table view's own handling finds no current column in a right-to-left grid (it looks one pixel
// past the viewport's edge) and selects nothing there.
class RowHeaderSelection : public QObject
{
    Q_OBJECT
public:
    explicit RowHeaderSelection(QTableView *view);

private:
    void pressed(int row);
    void entered(int row);
    void select(int from, int to, bool add);

    QTableView *m_view;
    int m_anchor = 0;
    bool m_adding = false;
};

} // namespace spreadsheet
