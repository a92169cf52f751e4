#include "spreadsheet/ui/SheetView.h"

#include "spreadsheet/format/SheetLook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/CellDelegate.h"
#include "spreadsheet/ui/CellJump.h"
#include "spreadsheet/ui/FrozenPane.h"
#include "spreadsheet/ui/RowHeaderSelection.h"
#include "spreadsheet/ui/SheetModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <optional>

namespace spreadsheet {

namespace {

// A sheet the program made itself has no widths of its own; its columns are this wide.
constexpr int kPlainColumnWidth = 90;

// A header that is painting finds where each section it resizes or hides lies, which costs the
// whole header every time; with its updates off it only notes the size.
class QuietHeaders
{
public:
    QuietHeaders(const std::vector<QTableView *> &views, Qt::Orientation orientation)
    {
        for (QTableView *view : views) {
            QHeaderView *header =
                orientation == Qt::Vertical ? view->verticalHeader() : view->horizontalHeader();
            if (header->updatesEnabled()) {
                header->setUpdatesEnabled(false);
                m_headers.push_back(header);
            }
        }
    }
    ~QuietHeaders()
    {
        for (QHeaderView *header : m_headers)
            header->setUpdatesEnabled(true);
    }
    QuietHeaders(const QuietHeaders &) = delete;
    QuietHeaders &operator=(const QuietHeaders &) = delete;

private:
    std::vector<QHeaderView *> m_headers;
};

} // namespace

SheetView::SheetView(SheetModel *model, QWidget *parent) : QTableView(parent), m_model(model)
{
    const Worksheet *sheet = model->sheet();
    const SheetLook &look = sheet->look();
    setLayoutDirection(sheet->rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);

    const QFont cellFont = model->hasOwnFont() ? model->defaultFont() : font();
    const QFontMetrics metrics(cellFont, this);
    for (char digit = '0'; digit <= '9'; ++digit)
        m_digitWidth = std::max(m_digitWidth, metrics.horizontalAdvance(QLatin1Char(digit)));

    // Fixed row heights: the view never measures rows, so a sheet of a million rows scrolls as
    // fast as an empty one. Only the rows the file sizes get a size of their own.
    QHeaderView *rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(look.defaultRowHeight() > 0 ? rowPixels(look.defaultRowHeight())
                                                            : metrics.height() + 8);
    QHeaderView *columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setMinimumSectionSize(1);
    int columnWidth = kPlainColumnWidth;
    if (look.defaultColumnWidth() > 0)
        columnWidth = SheetLook::columnPixels(look.defaultColumnWidth(), m_digitWidth);
    else if (look.fromFile())
        columnWidth = SheetLook::baseColumnPixels(look.baseColumnWidth(), m_digitWidth);
    columns->setDefaultSectionSize(columnWidth);
    // The headers' sizes and modes are set before they have sections: set afterwards, each
    // would go through every row of the sheet.
    setModel(model);
    setItemDelegate(new CellDelegate(this));
    new RowHeaderSelection(this);

    m_frozenRows = std::min(look.frozenRows(), model->rowCount() - 1);
    m_frozenColumns = std::min(look.frozenColumns(), model->columnCount() - 1);
    // Pixel by pixel under the panes, so that the first row after them is never half hidden.
    if (m_frozenRows > 0)
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (m_frozenColumns > 0)
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Changing the mode scrolls to the cell at the viewport's top left corner, which in a
    // right-to-left view not yet laid out is not the first one.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    addPanes();

    m_following = true;
    applyColumns(0, model->columnCount() - 1);
    applyRows(0, model->rowCount() - 1);
    applyMerges();
    m_following = false;

    // The grid grows as cells fill; the new rows and columns take their look too. The views'
    // headers heard of them first, having been connected to the model before.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                m_following = true;
                applyRows(first, last);
                applyMerges();
                m_following = false;
            });
    connect(model, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                m_following = true;
                applyColumns(first, last);
                applyMerges();
                m_following = false;
            });
    for (QTableView *view : views()) {
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int section, int, int size) { followSize(Qt::Horizontal, section, size); });
        connect(view->verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int section, int, int size) { followSize(Qt::Vertical, section, size); });
    }
}

int SheetView::rowPixels(double points) const
{
    return qRound(points * logicalDpiY() / 72.0);
}

QTableView *SheetView::frozenRowsPane() const
{
    return m_rowsPane;
}

QTableView *SheetView::frozenColumnsPane() const
{
    return m_columnsPane;
}

QTableView *SheetView::frozenCornerPane() const
{
    return m_cornerPane;
}

