#pragma once

class QWidget;

namespace spreadsheet {

class Application;
class Workbook;

enum class QuitAnswer
{
    Proceed,
    Cancel
};

// Saving as the user sees it: the question when another program changed the file, the run-time
// error message when a save fails, a progress dialog for a save that takes a while, and the
// question about unsaved changes before a workbook goes away.
class SaveFlow
{
public:
    // Saves to the workbook's file. On a file changed on disk asks whether to overwrite it; on a
    // failure shows the error. True when the file now holds the workbook.
    [[nodiscard]] static bool save(Workbook *book, QWidget *parent);
    // Asks "save changes?" (save, don't save, cancel) when the workbook has unsaved changes. A save
    // that fails counts as cancel, so nothing is lost.
    [[nodiscard]] static QuitAnswer askToSave(Workbook *book, QWidget *parent);
    // The same for every open workbook of the application, stopping at the first cancel.
    [[nodiscard]] static QuitAnswer askToSaveAll(Application *app, QWidget *parent);
};

} // namespace spreadsheet
