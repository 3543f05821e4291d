// SPDX-License-Identifier: GPL-3.0-or-later
// The links and pictures of the page a QTextBrowser shows, as a screen reader meets them: Qt
// gives a reader the page's text alone, with neither. Here they are children of the browser's
// viewport, in the page's order: a link by its text, which pressing follows as Enter on it does,
// a picture by its alternative text. They follow the page as it changes.
#pragma once

class QTextBrowser;

void ExposePageObjects(QTextBrowser* browser);
