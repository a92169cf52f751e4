#include "spreadsheet/ui/SaveProgressDialog.h"

#include "spreadsheet/base/ProgressMeter.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/ui/Messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>

#include <limits>

namespace spreadsheet {

namespace {

// Often enough for the bar to look alive, seldom enough to cost the save nothing.
constexpr qint64 kPaintInterval = 50;

} // namespace

SaveProgressDialog::SaveProgressDialog(Workbook *book, QWidget *parent) : m_book(book)
{
    // Calls queued before the save (a refused edit's message, say) run now rather than from a
    // paint halfway through it, where a message box's own loop would let the user edit.
    QCoreApplication::sendPostedEvents();

    m_dialog = new QProgressDialog(QStringLiteral("جارٍ حفظ المصنف…"), QString(), 0,
                                   ProgressMeter::kEnd, parent);
    m_bar = new QProgressBar;
    m_dialog->setWindowTitle(Messages::caption());
    m_dialog->setBar(m_bar);
    m_dialog->setRange(0, ProgressMeter::kEnd);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setLayoutDirection(Qt::RightToLeft);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    // Shown by advance() when the save has run past the delay, by the clock of this class;
    // the dialog's own timer never shows it.
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog->setValue(0);
    m_started = now(); // with the check of the file on disk
    if (m_book)
        m_book->setSaveProgress([this](int permille) { advance(permille); });
}

SaveProgressDialog::~SaveProgressDialog()
{
    if (m_book)
        m_book->setSaveProgress({});
    delete m_dialog.data();
}

void SaveProgressDialog::setClock(Clock clock)
{
    SaveProgressDialog::clock() = std::move(clock);
}

SaveProgressDialog::Clock &SaveProgressDialog::clock()
{
    static Clock instance;
    return instance;
}

qint64 SaveProgressDialog::now()
{
    if (clock())
        return clock()();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

void SaveProgressDialog::advance(int permille)
{
    if (!m_dialog)
        return;
    m_bar->setValue(permille);
    const qint64 at = now();
    if (!m_dialog->isVisible()) {
        if (at - m_started < kDelay)
            return;
        m_dialog->show();
    } else if (m_lastPaint >= 0 && at - m_lastPaint < kPaintInterval) {
        return;
    }
    // The dialog is modal: its own loop would run every pending event, user input included, so
    // events are run here without the input.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_lastPaint = at;
}

} // namespace spreadsheet
