#pragma once

#include <QTableView>
#include <vector>

namespace spreadsheet {

class FrozenPane;
class SheetModel;

// The grid of one worksheet laid out as its file says (see SheetLook): column widths, row
// heights, hidden rows and columns, merged cells as spans, and frozen rows and columns that stay
// in view, on the right in a right-to-left sheet. Only the rows and columns that differ from the
// sheet's defaults are sized one by one, so a sheet of a million rows opens and scrolls at once.
//
// Frozen rows and columns are panes laid over this view (FrozenPane); this view scrolls under
// them by pixels in the frozen direction, so that the scrolling part starts right after them.
class SheetView : public QTableView
{
    Q_OBJECT
public:
    explicit SheetView(SheetModel *model, QWidget *parent = nullptr);

    SheetModel *sheetModel() const { return m_model; }
    // The width of the widest digit of the workbook's default font, which column widths count.
    int digitWidth() const { return m_digitWidth; }
    // A height in points as pixels on this view's screen.
    int rowPixels(double points) const;

    int frozenRows() const { return m_frozenRows; }
    int frozenColumns() const { return m_frozenColumns; }
    // The panes over the frozen rows, the frozen columns and their corner; null for none.
    QTableView *frozenRowsPane() const;
    QTableView *frozenColumnsPane() const;
    QTableView *frozenCornerPane() const;
    // This view and its panes: an editor may be open in any of them.
    std::vector<QTableView *> views() const;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    // Ctrl with the arrows, Home and End as spreadsheet programs have them (CellJump), the arrows
    // mirrored in a right-to-left sheet as it is shown; the cell reached is selected alone, or
    // the block up to it with Shift.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void updateGeometries() override;

private:
    // Sections first..last (0-based) of every view as the sheet's look says.
    void applyColumns(int first, int last);
    void applyRows(int first, int last);
    void applyMerges();
    void addPanes();
    void placePanes();
    void followSize(Qt::Orientation orientation, int section, int size);
    int frozenHeight() const;
    int frozenWidth() const;
    FrozenPane *paneFor(const QModelIndex &index) const;

    SheetModel *m_model;
    int m_digitWidth = 0;
    int m_frozenRows = 0;
    int m_frozenColumns = 0;
    FrozenPane *m_rowsPane = nullptr;
    FrozenPane *m_columnsPane = nullptr;
    FrozenPane *m_cornerPane = nullptr;
    bool m_following = false;
};

} // namespace spreadsheet
