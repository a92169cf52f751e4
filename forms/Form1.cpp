/*
 * Builds the frameless splash window at twip positions and runs the program's start-up from it.
 * Form_Load calls startUp, which has the session open the workbook, offers to restore pending
 * work, fills the five texts from the items sheet's cells A2 to A6, waits out the splash duration
 * with the event loop running, then creates and loads Form2, shows it and hides itself. A
 * RuntimeError raised anywhere on that path reaches Form_Load, which drops a partly built main
 * window, shows the message and returns false.
 */
#include "forms/Form1.h"

#include "forms/BackgroundTask.h"
#include "forms/DesignFont.h"
#include "forms/Form2.h"
#include "forms/MessageBox.h"
#include "forms/Twips.h"
#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/ui/Messages.h"
#include "workbook/Settings.h"
#include "workbook/StockError.h"
#include "workbook/StockSession.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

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
    // setColor without a colour group sets every group, so the green-on-black also holds in the
    // disabled state the box stays in.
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

Form1::Form1(StockSession &session, QString folder, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_session(session),
      m_folder(std::move(folder))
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

    // Centres the window in the primary screen's available area; without a primary screen it stays
    // where Qt puts it.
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
        // A main window made before the failure is dropped, so mainWindow() returns null after a
        // false return.
        m_form2.reset();
        MessageBox::show(e.error().message());
        return false;
    }
}

void Form1::startUp()
{
    // A path set through setWorkbookPath wins; otherwise Settings derives it from the folder.
    const QString path =
        m_workbookPath.isEmpty() ? Settings::workbookPath(m_folder) : m_workbookPath;
    StockSession::OpenOptions options;
    options.notice = [](const QString &message) { MessageBox::show(message); };
    // Years of movements take a moment to decrypt and read: the work runs beside the event loop,
    // and when it lasts longer than half a second the splash comes up early to say so.
    options.runner = [this](const StockSession::Read &read) {
        StockSession::OpenedBook opened =
            BackgroundTask::run(read, std::chrono::milliseconds(500), [this] {
                Text1->setText(QStringLiteral("جارٍ فتح المصنف…"));
                show();
            });
        // Cleared either way; the texts from the items sheet fill the banner afterwards.
        Text1->clear();
        return opened;
    };
    // A failed open becomes a RuntimeError, which Form_Load turns into a message and a false
    // return.
    if (const spreadsheet::Status opened =
            m_session.open(path, Settings::password(m_folder), options);
        !opened)
        throw RuntimeError(opened.error());
    askToRestore();

    spreadsheet::Worksheet *items = m_session.itemsSheet();
    Text1->setText(items->Range(u"a2").Text());
    Text2->setText(items->Range(u"a3").Text());
    Label1->setText(items->Range(u"a4").Text());
    Label2->setText(items->Range(u"a5").Text());
    Label3->setText(items->Range(u"a6").Text());
    show();

    // The splash duration counts from here, after the texts are on view.
    waitOnSplash();

    try {
        m_form2 = std::make_unique<Form2>(m_session);
        m_form2->Form_Load();
    } catch (const RuntimeError &) {
        throw;
    } catch (const std::exception &e) {
        throw RuntimeError(
            stockError(StockError::WindowLoadFailed, QString::fromLocal8Bit(e.what())));
    }
    // Shown before this window hides, so one window stays on screen throughout.
    m_form2->show();
    hide();
}

void Form1::askToRestore()
{
    const StockSession::PendingRestore pending = m_session.pendingRestore();
    if (pending.work.isEmpty())
        return;
    QString question = QStringLiteral("لم تُحفظ تغييرات من تشغيل سابق للبرنامج:\n%1\n"
                                      "هل تريد استعادتها؟ ستبقى غير محفوظة حتى تحفظ المصنف.")
                           .arg(pending.work.describe());
    // A note of what the restore leaves out goes on a line of its own.
    if (!pending.leftOut.isEmpty())
        question += u'\n' + pending.leftOut;
    const auto answer =
        spreadsheet::Messages::ask(nullptr, QMessageBox::Question, question,
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Yes restores the pending changes, No sets them aside; a failure of either is only reported,
    // and start-up goes on.
    const spreadsheet::Status answered =
        answer == QMessageBox::Yes ? m_session.restorePending() : m_session.setPendingAside();
    if (!answered)
        MessageBox::show(answered.error().message());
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
        // Recomputed from the clock on each pass, since processEvents also returns for other
        // events before the timer fires; with 4000 ms and 1500 elapsed, the timer restarts for
        // 2500.
        const qint64 left = m_duration.count() - clock.elapsed();
        if (left <= 0)
            break;
        wake.start(int(left));
        // Blocks until some event arrives, at the latest the timer's, so painting and input go on
        // during the wait.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
