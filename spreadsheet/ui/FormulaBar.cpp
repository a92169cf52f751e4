#include "spreadsheet/ui/FormulaBar.h"

#include "spreadsheet/base/ErrorCode.h"
#include "spreadsheet/ui/Messages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <limits>

namespace spreadsheet {

FormulaBar::FormulaBar(QWidget *parent)
    : QWidget(parent), m_address(new QLineEdit(this)), m_content(new QLineEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_address);
    layout->addWidget(m_content, 1);
    m_address->setAccessibleName(QStringLiteral("عنوان الخلية"));
    m_address->setFixedWidth(m_address->fontMetrics().horizontalAdvance(u'W') * 8);
    // An address reads left to right in any sheet.
    m_address->setLayoutDirection(Qt::LeftToRight);
    m_content->setAccessibleName(QStringLiteral("محتوى الخلية"));
    // no length limit of its own: an over-long text reaches the cell's check and its message
    m_content->setMaxLength(std::numeric_limits<int>::max());
    m_address->installEventFilter(this);
    m_content->installEventFilter(this);
    connect(m_address, &QLineEdit::returnPressed, this, &FormulaBar::goTo);
    connect(m_content, &QLineEdit::returnPressed, this, &FormulaBar::commit);
    connect(m_content, &QLineEdit::textChanged, this, &FormulaBar::followDirection);
    refresh();
}

void FormulaBar::setView(QTableView *view)
{
    for (const QMetaObject::Connection &c : std::as_const(m_followed))
        disconnect(c);
    m_followed.clear();
    m_view = view;
    if (view && view->model() && view->selectionModel()) {
        setLayoutDirection(view->layoutDirection());
        m_followed << connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                              &FormulaBar::refresh);
        m_followed << connect(view->model(), &QAbstractItemModel::dataChanged, this,
                              [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                  // what the user is typing stays until Enter or Escape
                                  if (!m_view || m_content->isModified())
                                      return;
                                  const QModelIndex current = m_view->currentIndex();
                                  if (!QItemSelectionRange(topLeft, bottomRight).contains(current))
                                      return;
                                  refreshContent();
                              });
    }
    refresh();
}

void FormulaBar::refresh()
{
    const QModelIndex current = m_view ? m_view->currentIndex() : QModelIndex();
    setEnabled(m_view);
    m_address->setText(current.isValid() ? cellAddress({current.row() + 1, current.column() + 1})
                                         : QString());
    refreshContent();
}

void FormulaBar::refreshContent()
{
    const QModelIndex current = m_view ? m_view->currentIndex() : QModelIndex();
    m_content->setText(current.isValid() ? current.data(Qt::EditRole).toString() : QString());
    m_content->setCursorPosition(0);
    followDirection();
}

void FormulaBar::followDirection()
{
    // A formula reads left to right, and so do figures without a letter (a date with its time,
    // which the sheet's direction would turn round); anything else as the sheet does.
    const Qt::LayoutDirection sheet = m_view ? m_view->layoutDirection() : layoutDirection();
    const QString text = m_content->text();
    bool letters = false, figures = false;
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        letters = letters || d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL;
        figures = figures || d == QChar::DirEN || d == QChar::DirAN;
    }
    const bool leftToRight = text.startsWith(u'=') || (figures && !letters);
    m_content->setLayoutDirection(leftToRight ? Qt::LeftToRight : sheet);
}

void FormulaBar::commit()
{
    const QModelIndex current = m_view ? m_view->currentIndex() : QModelIndex();
    if (current.isValid())
        m_view->model()->setData(current, m_content->text(), Qt::EditRole);
    refreshContent();
    emit finished();
}

void FormulaBar::goTo()
{
    const auto block = parseRangeAddress(m_address->text().trimmed());
    if (!block) {
        Messages::tell(window(), QMessageBox::Warning, errorText(ErrorCode::BadAddress));
        m_address->selectAll();
        return;
    }
    emit goToRequested(*block);
    emit finished();
}

bool FormulaBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        (watched == m_address || watched == m_content)) {
        refresh();
        emit finished();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace spreadsheet
