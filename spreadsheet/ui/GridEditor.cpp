#include "spreadsheet/ui/GridEditor.h"

#include "spreadsheet/base/Error.h"
#include "spreadsheet/base/ProducerName.h"
#include "spreadsheet/model/CellFinder.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/ui/CellClipboard.h"
#include "spreadsheet/ui/EditHistory.h"
#include "spreadsheet/ui/FindBar.h"
#include "spreadsheet/ui/FormulaBar.h"
#include "spreadsheet/ui/Messages.h"
#include "spreadsheet/ui/SheetModel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QUuid>
#include <algorithm>

namespace spreadsheet {

namespace {

// Marks the clipboard as holding a block copied in this window, and which copy.
QString copyFormat()
{
    return QStringLiteral("application/x-%1-cells").arg(producerName().toLower());
}

RangeRef blockOf(const QItemSelectionRange &range)
{
    return {{range.top() + 1, range.left() + 1}, {range.bottom() + 1, range.right() + 1}};
}

} // namespace

GridEditor::GridEditor(QWidget *window, FormulaBar *formulaBar, FindBar *findBar)
    : QObject(window), m_window(window), m_formulaBar(formulaBar), m_findBar(findBar),
      m_history(new EditHistory(this))
{
    connect(m_formulaBar, &FormulaBar::goToRequested, this, &GridEditor::show);
    connect(m_formulaBar, &FormulaBar::finished, this, [this] {
        if (m_view)
            m_view->setFocus();
    });
    connect(m_findBar, &FindBar::findNext, this, &GridEditor::findNext);
    connect(m_findBar, &FindBar::closed, this, [this] {
        if (m_view)
            m_view->setFocus();
    });
}

GridEditor::~GridEditor() = default;

void GridEditor::addActions(QMenu *menu)
{
    QAction *undo = m_history->stack()->createUndoAction(menu, QStringLiteral("تراجع"));
    undo->setShortcuts(QKeySequence::Undo);
    QAction *redo = m_history->stack()->createRedoAction(menu, QStringLiteral("إعادة"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    menu->addAction(undo);
    menu->addAction(redo);
    menu->addSeparator();
    const auto add = [&](const QString &text, QKeySequence::StandardKey key, auto slot) {
        QAction *action = menu->addAction(text);
        action->setShortcuts(key);
        connect(action, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("قص"), QKeySequence::Cut, &GridEditor::cut);
    add(QStringLiteral("نسخ"), QKeySequence::Copy, &GridEditor::copy);
    add(QStringLiteral("لصق"), QKeySequence::Paste, &GridEditor::paste);
    menu->addSeparator();
    const auto addKeys = [&](const QString &text, const QList<QKeySequence> &keys, auto slot) {
        QAction *action = menu->addAction(text);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, slot);
    };
    // The keys of spreadsheet programs: Ctrl and plus inserts, Ctrl and minus removes, from the
    // main keyboard or the keypad. No two of one action's keys may match the same key press, or
    // Qt calls the press ambiguous and does nothing: Ctrl+Shift+= on the main keyboard comes as
    // Ctrl++ and as Ctrl+Shift+=, so only the first is listed; the keypad's plus with Shift comes
    // as Ctrl+Shift++ alone.
    addKeys(QStringLiteral("إدراج صفوف"),
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)},
            &GridEditor::insertRows);
    addKeys(QStringLiteral("حذف صفوف"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
            &GridEditor::removeRows);
    menu->addSeparator();
    add(QStringLiteral("بحث"), QKeySequence::Find, [this] { m_findBar->open(); });
    add(QStringLiteral("بحث عن التالي"), QKeySequence::FindNext, [this] {
        if (m_findBar->text().isEmpty())
            m_findBar->open();
        else
            findNext(m_findBar->text());
    });
}

void GridEditor::setView(QTableView *view)
{
    m_view = view;
    m_formulaBar->setView(view);
}

void GridEditor::watch(SheetModel *model)
{
    connect(model, &SheetModel::editStarting, this, [this, model](int row, int column) {
        m_history->begin(model->sheet(), {{row, column}},
                         QStringLiteral("كتابة في ") + cellAddress({row, column}));
    });
    connect(model, &SheetModel::editFinished, m_history, &EditHistory::end);
}

void GridEditor::forget()
{
    m_history->clear();
    m_copied.reset();
}

SheetModel *GridEditor::model() const
{
    return m_view ? qobject_cast<SheetModel *>(m_view->model()) : nullptr;
}

void GridEditor::commitEdit()
{
    if (m_commitEdit)
        m_commitEdit();
}

std::optional<RangeRef> GridEditor::selectedBlock() const
{
    if (!m_view)
        return std::nullopt;
    const QModelIndex current = m_view->currentIndex();
    const QItemSelection selection = m_view->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        if (range.contains(current))
            return blockOf(range);
    }
    if (current.isValid())
        return RangeRef{{current.row() + 1, current.column() + 1},
                        {current.row() + 1, current.column() + 1}};
    if (!selection.isEmpty())
        return blockOf(selection.first());
    return std::nullopt;
}

std::optional<RangeRef> GridEditor::copyBlock() const
{
    const SheetModel *model = this->model();
    auto block = selectedBlock();
    if (!model || !block)
        return std::nullopt;
    // A whole column copies as far down as the sheet is filled.
    const Worksheet *sheet = model->sheet();
    block->last.row = std::min(block->last.row, std::max(block->first.row, sheet->lastRow()));
    block->last.column =
        std::min(block->last.column, std::max(block->first.column, sheet->lastColumn()));
    return block;
}

void GridEditor::copy()
{
    commitEdit();
    const auto block = copyBlock();
    if (!block)
        return;
    const SheetModel *model = this->model();
    const Worksheet *sheet = model->sheet();
    Copied copied;
    copied.token = QUuid::createUuid().toByteArray();
    CellClipboard::Block texts;
    for (int row = block->first.row; row <= block->last.row; ++row) {
        QStringList line;
        auto &cells = copied.cells.emplace_back();
        for (int column = block->first.column; column <= block->last.column; ++column) {
            line << model->index(row - 1, column - 1).data(Qt::DisplayRole).toString();
            cells.emplace_back(sheet->value(row, column), sheet->formulaText(row, column));
        }
        texts << line;
    }
    std::unique_ptr<QMimeData> mime = CellClipboard::encode(texts, sheet->rightToLeft());
    mime->setData(copyFormat(), copied.token);
    QGuiApplication::clipboard()->setMimeData(mime.release());
    m_copied = std::move(copied);
}

void GridEditor::cut()
{
    commitEdit();
    const auto block = copyBlock();
    if (!block)
        return;
    copy();
    clearBlocks(model(), {*block}, QStringLiteral("قص"));
}

void GridEditor::paste()
{
    commitEdit();
    SheetModel *model = this->model();
    const auto target = selectedBlock();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!model || !target || !mime)
        return;
    Worksheet *sheet = model->sheet();
    struct Write
    {
        CellRef cell;
        Value value;
        QString formula; // with its `=`
    };
    std::vector<Write> writes;
    const CellRef at = target->first;
    const auto inSheet = [&](int r, int c) {
        return at.row + r <= kMaxRows && at.column + c <= kMaxColumns;
    };
    if (m_copied && mime->data(copyFormat()) == m_copied->token) {
        for (size_t r = 0; r < m_copied->cells.size(); ++r) {
            for (size_t c = 0; c < m_copied->cells[r].size(); ++c) {
                if (inSheet(int(r), int(c)))
                    writes.push_back({{at.row + int(r), at.column + int(c)},
                                      m_copied->cells[r][c].first,
                                      m_copied->cells[r][c].second});
            }
        }
    } else {
        const CellClipboard::Block block = CellClipboard::decode(mime);
        for (qsizetype r = 0; r < block.size(); ++r) {
            for (qsizetype c = 0; c < block[r].size(); ++c) {
                const QString &typed = block[r][c];
                if (typed.size() > kMaxTextLength) {
                    Messages::tell(m_window, QMessageBox::Critical,
                                   Error{ErrorCode::TextTooLong, {}}.message());
                    return;
                }
                if (inSheet(int(r), int(c)))
                    writes.push_back(
                        {{at.row + int(r), at.column + int(c)}, Value::fromTyped(typed), {}});
            }
        }
    }
    if (writes.empty())
        return;
    std::vector<CellRef> cells;
    cells.reserve(writes.size());
    RangeRef pasted{at, at};
    for (const Write &w : writes) {
        cells.push_back(w.cell);
        pasted.last.row = std::max(pasted.last.row, w.cell.row);
        pasted.last.column = std::max(pasted.last.column, w.cell.column);
    }
    m_history->record(sheet, std::move(cells), QStringLiteral("لصق"), [&] {
        for (const Write &w : writes) {
            // a formula that no longer parses here pastes as the value it showed
            if (!w.formula.isEmpty() &&
                sheet->setFormula(w.cell.row, w.cell.column, w.formula.mid(1)))
                continue;
            sheet->setValue(w.cell.row, w.cell.column, w.value);
        }
    });
    show(pasted);
}

