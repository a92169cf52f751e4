#pragma once

#include <QString>
#include <QStringList>

// What the PDF tests read back of a PDF, through pdftotext (poppler-utils).
namespace PdfText {

// pdftotext's text, one entry a page, with Arabic presentation forms read as plain letters and
// without the direction marks it adds.
QStringList pages(const QString &pdf);

// Whether the texts come in this order in the page.
bool inOrder(const QString &page, const QStringList &texts);

} // namespace PdfText
