// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/pointer_position.h"

#include <QCursor>
#include <optional>

namespace {

struct Report {
    QPoint at;
    QPoint cursorThen;  // where Qt had the pointer when the report came
};
std::optional<Report> lastReport;

}  // namespace

QPoint PointerPosition() {
    const QPoint cursor = QCursor::pos();
    if (lastReport && lastReport->cursorThen == cursor) {
        return lastReport->at;
    }
    lastReport.reset();
    return cursor;
}

void PointerReportedAt(QPoint at) {
    lastReport = Report{at, QCursor::pos()};
}
