/*
 * Builds an in-memory workbook with an items sheet and a moves sheet, adds it to an application
 * and binds a stock session to it. Its helpers write item rows, movement rows with a fixed date,
 * and the selected code.
 */
#pragma once

#include "spreadsheet/book/Application.h"
#include "workbook/StockSession.h"

#include <gtest/gtest.h>

// A two-sheet stock workbook in memory, bound to a session.
class StockFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        auto book = std::make_unique<spreadsheet::Workbook>();
        book->addWorksheet(QStringLiteral("items"));
        book->addWorksheet(QStringLiteral("moves"));
        m_app.Workbooks().add(std::move(book));
        // bindSheets takes no workbook, so the book is added to m_app first.
        m_session.bindSheets();
    }
    void TearDown() override { m_session.release(); }

    void move(int row, const QString &code, const QString &in, const QString &out)
    {
        m_session.movementsSheet()->Cells(row, u"a").setValue(QStringLiteral("2026-01-01"));
        m_session.movementsSheet()->Cells(row, u"b").setValue(code);
        m_session.movementsSheet()->Cells(row, u"d").setValue(in);
        m_session.movementsSheet()->Cells(row, u"e").setValue(out);
    }
    void item(int row, const QString &code, const QString &name)
    {
        m_session.itemsSheet()->Cells(row, u"b").setValue(code);
        m_session.itemsSheet()->Cells(row, u"c").setValue(name);
    }
    void select(const QString &code) { m_session.itemsSheet()->Range(u"k2").setValue(code); }

    spreadsheet::Application m_app;
    // Declared after m_app, so the application exists when its address reaches the session.
    StockSession m_session{&m_app};
};
