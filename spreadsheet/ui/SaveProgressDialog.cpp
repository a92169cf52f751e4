#include "spreadsheet/ui/SaveProgressDialog.h"

#include "spreadsheet/ProgressMeter.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QProgressDialog>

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
    m_dialog->setBar(m_bar);
    m_dialog->setRange(0, ProgressMeter::kEnd);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setLayoutDirection(Qt::RightToLeft);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(delay());
    m_dialog->setValue(0); // the clock starts here, with the check of the file on disk
    if (m_book)
        m_book->setSaveProgress([this](int permille) { advance(permille); });
}

SaveProgressDialog::~SaveProgressDialog()
{
    if (m_book)
        m_book->setSaveProgress({});
    delete m_dialog.data();
}

void SaveProgressDialog::setDelay(int milliseconds)
{
    delay() = milliseconds;
}

int &SaveProgressDialog::delay()
{
    static int milliseconds = kDefaultDelay;
    return milliseconds;
}

void SaveProgressDialog::advance(int permille)
{
    if (!m_dialog)
        return;
    // Until it is shown the dialog's own setValue decides when to come up. Once shown and
    // modal it would run every pending event, user input included, so the bar is moved
    // directly and events are run here without the input.
    const bool shown = m_dialog->isVisible();
    if (shown)
        m_bar->setValue(permille);
    else
        m_dialog->setValue(permille);
    if (!m_dialog->isVisible())
        return;
    if (shown && m_sincePaint.isValid() && m_sincePaint.elapsed() < kPaintInterval)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sincePaint.start();
}

} // namespace spreadsheet
