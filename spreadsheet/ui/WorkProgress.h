#pragma once

#include "spreadsheet/model/CellObserver.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QProgressBar;
class QProgressDialog;
class QWidget;

namespace spreadsheet {

// The progress dialog of one long step the user started (a save, a refresh, a report, a row
// move), while it lives. It comes up at the latest kDelay after the start: from its own timer
// when the step lets the event loop run, or at the step's next report when the step runs on
// this thread; a step known to be long beforehand shows it at once. Between reports the dialog
// is painted every so often, with no user input let through: nothing can be edited halfway
// through the step, and the dialog cannot be closed.
class WorkProgress : private CellObserver
{
public:
    static constexpr int kDelay = 200; // milliseconds

    enum class Start
    {
        Later, // after kDelay, if the step has not ended by then
        Now,   // at once: the step is known to be long
    };

    // A bar from 0 to `maximum` (ProgressMeter's thousandths, say), or one that only says the
    // step goes on for a maximum of 0.
    WorkProgress(const QString &text, QWidget *parent, int maximum = 0, Start start = Start::Later);
    ~WorkProgress() override;
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // From the step, on this thread: how far it has got, or only that it goes on.
    void advance(int value);
    void tick() { advance(-1); }
    // A step that writes cells on this thread reports with each cell it writes.
    void watch(Workbook *book);

    bool shown() const;

    // Milliseconds on a steady clock; a test sets its own, an empty one restores the real one.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);
    // Steps that judge their size beforehand (the cells they go through) show the dialog at once
    // from this size on; a test lowers it to see the dialog on a small workbook.
    static qint64 longStepSize();
    static void setLongStepSize(qint64 size);
    static Start startFor(qint64 size)
    {
        return size >= longStepSize() ? Start::Now : Start::Later;
    }

private:
    static Clock &clock();
    static qint64 now();
    void showDialog();
    void cellChanged(Worksheet &sheet, int row, int column, const Value &before,
                     const Value &after) override;
    void resultChanged(Worksheet &sheet, int row, int column, const Value &before,
                       const Value &after) override;
    void rowsMoved(Worksheet &sheet, int first, int delta) override;
    void workbookClosing(Workbook &book) override;

    QPointer<QProgressDialog> m_dialog;
    QProgressBar *m_bar = nullptr;
    QTimer m_timer;
    Workbook *m_book = nullptr;
    qint64 m_started = 0;
    qint64 m_lastPaint = -1;
};

} // namespace spreadsheet
