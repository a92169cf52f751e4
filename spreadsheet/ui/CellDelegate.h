#pragma once

#include <QStyledItemDelegate>

namespace spreadsheet {

// The editor of a grid cell. A line edit stops at 32,767 characters without a word; this one takes
// any length, so that an over-long text reaches the cell's own check and is refused with a message.
class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
};

} // namespace spreadsheet
