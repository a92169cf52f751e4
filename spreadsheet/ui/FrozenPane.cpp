#include "spreadsheet/ui/FrozenPane.h"
#include "spreadsheet/ui/RowHeaderSelection.h"

#include "spreadsheet/ui/CellDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QWheelEvent>

namespace spreadsheet {

FrozenPane::FrozenPane(QTableView *main, Qt::Edges edges)
    : QTableView(main), m_main(main), m_edges(edges)
{
    new RowHeaderSelection(this);
    // A delegate of its own: a delegate's signals go to every view it serves.
    setItemDelegate(new CellDelegate(this));
    setLayoutDirection(main->layoutDirection());
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(main->horizontalScrollMode());
    setVerticalScrollMode(main->verticalScrollMode());
    setAutoScroll(false);
    setWordWrap(main->wordWrap());
    setSelectionMode(main->selectionMode());
    setEditTriggers(main->editTriggers());
    for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        QHeaderView *mine = o == Qt::Horizontal ? horizontalHeader() : verticalHeader();
        const QHeaderView *theirs =
            o == Qt::Horizontal ? main->horizontalHeader() : main->verticalHeader();
        mine->setMinimumSectionSize(theirs->minimumSectionSize());
        mine->setDefaultSectionSize(theirs->defaultSectionSize());
        mine->setSectionResizeMode(theirs->sectionResizeMode(0));
    }
    // After the headers' sizes and modes: set on a header with sections, each goes through
    // every row of the sheet.
    setModel(main->model());
    setSelectionModel(main->selectionModel());
}

bool FrozenPane::editFor(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    return edit(index, trigger, event);
}

void FrozenPane::scrollTo(const QModelIndex &, ScrollHint) {}

void FrozenPane::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect r = viewport()->rect();
    if (m_edges.testFlag(Qt::BottomEdge))
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (m_edges.testFlag(Qt::LeftEdge))
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (m_edges.testFlag(Qt::RightEdge))
        painter.drawLine(r.topRight(), r.bottomRight());
}

void FrozenPane::wheelEvent(QWheelEvent *event)
{
    QApplication::sendEvent(m_main->viewport(), event);
}

void FrozenPane::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    if (!m_main->hasFocus())
        m_main->setFocus(Qt::MouseFocusReason);
}

void FrozenPane::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool hadFocus = editor && editor->hasFocus();
    QTableView::closeEditor(editor, hint);
    if (hadFocus)
        m_main->setFocus(Qt::OtherFocusReason);
}

} // namespace spreadsheet
