#pragma once

#include <QPointer>
#include <functional>

class QProgressBar;
class QProgressDialog;
class QWidget;

namespace spreadsheet {

class Workbook;

// The progress dialog of the saves of a workbook while it lives. It comes up only once a save
// has run longer than the delay and then follows the save's progress. The save runs on this
// thread, so between reports the dialog is painted every so often, with no user input let
// through: nothing can be edited halfway through a save, and the dialog cannot be closed.
class SaveProgressDialog
{
public:
    static constexpr int kDelay = 500; // milliseconds

    SaveProgressDialog(Workbook *book, QWidget *parent);
    ~SaveProgressDialog();
    SaveProgressDialog(const SaveProgressDialog &) = delete;
    SaveProgressDialog &operator=(const SaveProgressDialog &) = delete;

    // Milliseconds on a steady clock; a test sets its own, an empty one restores the real one.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);

private:
    static Clock &clock();
    static qint64 now();
    void advance(int permille);

    Workbook *m_book;
    QPointer<QProgressDialog> m_dialog;
    QProgressBar *m_bar = nullptr;
    qint64 m_started = 0;
    qint64 m_lastPaint = -1;
};

} // namespace spreadsheet
