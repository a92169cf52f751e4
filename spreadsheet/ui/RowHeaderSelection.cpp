/*
 * Takes the row header's press and drag signals away from the table view and selects whole rows
 * itself. `pressed` fixes the anchor row and whether Ctrl adds, and `entered` reuses both while
 * the left button stays down, so a drag extends the block begun by the click. `select` spans the
 * rows across every column and moves the current index to the first column in sight.
 */
#include "spreadsheet/ui/RowHeaderSelection.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

namespace spreadsheet {

RowHeaderSelection::RowHeaderSelection(QTableView *view) : QObject(view), m_view(view)
{
    QHeaderView *header = view->verticalHeader();
    // A null slot drops every connection from this signal to the view, so the view's own row
    // selection no longer runs alongside this one.
    disconnect(header, SIGNAL(sectionPressed(int)), view, nullptr);
    disconnect(header, SIGNAL(sectionEntered(int)), view, nullptr);
    connect(header, &QHeaderView::sectionPressed, this, &RowHeaderSelection::pressed);
    connect(header, &QHeaderView::sectionEntered, this, &RowHeaderSelection::entered);
}

void RowHeaderSelection::pressed(int row)
{
    const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
    // Without Shift, or with no current cell to extend from, the clicked row becomes the anchor.
    // With anchor 3, a Shift-click on 7 selects rows 3 to 7.
    if (!(keys & Qt::ShiftModifier) || !m_view->currentIndex().isValid())
        m_anchor = row;
    m_adding = keys & Qt::ControlModifier;
    select(m_anchor, row, m_adding);
}

void RowHeaderSelection::entered(int row)
{
    if (QApplication::mouseButtons() & Qt::LeftButton)
        select(m_anchor, row, m_adding);
}

void RowHeaderSelection::select(int from, int to, bool add)
{
    QAbstractItemModel *model = m_view->model();
    // With no columns, `columns - 1` would be -1 and the block would be empty.
    if (!model || model->columnCount() == 0)
        return;
    const int columns = model->columnCount();
    // the first column in sight stays current, as in spreadsheet programs
    const QHeaderView *header = m_view->horizontalHeader();
    int column =
        header->logicalIndexAt(m_view->isRightToLeft() ? header->viewport()->width() - 1 : 0);
    // `logicalIndexAt` gives -1 where no section lies.
    if (column < 0)
        column = 0;
    const QModelIndex current = model->index(to, column);
    // Dragging upward from anchor 7 to row 3 still gives rows 3 to 7.
    const QItemSelection rows(model->index(std::min(from, to), 0),
                              model->index(std::max(from, to), columns - 1));
    QItemSelectionModel *selection = m_view->selectionModel();
    // NoUpdate moves the current cell without touching the selection, so the block selected next
    // is the only change.
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selection->select(rows,
                      add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
}

} // namespace spreadsheet
