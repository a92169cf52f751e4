#include "spreadsheet/ui/CellDelegate.h"

#include <QLineEdit>
#include <limits>

namespace spreadsheet {

QWidget *CellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setMaxLength(std::numeric_limits<int>::max());
    return editor;
}

void CellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->displayAlignment.testFlag(Qt::AlignAbsolute))
        option->direction =
            option->displayAlignment.testFlag(Qt::AlignRight) ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace spreadsheet
