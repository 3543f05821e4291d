// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program takes the pointer to be: Qt's cursor, or the point a tray host gave until
// the cursor moves.
#include "system/pointer_position.h"

#include <gtest/gtest.h>

#include <QCursor>

namespace {

TEST(PointerPosition, AReportedPointStandsUntilThePointerMoves) {
    QCursor::setPos(10, 20);
    EXPECT_EQ(PointerPosition(), QPoint(10, 20));
    PointerReportedAt({300, 400});
    EXPECT_EQ(PointerPosition(), QPoint(300, 400));
    EXPECT_EQ(PointerPosition(), QPoint(300, 400)) << "read twice, still the host's";
    QCursor::setPos(11, 20);
    EXPECT_EQ(PointerPosition(), QPoint(11, 20));
    QCursor::setPos(10, 20);
    EXPECT_EQ(PointerPosition(), QPoint(10, 20)) << "the report is over once the pointer moved";
}

}  // namespace
