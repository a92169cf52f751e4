/*
 * Runs a workbook save as the user sees it. `askToSaveAll` calls `askToSave` for each open
 * workbook, and `askToSave` calls `save` when the user chooses to save. `save` holds the progress
 * dialog in an optional, closing it before a message box and opening a new one for the overwriting
 * save.
 */
#include "spreadsheet/ui/SaveFlow.h"

#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/ui/Messages.h"
#include "spreadsheet/ui/SaveProgressDialog.h"

#include <QFileInfo>
#include <optional>

namespace spreadsheet {

namespace {

QString fileName(const Workbook &book)
{
    return leftToRight(QFileInfo(book.FullName()).fileName());
}

} // namespace

bool SaveFlow::save(Workbook *book, QWidget *parent)
{
    if (!book)
        return false;
    // The dialog is built before `Save` so that it hooks the workbook's save progress from the
    // first report.
    std::optional<SaveProgressDialog> progress(std::in_place, book, parent);
    Status status = book->Save();
    // Only a file changed on disk brings up the overwrite question. Other failures go straight to
    // the error message.
    if (!status.ok() && status.error().code == ErrorCode::ChangedOnDisk) {
        // The progress dialog closes so it does not stay over the question.
        progress.reset();
        const QString question =
            QStringLiteral("غيّر برنامج آخر الملف «%1» منذ فتحه أو حفظه.\n"
                           "هل تريد الكتابة فوقه بالتغييرات الحالية؟ سيضيع ما كتبه البرنامج الآخر.")
                .arg(fileName(*book));
        // No is the default, so pressing Enter does not overwrite. Any answer but Yes returns
        // false with nothing written.
        if (Messages::ask(parent, QMessageBox::Warning, question,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return false;
        progress.emplace(book, parent);
        status = book->saveOverwriting();
    }
    // Closed before any error box appears.
    progress.reset();
    if (!status.ok()) {
        Messages::tell(parent, QMessageBox::Critical, status.error().message());
        return false;
    }
    return true;
}

QuitAnswer SaveFlow::askToSave(Workbook *book, QWidget *parent)
{
    if (!book || book->Saved())
        return QuitAnswer::Proceed;
    const auto answer = Messages::ask(
        parent, QMessageBox::Warning,
        QStringLiteral("هل تريد حفظ التغييرات التي أجريتها على المصنف؟"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    switch (answer) {
    case QMessageBox::Save:
        // A failed save counts as Cancel, so quitting stops.
        return save(book, parent) ? QuitAnswer::Proceed : QuitAnswer::Cancel;
    case QMessageBox::Discard:
        // The user let the changes go: a later start must not offer them back.
        if (recovery::RecoveryJournal *journal = book->journal()) {
            if (const Status dropped = journal->reset(); !dropped)
                Messages::tell(parent, QMessageBox::Warning, dropped.error().message());
        }
        return QuitAnswer::Proceed;
    // Cancel, or the box closed without a choice.
    default:
        return QuitAnswer::Cancel;
    }
}

QuitAnswer SaveFlow::askToSaveAll(Application *app, QWidget *parent)
{
    if (!app)
        return QuitAnswer::Proceed;
    // Workbooks are counted from 1, and the count is read again on each pass.
    for (int i = 1; i <= app->Workbooks().Count(); ++i) {
        if (askToSave(app->Workbooks().Item(i), parent) == QuitAnswer::Cancel)
            return QuitAnswer::Cancel;
    }
    return QuitAnswer::Proceed;
}

} // namespace spreadsheet
