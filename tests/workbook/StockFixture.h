#pragma once

#include "spreadsheet/Application.h"
#include "workbook/Module1.h"

#include <gtest/gtest.h>

// A two-sheet stock workbook in memory, bound to the shared handles.
class StockFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        auto book = std::make_unique<spreadsheet::Workbook>();
        book->addWorksheet(QStringLiteral("items"));
        book->addWorksheet(QStringLiteral("moves"));
        m_app.Workbooks().add(std::move(book));
        Module1::useApplication(&m_app);
        Module1::bindSheets();
    }
    void TearDown() override { Module1::release(); }

    void move(int row, const QString &code, const QString &in, const QString &out)
    {
        Module1::MovementsSheet->Cells(row, u"a").setValue(QStringLiteral("2026-01-01"));
        Module1::MovementsSheet->Cells(row, u"b").setValue(code);
        Module1::MovementsSheet->Cells(row, u"d").setValue(in);
        Module1::MovementsSheet->Cells(row, u"e").setValue(out);
    }
    void item(int row, const QString &code, const QString &name)
    {
        Module1::ItemsSheet->Cells(row, u"b").setValue(code);
        Module1::ItemsSheet->Cells(row, u"c").setValue(name);
    }
    void select(const QString &code) { Module1::ItemsSheet->Range(u"k2").setValue(code); }

    spreadsheet::Application m_app;
};
