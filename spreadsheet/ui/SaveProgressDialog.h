#pragma once

#include "spreadsheet/ui/WorkProgress.h"

#include <optional>

class QWidget;

namespace spreadsheet {

class Workbook;

// The progress dialog of the saves of a workbook while it lives (WorkProgress): it follows the
// save's progress. The save runs on this thread, so between reports the dialog is painted every
// so often, with no user input let through.
class SaveProgressDialog
{
public:
    static constexpr int kDelay = WorkProgress::kDelay; // milliseconds

    SaveProgressDialog(Workbook *book, QWidget *parent);
    ~SaveProgressDialog();
    SaveProgressDialog(const SaveProgressDialog &) = delete;
    SaveProgressDialog &operator=(const SaveProgressDialog &) = delete;

    // Milliseconds on a steady clock; a test sets its own, an empty one restores the real one.
    using Clock = WorkProgress::Clock;
    static void setClock(Clock clock) { WorkProgress::setClock(std::move(clock)); }

private:
    Workbook *m_book;
    std::optional<WorkProgress> m_progress;
};

} // namespace spreadsheet