std::vector<QTableView *> SheetView::views() const
{
    std::vector<QTableView *> all{const_cast<SheetView *>(this)};
    for (FrozenPane *pane : {m_rowsPane, m_columnsPane, m_cornerPane}) {
        if (pane)
            all.push_back(pane);
    }
    return all;
}

void SheetView::applyColumns(int first, int last)
{
    const std::vector<QTableView *> all = views();
    const QuietHeaders quiet(all, Qt::Horizontal);
    const int standard = horizontalHeader()->defaultSectionSize();
    for (const SheetLook::Columns &c : m_model->sheet()->look().columns()) {
        const int from = std::max(first, c.first - 1), to = std::min(last, c.last - 1);
        if (from > to)
            continue;
        const int pixels = c.width >= 0 ? SheetLook::columnPixels(c.width, m_digitWidth) : -1;
        const bool hidden = c.hidden || pixels == 0;
        if (!hidden && (pixels < 0 || pixels == standard))
            continue;
        for (QTableView *view : all) {
            for (int i = from; i <= to; ++i) {
                if (hidden)
                    view->setColumnHidden(i, true);
                else
                    view->setColumnWidth(i, pixels);
            }
        }
    }
}

void SheetView::applyRows(int first, int last)
{
    const std::vector<QTableView *> all = views();
    const QuietHeaders quiet(all, Qt::Vertical);
    const int standard = verticalHeader()->defaultSectionSize();
    const std::vector<SheetLook::Row> &rows = m_model->sheet()->look().rows();
    auto it = std::lower_bound(rows.begin(), rows.end(), first + 1,
                               [](const SheetLook::Row &r, int row) { return r.row < row; });
    for (; it != rows.end() && it->row <= last + 1; ++it) {
        const int pixels = it->height >= 0 ? rowPixels(it->height) : -1;
        const bool hidden = it->hidden || pixels == 0;
        if (!hidden && (pixels < 0 || pixels == standard))
            continue;
        for (QTableView *view : all) {
            if (hidden)
                view->setRowHidden(it->row - 1, true);
            else
                view->setRowHeight(it->row - 1, pixels);
        }
    }
}

void SheetView::applyMerges()
{
    const int rows = m_model->rowCount(), columns = m_model->columnCount();
    for (const RangeRef &merge : m_model->sheet()->look().merges()) {
        const int top = merge.first.row - 1, left = merge.first.column - 1;
        if (top >= rows || left >= columns)
            continue;
        const int height = std::min(merge.last.row, rows) - top;
        const int width = std::min(merge.last.column, columns) - left;
        for (QTableView *view : views()) {
            if (view->rowSpan(top, left) != height || view->columnSpan(top, left) != width)
                view->setSpan(top, left, height, width);
        }
    }
}

void SheetView::addPanes()
{
    // A header a pane does without is kept, zero wide: a hidden header is not laid out, and a
    // right-to-left view places its cells by its header's width.
    const Qt::Edges side = isRightToLeft() ? Qt::LeftEdge : Qt::RightEdge;
    auto pane = [this](bool rowHeaders, bool columnHeaders, Qt::Edges edges) {
        auto *p = new FrozenPane(this, edges);
        if (!rowHeaders)
            p->verticalHeader()->setFixedWidth(0);
        if (!columnHeaders)
            p->horizontalHeader()->setFixedHeight(0);
        return p;
    };
    if (m_frozenRows > 0) {
        m_rowsPane = pane(true, false, Qt::BottomEdge);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_rowsPane->horizontalScrollBar(),
                &QScrollBar::setValue);
    }
    if (m_frozenColumns > 0) {
        m_columnsPane = pane(false, true, side);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_columnsPane->verticalScrollBar(),
                &QScrollBar::setValue);
    }
    if (m_rowsPane && m_columnsPane)
        m_cornerPane = pane(false, false, side | Qt::BottomEdge);
}

int SheetView::frozenHeight() const
{
    int height = 0;
    for (int row = 0; row < m_frozenRows; ++row)
        height += rowHeight(row);
    return height;
}

int SheetView::frozenWidth() const
{
    int width = 0;
    for (int column = 0; column < m_frozenColumns; ++column)
        width += columnWidth(column);
    return width;
}

