#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <memory>

class Form2;
class QLabel;
class QLineEdit;

// The splash window, whose load does the whole start-up: opens the stock workbook (beside the
// executable unless another one is set), binds the two worksheets, shows five header texts for a
// while and hands over to the main window. It stays loaded, hidden, until the program ends, and
// owns the main window.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QString folder = QCoreApplication::applicationDirPath(),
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
    void openWorkbook(const QString &path, const QString &password);
    // Continues the recovery journal beside the file and offers to restore changes that an
    // earlier run left unsaved.
    void attachJournal(const QString &password);
    void waitOnSplash();

    QString m_folder;
    QString m_workbookPath;
    std::chrono::milliseconds m_duration{4000};
    std::unique_ptr<Form2> m_form2;
};
