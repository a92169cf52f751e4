/*
 * Reads a PDF's text back by running pdftotext to standard output and cutting the output into
 * pages.
 */
#include "tests/support/PdfText.h"

#include "tests/support/TestProcess.h"

#include <QRegularExpression>

namespace PdfText {

QStringList pages(const QString &pdf)
{
    TestProcess::Options options;
    options.timeoutMs = 60'000;
    const TestProcess::Run read =
        TestProcess::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, options);
    // A failed or timed-out run gives no pages at all.
    if (read.exitCode != 0)
        return {};
    // NFKC folds Arabic presentation forms into plain letters.
    QString text = read.out.normalized(QString::NormalizationForm_KC);
    // pdftotext marks the runs of each direction with embedding controls
    static const QRegularExpression controls(QStringLiteral("[\u200e\u200f\u202a-\u202e]"));
    text.remove(controls);
    QStringList pages = text.split(u'\f');
    // pdftotext ends each page with a form feed, which leaves a blank piece after the last page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

bool inOrder(const QString &page, const QStringList &texts)
{
    qsizetype at = 0;
    for (const QString &t : texts) {
        // Each search starts after the previous match, so the texts may not overlap; an empty list
        // is in order.
        at = page.indexOf(t, at);
        if (at < 0)
            return false;
        at += t.size();
    }
    return true;
}

} // namespace PdfText
