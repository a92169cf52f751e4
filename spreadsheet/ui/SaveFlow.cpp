#include "spreadsheet/ui/SaveFlow.h"

#include "spreadsheet/Application.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/ui/Prompt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <memory>

namespace spreadsheet {

namespace {

qint64 usedCells(const Workbook &book)
{
    qint64 cells = 0;
    for (int i = 1; i <= book.worksheetCount(); ++i) {
        const Worksheet *sheet = book.Worksheets(i);
        cells += qint64(sheet->lastRow()) * sheet->lastColumn();
    }
    return cells;
}

// The save runs on this thread, so the notice is painted once before it starts and stays until
// it ends; it cannot be cancelled halfway.
std::unique_ptr<QProgressDialog> busyNotice(const Workbook &book, QWidget *parent)
{
    if (usedCells(book) <= SaveFlow::kBusyCells)
        return nullptr;
    auto dialog = std::make_unique<QProgressDialog>(QStringLiteral("جارٍ حفظ المصنف…"), QString(), 0,
                                                    0, parent);
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setCancelButton(nullptr);
    dialog->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return dialog;
}

QString fileName(const Workbook &book)
{
    return QFileInfo(book.FullName()).fileName();
}

} // namespace

bool SaveFlow::save(Workbook *book, QWidget *parent)
{
    if (!book)
        return false;
    auto busy = busyNotice(*book, parent);
    Status status = book->Save();
    if (!status.ok() && status.error().code == ErrorCode::ChangedOnDisk) {
        busy.reset();
        const QString question =
            QStringLiteral("غيّر برنامج آخر الملف «%1» منذ فتحه أو حفظه.\n"
                           "هل تريد الكتابة فوقه بالتغييرات الحالية؟ سيضيع ما كتبه البرنامج الآخر.")
                .arg(fileName(*book));
        if (Prompt::ask(parent, QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::No) != QMessageBox::Yes)
            return false;
        busy = busyNotice(*book, parent);
        status = book->saveOverwriting();
    }
    busy.reset();
    if (!status.ok()) {
        Prompt::tell(parent, QMessageBox::Critical, status.error().message());
        return false;
    }
    return true;
}

QuitAnswer SaveFlow::askToSave(Workbook *book, QWidget *parent)
{
    if (!book || book->Saved())
        return QuitAnswer::Proceed;
    const auto answer = Prompt::ask(
        parent, QMessageBox::Warning,
        QStringLiteral("هل تريد حفظ التغييرات التي أجريتها على المصنف؟"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    switch (answer) {
    case QMessageBox::Save:
        return save(book, parent) ? QuitAnswer::Proceed : QuitAnswer::Cancel;
    case QMessageBox::Discard:
        // The user let the changes go: a later start must not offer them back.
        if (recovery::RecoveryJournal *journal = recovery::RecoveryJournal::forWorkbook(book)) {
            if (const Status dropped = journal->reset(); !dropped)
                Prompt::tell(parent, QMessageBox::Warning, dropped.error().message());
        }
        return QuitAnswer::Proceed;
    default:
        return QuitAnswer::Cancel;
    }
}

QuitAnswer SaveFlow::askToSaveAll(Application *app, QWidget *parent)
{
    if (!app)
        return QuitAnswer::Proceed;
    for (int i = 1; i <= app->Workbooks().Count(); ++i) {
        if (askToSave(app->Workbooks().Item(i), parent) == QuitAnswer::Cancel)
            return QuitAnswer::Cancel;
    }
    return QuitAnswer::Proceed;
}

} // namespace spreadsheet