void GridEditor::clear(QTableView *view)
{
    auto *model = view ? qobject_cast<SheetModel *>(view->model()) : nullptr;
    if (!model)
        return;
    std::vector<RangeRef> blocks;
    for (const QItemSelectionRange &range : view->selectionModel()->selection())
        blocks.push_back(blockOf(range));
    clearBlocks(model, blocks, QStringLiteral("حذف"));
}

void GridEditor::clearBlocks(SheetModel *model, const std::vector<RangeRef> &blocks,
                             const QString &text)
{
    Worksheet *sheet = model->sheet();
    std::vector<CellRef> cells;
    for (const RangeRef &block : blocks) {
        for (int column = block.first.column; column <= block.last.column; ++column)
            sheet->forEachValue(column, block.first.row, block.last.row,
                                [&](int row, const Value &) {
                                    cells.push_back({row, column});
                                });
    }
    if (cells.empty())
        return;
    // blocks of one selection may overlap
    const auto order = [](CellRef a, CellRef b) {
        return std::pair(a.column, a.row) < std::pair(b.column, b.row);
    };
    std::sort(cells.begin(), cells.end(), order);
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    m_history->record(sheet, std::move(cells), text, [&] {
        for (const RangeRef &block : blocks)
            model->clearCells(block.first.row, block.first.column, block.last.row,
                              block.last.column);
    });
}

