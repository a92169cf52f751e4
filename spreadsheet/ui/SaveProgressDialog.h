#pragma once

#include <QElapsedTimer>
#include <QPointer>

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
    static constexpr int kDefaultDelay = 500; // milliseconds

    SaveProgressDialog(Workbook *book, QWidget *parent);
    ~SaveProgressDialog();
    SaveProgressDialog(const SaveProgressDialog &) = delete;
    SaveProgressDialog &operator=(const SaveProgressDialog &) = delete;

    // How long a save runs before the dialog comes up; a test shortens it.
    static void setDelay(int milliseconds);

private:
    static int &delay();
    void advance(int permille);

    Workbook *m_book;
    QPointer<QProgressDialog> m_dialog;
    QProgressBar *m_bar = nullptr;
    QElapsedTimer m_sincePaint;
};

} // namespace spreadsheet