void SheetView::placePanes()
{
    if (!m_rowsPane && !m_columnsPane)
        return;
    // The geometries of the viewport and the headers are already mirrored in a right-to-left
    // sheet; the panes' are not, so the frozen columns' side is worked out here.
    const QRect port = viewport()->geometry();
    const QRect rowHeads = verticalHeader()->geometry();
    const QRect columnHeads = horizontalHeader()->geometry();
    const int height = std::min(frozenHeight(), port.height());
    const int width = std::min(frozenWidth(), port.width());
    const int x = isRightToLeft() ? port.right() - width + 1 : port.left();
    if (m_rowsPane) {
        const int left = std::min(rowHeads.left(), port.left());
        const int right = std::max(rowHeads.right(), port.right());
        m_rowsPane->verticalHeader()->setFixedWidth(rowHeads.width());
        m_rowsPane->setGeometry(left, port.top(), right - left + 1, height);
        m_rowsPane->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    }
    if (m_columnsPane) {
        m_columnsPane->horizontalHeader()->setFixedHeight(columnHeads.height());
        m_columnsPane->setGeometry(x, columnHeads.top(), width,
                                   port.bottom() - columnHeads.top() + 1);
        m_columnsPane->verticalScrollBar()->setValue(verticalScrollBar()->value());
    }
    if (m_cornerPane)
        m_cornerPane->setGeometry(x, port.top(), width, height);
}

void SheetView::updateGeometries()
{
    QTableView::updateGeometries();
    placePanes();
}

void SheetView::followSize(Qt::Orientation orientation, int section, int size)
{
    if (m_following)
        return;
    m_following = true;
    for (QTableView *view : views()) {
        if (orientation == Qt::Horizontal && view->columnWidth(section) != size)
            view->setColumnWidth(section, size);
        else if (orientation == Qt::Vertical && view->rowHeight(section) != size)
            view->setRowHeight(section, size);
    }
    m_following = false;
    placePanes();
}

FrozenPane *SheetView::paneFor(const QModelIndex &index) const
{
    const bool row = index.row() < m_frozenRows, column = index.column() < m_frozenColumns;
    if (row && column)
        return m_cornerPane;
    if (row)
        return m_rowsPane;
    if (column)
        return m_columnsPane;
    return nullptr;
}

QModelIndex SheetView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (!(modifiers & Qt::ControlModifier) || !current.isValid())
        return QTableView::moveCursor(action, modifiers);
    const Worksheet &sheet = *m_model->sheet();
    const CellRef from{current.row() + 1, current.column() + 1};
    const CellRef limit{m_model->rowCount(), m_model->columnCount()};
    // Left and Right as the sheet is shown: mirrored in a right-to-left one.
    const bool mirrored = isRightToLeft();
    std::optional<CellRef> to;
    switch (action) {
    case MoveUp:
        to = CellJump::edge(sheet, from, CellJump::Direction::Up, limit);
        break;
    case MoveDown:
        to = CellJump::edge(sheet, from, CellJump::Direction::Down, limit);
        break;
    case MoveLeft:
    case MoveRight:
        to = CellJump::edge(sheet, from,
                            (action == MoveRight) != mirrored ? CellJump::Direction::Right
                                                              : CellJump::Direction::Left,
                            limit);
        break;
    case MoveHome:
        // the first cell that scrolls, past the frozen panes
        to = CellRef{std::min(m_frozenRows, limit.row - 1) + 1,
                     std::min(m_frozenColumns, limit.column - 1) + 1};
        break;
    case MoveEnd:
        to = CellJump::lastUsed(sheet);
        m_model->reach(to->row, to->column);
        break;
    default:
        return QTableView::moveCursor(action, modifiers);
    }
    return m_model->index(to->row - 1, to->column - 1);
}

QItemSelectionModel::SelectionFlags SheetView::selectionCommand(const QModelIndex &index,
                                                                const QEvent *event) const
{
    // Qt moves the current cell alone with Ctrl; a spreadsheet selects where the keys went.
    if (event && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (key->modifiers() & Qt::ControlModifier)
                return key->modifiers() & Qt::ShiftModifier ? QItemSelectionModel::SelectCurrent
                                                            : QItemSelectionModel::ClearAndSelect;
            break;
        default:
            break;
        }
    }
    return QTableView::selectionCommand(index, event);
}

bool SheetView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A frozen cell is edited in its pane, where it is in sight.
    if (FrozenPane *pane = index.isValid() ? paneFor(index) : nullptr)
        return pane->editFor(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

void SheetView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int across = horizontalScrollBar()->value(), down = verticalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (m_frozenRows > 0) {
        // A frozen row is always in sight; any other must not end up under the frozen ones.
        if (index.row() < m_frozenRows) {
            verticalScrollBar()->setValue(down);
        } else if (const int under = frozenHeight() - visualRect(index).top(); under > 0) {
            verticalScrollBar()->setValue(verticalScrollBar()->value() - under);
        }
    }
    if (m_frozenColumns > 0) {
        const QRect cell = visualRect(index);
        const int under = isRightToLeft() ? cell.right() + 1 - (viewport()->width() - frozenWidth())
                                          : frozenWidth() - cell.left();
        if (index.column() < m_frozenColumns)
            horizontalScrollBar()->setValue(across);
        else if (under > 0)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - under);
    }
}

} // namespace spreadsheet