void GridEditor::insertRows()
{
    if (!moveRows(true, QStringLiteral("إدراج صفوف")))
        Messages::tell(m_window, QMessageBox::Warning, errorText(ErrorCode::SheetFull));
}

void GridEditor::removeRows()
{
    (void)moveRows(false, QStringLiteral("حذف صفوف"));
}

bool GridEditor::moveRows(bool insert, const QString &text)
{
    commitEdit();
    const SheetModel *model = this->model();
    const auto block = selectedBlock();
    if (!model || !block)
        return true;
    return m_history->moveRows(model->sheet(), insert, block->first.row,
                               block->last.row - block->first.row + 1, text);
}

bool GridEditor::findNext(const QString &text)
{
    const SheetModel *model = this->model();
    if (!model || text.isEmpty())
        return false;
    const QModelIndex current = m_view->currentIndex();
    // with no current cell, A1 is the first one looked at
    const CellRef from =
        current.isValid() ? CellRef{current.row() + 1, current.column() + 1} : CellRef{1, 0};
    const auto found = CellFinder(*model->sheet(), text).next(from);
    if (!found) {
        Messages::tell(m_window, QMessageBox::Information,
                       QStringLiteral("لم يتم العثور على «%1»").arg(text));
        return false;
    }
    show({*found, *found});
    return true;
}

void GridEditor::show(RangeRef block)
{
    SheetModel *model = this->model();
    if (!model)
        return;
    model->reach(block.last.row, block.last.column);
    const QModelIndex first = model->index(block.first.row - 1, block.first.column - 1);
    const QModelIndex last = model->index(block.last.row - 1, block.last.column - 1);
    QItemSelectionModel *selection = m_view->selectionModel();
    selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selection->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(first);
}

} // namespace spreadsheet
