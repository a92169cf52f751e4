#include "forms/Form1.h"

#include "forms/BackgroundTask.h"
#include "forms/DesignFont.h"
#include "forms/Form2.h"
#include "forms/MessageBox.h"
#include "forms/Twips.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/crypto/EncryptedPackage.h"
#include "spreadsheet/io/AtomicFile.h"
#include "spreadsheet/io/BackupFolder.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/recovery/WorkbookLock.h"
#include "spreadsheet/ui/Messages.h"
#include "workbook/Module1.h"
#include "workbook/PendingWork.h"
#include "workbook/Settings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

using spreadsheet::ErrorCode;
using spreadsheet::RuntimeError;

namespace {

QLineEdit *makeBanner(QWidget *parent, const char *name, QRect rect)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(rect);
    box->setFont(DesignFont::arial(21.75, true));
    box->setAlignment(Qt::AlignCenter);
    box->setEnabled(false);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, QColor(0, 255, 0));
    box->setPalette(pal);
    return box;
}

QLabel *makeCaption(QWidget *parent, const char *name, QRect rect, const QColor &color,
                    const QFont &font)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

} // namespace

Form1::Form1(QString folder, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_folder(std::move(folder))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("مخزن"));
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/splash-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    setFixedSize(Twips::toPixels(7905), Twips::toPixels(5700));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    // The picture lies behind the captions, the two banners in front of everything.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Twips::rect(0, 600, 7920, 4320));
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/splash.jpg")));
    Label1 = makeCaption(this, "Label1", Twips::rect(600, 1680, 6615, 975), QColor(128, 255, 128),
                         DesignFont::arial(26.25, true, true));
    Label2 = makeCaption(this, "Label2", Twips::rect(600, 3600, 6615, 735), QColor(255, 0, 0),
                         DesignFont::arial(12, true));
    Label3 = makeCaption(this, "Label3", Twips::rect(600, 4080, 6615, 1335), Qt::white,
                         DesignFont::arial(12, true));
    Text1 = makeBanner(this, "Text1", Twips::rect(240, 0, 7455, 615));
    Text2 = makeBanner(this, "Text2", Twips::rect(0, 4920, 7935, 855));

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Form1::~Form1() = default;

bool Form1::Form_Load()
{
    try {
        startUp();
        return true;
    } catch (const RuntimeError &e) {
        m_form2.reset();
        MessageBox::show(e.error().message());
        return false;
    }
}

void Form1::startUp()
{
    const QString folder = m_folder;

    spreadsheet::Application *excel = nullptr;
    try {
        excel = Module1::excelApp();
    } catch (const std::exception &e) {
        throw RuntimeError(ErrorCode::ComponentFailed, QString::fromLocal8Bit(e.what()));
    }
    const QString path = m_workbookPath.isEmpty() ? Settings::workbookPath(folder) : m_workbookPath;
    const QString password = Settings::password(folder);
    // One copy of the program per workbook file: a second one would overwrite the first one's
    // saves.
    auto lock = std::make_unique<spreadsheet::recovery::WorkbookLock>(path);
    if (const spreadsheet::Status locked = lock->tryLock(); !locked)
        throw RuntimeError(locked.error());
    Module1::keepLock(std::move(lock));
    // Held now, so no other copy is saving: a save's temporary file here is one a killed save
    // left, as large as the workbook.
    spreadsheet::io::removeLeftoverTemporaries(path);
    spreadsheet::io::BackupFolder(path).removeLeftoverTemporaries();
    openWorkbook(path, password);
    // Every save from now on keeps the file as it was among the backups beside it.
    excel->ActiveWorkbook()->keepBackups(std::make_shared<spreadsheet::io::BackupOptions>());
    excel->setVisible(false);
    // Such a file opens all the same; the user learns it now rather than at every save.
    if (const spreadsheet::Status replaceable = spreadsheet::io::checkReplaceable(path);
        !replaceable)
        MessageBox::show(replaceable.error().message());
    try {
        Module1::bindSheets();
    } catch (const RuntimeError &e) {
        if (e.code() == ErrorCode::SheetMissing)
            throw RuntimeError(ErrorCode::TooFewSheets);
        throw;
    }
    // After the binding: the restore question counts postings and items in their tables.
    attachJournal(password);

    Text1->setText(Module1::ItemsSheet->Range(u"a2").Text());
    Text2->setText(Module1::ItemsSheet->Range(u"a3").Text());
    Label1->setText(Module1::ItemsSheet->Range(u"a4").Text());
    Label2->setText(Module1::ItemsSheet->Range(u"a5").Text());
    Label3->setText(Module1::ItemsSheet->Range(u"a6").Text());
    show();

    waitOnSplash();

    try {
        m_form2 = std::make_unique<Form2>();
        m_form2->Form_Load();
    } catch (const RuntimeError &) {
        throw;
    } catch (const std::exception &e) {
        throw RuntimeError(ErrorCode::WindowLoadFailed, QString::fromLocal8Bit(e.what()));
    }
    m_form2->show();
    hide();
}

