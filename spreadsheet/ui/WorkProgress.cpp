#include "spreadsheet/ui/WorkProgress.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/ui/Messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>
#include <QProgressDialog>

#include <limits>

namespace spreadsheet {

namespace {

// Often enough for the bar to look alive, seldom enough to cost the step nothing.
constexpr qint64 kPaintInterval = 50;
// How long a dialog just shown is given to reach the screen before the step goes on: a step
// that reports seldom must not leave it unpainted.
constexpr int kFirstPaintWait = 300;
// A step through this many cells takes a second or more on a shop's computer.
constexpr qint64 kLongStepSize = 200000;

qint64 &longSize()
{
    static qint64 size = kLongStepSize;
    return size;
}

// Notes the dialog's first paint.
class PaintSeen : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

} // namespace

WorkProgress::WorkProgress(const QString &text, QWidget *parent, int maximum, Start start)
{
    // Calls queued before the step (a refused edit's message, say) run now rather than from a
    // paint halfway through it, where a message box's own loop would let the user edit.
    QCoreApplication::sendPostedEvents();

    m_dialog = new QProgressDialog(text, QString(), 0, maximum, parent);
    m_bar = new QProgressBar;
    m_dialog->setWindowTitle(Messages::caption());
    m_dialog->setBar(m_bar);
    m_dialog->setRange(0, maximum);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setLayoutDirection(Qt::RightToLeft);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    // Shown by this class's clock and timer; the dialog's own timer never shows it.
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog->setValue(0);
    m_started = now();
    if (start == Start::Now) {
        showDialog();
        return;
    }
    // A step that lets the event loop run (one beside this thread) reports nothing here.
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, m_dialog, [this] {
        if (!shown())
            showDialog();
    });
    m_timer.start(kDelay);
}

WorkProgress::~WorkProgress()
{
    m_timer.stop();
    if (m_book)
        m_book->removeObserver(this);
    delete m_dialog.data();
}

void WorkProgress::watch(Workbook *book)
{
    if (m_book)
        m_book->removeObserver(this);
    m_book = book;
    if (m_book)
        m_book->addObserver(this);
}

bool WorkProgress::shown() const
{
    return m_dialog && m_dialog->isVisible();
}

void WorkProgress::setClock(Clock clock)
{
    WorkProgress::clock() = std::move(clock);
}

qint64 WorkProgress::longStepSize()
{
    return longSize();
}

void WorkProgress::setLongStepSize(qint64 size)
{
    longSize() = size > 0 ? size : kLongStepSize;
}

WorkProgress::Clock &WorkProgress::clock()
{
    static Clock instance;
    return instance;
}

qint64 WorkProgress::now()
{
    if (clock())
        return clock()();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

void WorkProgress::showDialog()
{
    PaintSeen seen;
    m_dialog->installEventFilter(&seen);
    m_dialog->show();
    // The dialog is modal: its own loop would run every pending event, user input included, so
    // events are run here without the input, until it is on the screen.
    QElapsedTimer waited;
    waited.start();
    do
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    while (m_dialog && !seen.painted && waited.elapsed() < kFirstPaintWait);
    if (m_dialog)
        m_dialog->removeEventFilter(&seen);
    m_lastPaint = now();
}

void WorkProgress::advance(int value)
{
    if (!m_dialog)
        return;
    if (value >= 0)
        m_bar->setValue(value);
    const qint64 at = now();
    if (!m_dialog->isVisible()) {
        if (at - m_started >= kDelay)
            showDialog();
        return;
    }
    if (m_lastPaint >= 0 && at - m_lastPaint < kPaintInterval)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_lastPaint = at;
}

void WorkProgress::cellChanged(Worksheet &, int, int, const Value &, const Value &)
{
    tick();
}

void WorkProgress::resultChanged(Worksheet &, int, int, const Value &, const Value &)
{
    tick();
}

void WorkProgress::rowsMoved(Worksheet &, int, int)
{
    tick();
}

void WorkProgress::workbookClosing(Workbook &book)
{
    if (&book == m_book)
        m_book = nullptr;
}

} // namespace spreadsheet
