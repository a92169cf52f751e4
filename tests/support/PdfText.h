#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// What the PDF tests read back of a PDF, through pdftotext (poppler-utils).
namespace PdfText {

// pdftotext's text, one entry a page, with Arabic presentation forms read as plain letters and
// without the direction marks it adds.
inline QStringList pages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QString text =
        QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // pdftotext marks the runs of each direction with embedding controls
    static const QRegularExpression controls(QStringLiteral("[\u200e\u200f\u202a-\u202e]"));
    text.remove(controls);
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Whether the texts come in this order in the page.
inline bool inOrder(const QString &page, const QStringList &texts)
{
    qsizetype at = 0;
    for (const QString &t : texts) {
        at = page.indexOf(t, at);
        if (at < 0)
            return false;
        at += t.size();
    }
    return true;
}

} // namespace PdfText
