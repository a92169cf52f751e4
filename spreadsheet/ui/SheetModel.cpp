/*
 * Presents one worksheet to Qt views. Model indexes count from 0 and sheet cells from 1, so each
 * entry point adds or subtracts 1. `data` draws values from the worksheet and fonts, colours and
 * alignment from per-style roles that `makeStyleRoles` builds once. `setData` turns typed text
 * into a formula, a date or a value. As the workbook's cell observer, the model grows the grid and
 * reports changed cells. During a long action it gathers changes after the first few into one
 * block, which `actionEnded` reports. Row moves become row insertions and removals.
 */
#include "spreadsheet/ui/SheetModel.h"

#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/format/CellStyles.h"
#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/model/Worksheet.h"

#include <QBrush>
#include <QColor>
#include <QScopeGuard>
#include <algorithm>
#include <vector>

namespace spreadsheet {

namespace {

int rowsFor(int lastRow)
{
    // A last row of 2000 gives 2100 rows, and an empty sheet gives kMinRows (1000). The count
    // never exceeds kMaxRows.
    return std::clamp(lastRow + SheetModel::kSpareRows, SheetModel::kMinRows, kMaxRows);
}

int columnsFor(int lastColumn)
{
    return std::clamp(lastColumn + SheetModel::kSpareColumns, SheetModel::kMinColumns, kMaxColumns);
}

// An error value shows its code; everything else its default conversion.
QString displayText(const Value &v)
{
    return v.isError() ? v.asText() : v.toText();
}

bool readsRightToLeft(const QString &text, bool otherwise)
{
    // The first strongly directional character decides. Digits, spaces and punctuation pass on, so
    // "12 abc" reads left to right, and a text without letters takes `otherwise`.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return false;
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return otherwise;
}

QFont fontOf(const CellStyles::Font &f)
{
    QFont font;
    // An empty name or a size of 0 or less keeps QFont's default.
    if (!f.name.isEmpty())
        font.setFamily(f.name);
    if (f.size > 0)
        font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

QVariant brushOf(const CellStyles::Fill &fill)
{
    using Pattern = CellStyles::Fill::Pattern;
    Qt::BrushStyle style = Qt::NoBrush;
    switch (fill.pattern) {
    case Pattern::None:
        // An empty variant lets the view paint its own background.
        return {};
    case Pattern::Solid:
        style = Qt::SolidPattern;
        break;
    case Pattern::Dark:
        style = Qt::Dense2Pattern;
        break;
    case Pattern::Medium:
        style = Qt::Dense4Pattern;
        break;
    case Pattern::Light:
        style = Qt::Dense5Pattern;
        break;
    case Pattern::Gray125:
        style = Qt::Dense6Pattern;
        break;
    case Pattern::Gray0625:
        style = Qt::Dense7Pattern;
        break;
    }
    // A pattern in the automatic colour is drawn in black, as spreadsheets do.
    return QBrush(QColor::fromRgb(fill.foreground ? fill.foreground : 0xFF000000), style);
}

Qt::Alignment horizontalOf(CellStyles::Horizontal h)
{
    using H = CellStyles::Horizontal;
    switch (h) {
    case H::Left:
        // AlignAbsolute keeps left as left in a right-to-left grid.
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case H::Right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case H::Centre:
    case H::CentreContinuous:
        return Qt::AlignHCenter;
    case H::Justify:
    case H::Distributed:
        return Qt::AlignJustify;
    case H::General:
    // General and Fill return no horizontal alignment, so `alignment` chooses by the kind of
    // value.
    case H::Fill:
        break;
    }
    return {};
}

Qt::Alignment verticalOf(const CellStyles::Style &s)
{
    using V = CellStyles::Vertical;
    // A style without its own vertical alignment is centred. Centre, Justify and Distributed are
    // centred too.
    if (!s.alignedVertically)
        return Qt::AlignVCenter;
    switch (s.vertical) {
    case V::Top:
        return Qt::AlignTop;
    case V::Bottom:
        return Qt::AlignBottom;
    case V::Centre:
    case V::Justify:
    case V::Distributed:
        break;
    }
    return Qt::AlignVCenter;
}

} // namespace

SheetModel::SheetModel(Worksheet *sheet, QObject *parent)
    : QAbstractTableModel(parent), m_sheet(sheet), m_rows(rowsFor(sheet->lastRow())),
      m_columns(columnsFor(sheet->lastColumn()))
{
    // A sheet with no workbook uses an empty shared set of styles, so `m_styles` is never null.
    static const CellStyles none;
    m_styles = m_sheet->Parent() ? &m_sheet->Parent()->cellStyles() : &none;
    makeStyleRoles();
    if (Workbook *book = m_sheet->Parent())
        book->addObserver(this);
}

void SheetModel::makeStyleRoles()
{
    m_ownFont = m_styles->fromFile();
    // `m_roles` stays empty, and `data` then gives the plain roles.
    if (!m_ownFont)
        return; // every role as the view has it
    m_defaultFont = fontOf(m_styles->defaultFont());
    // Each role sits at the index of its style, so `data` looks one up directly by style number.
    m_roles.reserve(std::size_t(m_styles->count()));
    for (int i = 0; i < m_styles->count(); ++i) {
        const CellStyles::Font &font = m_styles->font(quint32(i));
        StyleRoles r;
        r.font = fontOf(font);
        if (font.colour)
            r.foreground = QBrush(QColor::fromRgb(font.colour));
        r.background = brushOf(m_styles->fill(quint32(i)));
        r.horizontal = horizontalOf(m_styles->style(quint32(i)).horizontal);
        r.vertical = verticalOf(m_styles->style(quint32(i)));
        m_roles.push_back(std::move(r));
    }
}

SheetModel::~SheetModel()
{
    if (Workbook *book = m_sheet->Parent())
        book->removeObserver(this);
}

int SheetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so any valid parent has 0 rows.
    return parent.isValid() ? 0 : m_rows;
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QString SheetModel::cellText(int row, int column) const
{
    return displayText(m_sheet->shownValue(row, column));
}

QString SheetModel::editText(int row, int column) const
{
    // a formula is edited as its text, and shows its value; a date as the user types one
    if (QString formula = m_sheet->formulaText(row, column); !formula.isEmpty())
        return formula;
    // The number format's entry text is used only with the workbook's own styles. An empty result
    // means the format is not a date or time, and the shown text is edited instead.
    if (const Value v = m_sheet->value(row, column); v.isNumber() && m_ownFont) {
        if (QString date = m_styles->numberFormats().entryText(v.asNumber(), styleAt(row, column));
            !date.isEmpty())
            return date;
    }
    return cellText(row, column);
}

quint32 SheetModel::styleAt(int row, int column) const
{
    const ColumnStore *store = m_sheet->column(column);
    if (const CellSlot *slot = store ? store->find(row) : nullptr)
        return slot->style;
    // A cell with no slot takes the style its row or column gives it.
    return m_sheet->look().emptyCellStyle(row, column);
}

QString SheetModel::shownText(const Value &value, quint32 style) const
{
    if (value.isNumber() && m_ownFont)
        return m_styles->numberFormats().displayText(value.asNumber(), style);
    return displayText(value);
}

QVariant SheetModel::alignment(const Value &v, const StyleRoles &roles) const
{
    // A style's own horizontal alignment beats the kind of value.
    if (roles.horizontal)
        return int(roles.horizontal | roles.vertical);
    switch (v.kind()) {
    case Value::Kind::Number:
        // Mirrored in a right-to-left sheet, as spreadsheet programs do.
        return int(Qt::AlignRight | roles.vertical);
    case Value::Kind::Boolean:
    case Value::Kind::Error:
        return int(Qt::AlignHCenter | roles.vertical);
    case Value::Kind::Text:
        // A text starts on the side its first letter reads from; one without letters follows
        // the sheet.
        return int(Qt::AlignAbsolute | roles.vertical |
                   (readsRightToLeft(v.asText(), m_sheet->rightToLeft()) ? Qt::AlignRight
                                                                         : Qt::AlignLeft));
    case Value::Kind::Empty:
        break;
    }
    return {};
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Index (0, 0) is cell A1.
    const int row = index.row() + 1, column = index.column() + 1;
    static const StyleRoles plain{{}, {}, {}, {}, Qt::AlignVCenter};
    auto rolesAt = [&]() -> const StyleRoles & {
        if (m_roles.empty())
            return plain;
        const quint32 style = styleAt(row, column);
        // A style number past the table falls back to style 0.
        return style < m_roles.size() ? m_roles[style] : m_roles.front();
    };
    switch (role) {
    case Qt::DisplayRole:
        return shownText(m_sheet->shownValue(row, column), styleAt(row, column));
    case Qt::EditRole:
        return editText(row, column);
    case Qt::FontRole:
        return rolesAt().font;
    case Qt::ForegroundRole: {
        // A number format's colour ([Red]) goes before the font's.
        const Value v = m_sheet->shownValue(row, column);
        // A colour of 0 means the format sets none, and the font's colour applies.
        if (v.isNumber() && m_ownFont) {
            if (const quint32 colour =
                    m_styles->numberFormats().colour(v.asNumber(), styleAt(row, column)))
                return QBrush(QColor::fromRgb(colour));
        }
        return rolesAt().foreground;
    }
    case Qt::BackgroundRole:
        return rolesAt().background;
    case Qt::TextAlignmentRole:
        return alignment(m_sheet->shownValue(row, column), rolesAt());
    case TextDirectionRole: {
        const Value v = m_sheet->shownValue(row, column);
        if (v.isNumber())
            return QVariant::fromValue(Qt::LeftToRight);
        if (v.isText())
            return QVariant::fromValue(readsRightToLeft(v.asText(), m_sheet->rightToLeft())
                                           ? Qt::RightToLeft
                                           : Qt::LeftToRight);
        return {};
    }
    default:
        return {};
    }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole)
        return orientation == Qt::Horizontal ? columnLetters(section + 1)
                                             : QString::number(section + 1);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool SheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row() + 1, column = index.column() + 1;
    const QString typed = value.toString();
    // Leaving a cell's editor without changing it neither rounds the number shown nor marks the
    // workbook changed.
    if (typed == editText(row, column))
        return true;
    // This is refused before `editStarting`, so no start and finish pair is sent for it.
    if (typed.size() > kMaxTextLength) {
        emit editRefused(Error{ErrorCode::TextTooLong, {}}.message());
        return false;
    }
    emit editStarting(row, column);
    // The guard sends `editFinished` on every return below, refusals included.
    const auto finished = qScopeGuard([&] { emit editFinished(row, column); });
    // Typed here, and only here, a leading `=` makes a formula; one that does not parse is
    // refused and the cell keeps what it held.
    if (typed.size() > 1 && typed.startsWith(u'=')) {
        if (Status s = m_sheet->setFormula(row, column, typed.mid(1)); !s) {
            emit editRefused(s.error().message());
            return false;
        }
        return true;
    }
    // A date or time cell takes a date or time back as typed; its style stays.
    const auto typedDate = m_ownFont
                               ? m_styles->numberFormats().entryValue(typed, styleAt(row, column))
                               : std::nullopt;
    // `setValue` reports a refused value by throwing, and the throw becomes `editRefused` instead
    // of escaping the editor's commit.
    try {
        m_sheet->setValue(row, column,
                          typedDate ? Value::number(*typedDate) : Value::fromTyped(typed));
    } catch (const RuntimeError &e) {
        emit editRefused(e.error().message());
        return false;
    }
    return true;
}

void SheetModel::clearCells(int top, int left, int bottom, int right)
{
    // Positions are all gathered before any write, so each column's walk sees the cells as they
    // were.
    std::vector<std::pair<int, int>> filled;
    for (int column = left; column <= right; ++column)
        m_sheet->forEachValue(column, top, bottom,
                              [&](int row, const Value &) { filled.emplace_back(row, column); });
    for (const auto &[row, column] : filled)
        m_sheet->setValue(row, column, Value());
}

void SheetModel::resultChanged(Worksheet &sheet, int row, int column, const Value &before,
                               const Value &after)
{
    cellChanged(sheet, row, column, before, after);
}

void SheetModel::rowsMoved(Worksheet &sheet, int first, int delta)
{
    // Changes to another sheet, or moves starting below the grid, move nothing shown.
    if (&sheet != m_sheet || first > m_rows)
        return;
    if (delta > 0) {
        // Inserting 3 at row 10 inserts grid rows 9 to 11, counted from 0.
        beginInsertRows({}, first - 1, first - 2 + delta);
        m_rows += delta;
        endInsertRows();
    } else {
        // The removal is clipped to the grid. With first 10, delta -3 and 11 grid rows, only rows
        // 10 and 11 go.
        const int last = std::min(m_rows, first - delta - 1);
        beginRemoveRows({}, first - 1, last - 1);
        m_rows -= last - first + 1;
        endRemoveRows();
    }
    // An insertion can push the grid past kMaxRows, so the tail rows are cut off.
    if (m_rows > kMaxRows) {
        beginRemoveRows({}, kMaxRows, m_rows - 1);
        m_rows = kMaxRows;
        endRemoveRows();
    }
    // After a removal this grows the grid back to the last used row plus the spare rows. An empty
    // sheet counts as row 1.
    reach(std::max(m_sheet->lastRow(), 1), 1);
}

void SheetModel::reach(int row, int column)
{
    // The grid only grows here and never shrinks.
    if (const int rows = std::max(m_rows, rowsFor(row)); rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    if (const int columns = std::max(m_columns, columnsFor(column)); columns > m_columns) {
        beginInsertColumns({}, m_columns, columns - 1);
        m_columns = columns;
        endInsertColumns();
    }
}

namespace {
// A posting or an edit is told cell by cell, as it happens.
constexpr int kCellsToldOneByOne = 64;
const QList<int> kChangedRoles = {Qt::DisplayRole, Qt::EditRole, Qt::TextAlignmentRole,
                                  Qt::ForegroundRole, SheetModel::TextDirectionRole};
} // namespace

void SheetModel::cellChanged(Worksheet &sheet, int row, int column, const Value &, const Value &)
{
    if (&sheet != m_sheet)
        return;
    reach(row, column);
    const Workbook *book = m_sheet->Parent();
    // Inside an action, the first kCellsToldOneByOne changes are still reported one by one. Each
    // later change only widens the held block.
    if (book && book->inAction() && ++m_actionChanges > kCellsToldOneByOne) {
        // A top of 0 means no block is held, since rows count from 1.
        if (m_heldTop == 0) {
            m_heldTop = m_heldBottom = row;
            m_heldLeft = m_heldRight = column;
        } else {
            m_heldTop = std::min(m_heldTop, row);
            m_heldBottom = std::max(m_heldBottom, row);
            m_heldLeft = std::min(m_heldLeft, column);
            m_heldRight = std::max(m_heldRight, column);
        }
        return;
    }
    const QModelIndex cell = index(row - 1, column - 1);
    emit dataChanged(cell, cell, kChangedRoles);
}

void SheetModel::actionEnded(Workbook &, quint32)
{
    // The count restarts at the end of every action, even one that held nothing.
    m_actionChanges = 0;
    if (m_heldTop == 0)
        return;
    // Rows removed since may have shortened the grid.
    const QModelIndex topLeft =
        index(std::min(m_heldTop, m_rows) - 1, std::min(m_heldLeft, m_columns) - 1);
    const QModelIndex bottomRight =
        index(std::min(m_heldBottom, m_rows) - 1, std::min(m_heldRight, m_columns) - 1);
    // Cleared so that the next action starts with no block.
    m_heldTop = m_heldLeft = m_heldBottom = m_heldRight = 0;
    emit dataChanged(topLeft, bottomRight, kChangedRoles);
}

} // namespace spreadsheet
