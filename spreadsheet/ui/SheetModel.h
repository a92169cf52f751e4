#pragma once

#include "spreadsheet/model/CellObserver.h"

#include <QAbstractTableModel>
#include <QFont>
#include <vector>

namespace spreadsheet {

class CellStyles;
class Worksheet;

// The cells of one worksheet as a grid: column headers A, B, C..., row headers 1, 2, 3..., each
// cell showing its value through its number format, in its font, colours and alignment as the
// workbook's styles give them. The grid reaches a little past the last used cell and grows as
// cells fill. It follows every change to the sheet as it happens, and an edit is written as typed
// input through Worksheet::setValue like any other change.
class SheetModel : public QAbstractTableModel, private CellObserver
{
    Q_OBJECT
public:
    static constexpr int kSpareRows = 100;
    static constexpr int kMinRows = 1000;
    static constexpr int kSpareColumns = 5;
    static constexpr int kMinColumns = 26;
    // The direction a cell's text reads in (Qt::LayoutDirection), whichever side it is aligned to.
    static constexpr int TextDirectionRole = Qt::UserRole + 1;

    explicit SheetModel(Worksheet *sheet, QObject *parent = nullptr);
    ~SheetModel() override;

    Worksheet *sheet() const { return m_sheet; }
    // The workbook's default cell font, which column widths are measured in; none for a workbook
    // without styles of its own.
    bool hasOwnFont() const { return m_ownFont; }
    const QFont &defaultFont() const { return m_defaultFont; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Empties every cell that holds a value in the block of grid cells.
    void clearCells(int top, int left, int bottom, int right);
    // Grows the grid to hold the cell (1-based), as a value written there would.
    void reach(int row, int column);

signals:
    // Just before an edit writes a cell (1-based) and just after, written or refused: the window
    // keeps the edit for undo.
    void editStarting(int row, int column);
    void editFinished(int row, int column);
    // An edit was not written; the text is the run-time error message. Emitted from inside the
    // editor's commit, so a receiver shows it later rather than opening a box there.
    void editRefused(const QString &message);

private:
    void cellChanged(Worksheet &sheet, int row, int column, const Value &before,
                     const Value &after) override;
    // Told as rows inserted or removed, so that the grids move their row heights, spans and
    // selection with the cells.
    void rowsMoved(Worksheet &sheet, int first, int delta) override;
    void resultChanged(Worksheet &sheet, int row, int column, const Value &before,
                       const Value &after) override;
    // The cells a long action changed are told as one block as it ends: a summary refresh writes
    // tens of thousands, and a signal each would cost the grid more than the writes.
    void actionEnded(Workbook &book, quint32 kind) override;
    // A style's roles, made once: data() only looks them up.
    struct StyleRoles
    {
        QVariant font;
        QVariant foreground;
        QVariant background;
        Qt::Alignment horizontal; // empty: by the kind of value
        Qt::Alignment vertical;
    };

    QString cellText(int row, int column) const;
    // What the cell's editor and the formula bar start from.
    QString editText(int row, int column) const;
    QString shownText(const Value &value, quint32 style) const;
    quint32 styleAt(int row, int column) const;
    QVariant alignment(const Value &value, const StyleRoles &roles) const;
    void makeStyleRoles();

    Worksheet *m_sheet;
    const CellStyles *m_styles;
    std::vector<StyleRoles> m_roles;
    QFont m_defaultFont;
    bool m_ownFont = false;
    int m_rows;
    int m_columns;
    int m_actionChanges = 0; // cells of this sheet changed in the action under way
    int m_heldTop = 0, m_heldLeft = 0, m_heldBottom = 0, m_heldRight = 0; // 1-based; 0: none
};

} // namespace spreadsheet
