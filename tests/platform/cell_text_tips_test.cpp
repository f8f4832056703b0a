#include "platform/qt/cell_text_tips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include "tests/support/wait.h"

namespace vk7 {
namespace {

// Rests the mouse on cell (row, column) of `table`, as Qt does after the hover delay.
void hover(QTableWidget& table, int row, int column) {
    const QPoint at = table.visualItemRect(table.item(row, column)).center();
    QHelpEvent event(QEvent::ToolTip, at, table.viewport()->mapToGlobal(at));
    QApplication::sendEvent(table.viewport(), &event);
}

// Hides the tip and waits until it is gone: Qt hides it after a short delay.
::testing::AssertionResult tipHidden() {
    QToolTip::hideText();
    return test::waitUntil([] { return !QToolTip::isVisible(); }, "the tip to be hidden");
}

// A column too narrow for "Насадочная 3 м x 3 мм, 15% ПЭГ-20М" and wide enough for "ПИД".
struct Attributes : QTableWidget {
    Attributes() : QTableWidget(3, 1) {
        const QString column = QString::fromUtf8("Насадочная 3 м x 3 мм, 15% ПЭГ-20М");
        setItem(0, 0, new QTableWidgetItem(QString::fromUtf8("ПИД")));
        setItem(1, 0, new QTableWidgetItem(column));
        setItem(2, 0, new QTableWidgetItem(column));
        item(2, 0)->setToolTip(QString::fromUtf8("своя подсказка"));
        setColumnWidth(0, 60);
        resize(200, 150);
        show();
        QApplication::processEvents();
    }
};

// The tips come with the desktop rules that the test main puts in force, as the programs do.
TEST(CellTextTips, ACutCellShowsItsWholeTextAndAWholeOneNothing) {
    ASSERT_TRUE(tipHidden());
    {
        Attributes table;
        hover(table, 0, 0);
        EXPECT_FALSE(QToolTip::isVisible()) << "a text that fits needs no tip";
        hover(table, 1, 0);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), table.item(1, 0)->text()) << "the cut cell shows its whole text";
        hover(table, 2, 0);
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8("своя подсказка")) << "a cell's own tip stays";
    }
    ASSERT_TRUE(tipHidden());
    {
        Attributes table;
        table.setColumnWidth(0, 400);
        QApplication::processEvents();
        hover(table, 1, 0);
        EXPECT_TRUE(QToolTip::isVisible()) << "a column wide enough but running past the view's edge";
    }
    ASSERT_TRUE(tipHidden());
    {
        Attributes table;
        table.setColumnWidth(0, 400);
        table.resize(500, 150);
        QApplication::processEvents();
        hover(table, 1, 0);
        EXPECT_FALSE(QToolTip::isVisible()) << "the same text in a column wide enough, all in sight";
    }
}

// Qt shows tips only in the active window: a grid the operator reads while another window
// has the focus (a channel view, a tool window) must show its cut cells all the same.
TEST(CellTextTips, ACutCellShowsItsWholeTextWhileItsWindowIsNotTheActiveOne) {
    ASSERT_TRUE(tipHidden());
    Attributes table;
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return other.isActiveWindow(); }, "the other window active"));
    ASSERT_FALSE(table.isActiveWindow());
    // The mouse comes to rest on the cut cell, as the window system reports it.
    const QPoint at = table.visualItemRect(table.item(1, 0)).center();
    QTest::mouseMove(table.viewport(), at - QPoint(2, 0));
    QTest::mouseMove(table.viewport(), at);
    ASSERT_TRUE(test::waitUntil([] { return QToolTip::isVisible(); }, "the tip after the hover delay"));
    EXPECT_EQ(QToolTip::text(), table.item(1, 0)->text());
    ASSERT_TRUE(tipHidden());
}

}  // namespace
}  // namespace vk7
