#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <memory>

class Form2;
class QLabel;
class QLineEdit;
class StockSession;

// The splash window, whose load does the start-up: has the session open the stock workbook
// (beside the executable unless another one is set) while it stands, asks whether to restore
// what an earlier run left unsaved, shows five header texts for a while and hands over to the
// main window. It stays loaded, hidden, until the program ends, and
// owns the main window.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    // The session holds the workbook the start opens, and outlives this window.
    explicit Form1(StockSession &session, QString folder = QCoreApplication::applicationDirPath(),
                   QWidget *parent = nullptr);
    ~Form1() override;

    // The start-up. On a failure it shows the run-time error message and returns false: the
    // program must then end, and the main window has not opened.
    bool Form_Load();
    // How long the splash window stands before the main window loads (four seconds).
    void setSplashDuration(std::chrono::milliseconds duration) { m_duration = duration; }
    Form2 *mainWindow() const { return m_form2.get(); }
    // The workbook to open in place of the one beside the executable; the password setting
    // still comes from the folder given at construction.
    void setWorkbookPath(const QString &path) { m_workbookPath = path; }

    QLineEdit *Text1, *Text2;
    QLabel *Image1, *Label1, *Label2, *Label3;

private:
    void startUp();
    // Offers to restore the changes that an earlier run left unsaved.
    void askToRestore();
    void waitOnSplash();

    StockSession &m_session;
    QString m_folder;
    QString m_workbookPath;
    std::chrono::milliseconds m_duration{4000};
    std::unique_ptr<Form2> m_form2;
};
