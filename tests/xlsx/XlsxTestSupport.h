/*
 * Helpers for the xlsx tests: they load a fixture from the data folder, open and save a workbook
 * package, and take one part out of a package. On failure each records an ADD_FAILURE and returns
 * an empty or null result, so the test goes on and fails at its next check.
 */
#pragma once

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/xlsx/ZipArchive.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace xlsxtest {

inline QByteArray fixture(const char *name)
{
    // The folder comes from the string macro MAKHZAN_XLSX_DATA, joined to the name with a slash.
    QFile f(QStringLiteral(MAKHZAN_XLSX_DATA "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "fixture missing: " << name;
    return f.readAll();
}

inline std::unique_ptr<spreadsheet::Workbook> open(const QByteArray &zip)
{
    auto book = spreadsheet::Workbook::fromPackage(zip);
    if (!book) {
        ADD_FAILURE() << "read failed: " << book.error().detail.toStdString();
        return nullptr;
    }
    // Moves the workbook out of the result so that ownership passes to the caller.
    return std::move(book).value();
}

inline QByteArray save(const spreadsheet::Workbook &book)
{
    auto zip = book.toPackage();
    if (!zip) {
        ADD_FAILURE() << "write failed: " << zip.error().detail.toStdString();
        return {};
    }
    return zip.value();
}

// One part of a package, or a null array when it has none.
inline QByteArray part(const QByteArray &zip, const QString &name)
{
    spreadsheet::xlsx::ZipArchive archive;
    if (!archive.open(zip))
        return {};
    const int index = archive.find(name);
    // A name the archive does not hold gives a null array, not a failure.
    if (index < 0)
        return {};
    auto bytes = archive.read(index);
    return bytes ? bytes.value() : QByteArray();
}

} // namespace xlsxtest