void Form1::openWorkbook(const QString &path, const QString &password)
{
    // Years of movements take a moment to decrypt and read: the work runs beside the event loop,
    // and when it lasts longer than half a second the splash comes up early to say so.
    spreadsheet::Application *excel = Module1::ExcelApp;
    auto opened = BackgroundTask::run(
        [path, password, excel] {
            auto book = spreadsheet::Workbook::open(path, password, excel);
            // The pooled thread may outlive the program's last check, holding what the ciphers
            // left on it (the error of a refused password, say).
            spreadsheet::crypto::releaseThreadState();
            return book;
        },
        std::chrono::milliseconds(500),
        [this] {
            Text1->setText(QStringLiteral("جارٍ فتح المصنف…"));
            show();
        });
    Text1->clear();
    if (!opened)
        throw RuntimeError(opened.error());
    excel->Workbooks().add(std::move(opened).value());
}

void Form1::attachJournal(const QString &password)
{
    using namespace spreadsheet::recovery;
    auto journal = RecoveryJournal::attach(*Module1::ExcelApp->ActiveWorkbook(), password);
    if (!journal) {
        // The program still works; only crash recovery is missing, and the user is told.
        MessageBox::show(journal.error().message());
        return;
    }
    RecoveryJournal *j = journal.value().get();
    Module1::keepJournal(std::move(journal).value());
    // An action the program was killed inside was never reported done; it stays out.
    const QString leftOut = j->found().unfinished
                                ? QStringLiteral("تغيير لم يكتمل عند توقف البرنامج تُرك ولم يُستعد.")
                                : QString();
    if (j->pendingChanges() == 0) {
        if (!leftOut.isEmpty())
            MessageBox::show(leftOut);
        return;
    }
    spreadsheet::Workbook *book = Module1::ExcelApp->ActiveWorkbook();
    const PendingWork work =
        PendingWork::of(j->pendingActions(), book->positionOf(Module1::ItemsSheet));
    if (work.isEmpty()) {
        // Only the selection cell changed: nothing the user would call a change.
        if (const spreadsheet::Status dropped = j->reset(); !dropped)
            MessageBox::show(dropped.error().message());
        if (!leftOut.isEmpty())
            MessageBox::show(leftOut);
        return;
    }
    QString question = QStringLiteral("لم تُحفظ تغييرات من تشغيل سابق للبرنامج (%1).\n"
                                      "هل تريد استعادتها؟ ستبقى غير محفوظة حتى تحفظ المصنف.")
                           .arg(work.describe());
    if (!leftOut.isEmpty())
        question += u'\n' + leftOut;
    const auto answer =
        spreadsheet::Messages::ask(nullptr, QMessageBox::Question, question,
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        if (const auto restored = j->restore(); !restored)
            MessageBox::show(restored.error().message());
    } else if (const spreadsheet::Status aside = j->setAside(); !aside) {
        MessageBox::show(aside.error().message());
    }
}

void Form1::waitOnSplash()
{
    // A monotonic clock: the wait ends after the duration whatever the time of day does. The
    // timer only wakes the event loop when nothing else happens, so the wait does not spin.
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const qint64 left = m_duration.count() - clock.elapsed();
        if (left <= 0)
            break;
        wake.start(int(left));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
