// SPDX-License-Identifier: GPL-3.0-or-later
// The accessibility bus of a test's desktop session, as at-spi2-core runs it on a desktop: its bus
// launcher on the session's private bus (which starts the accessibility bus, and the registry
// when a program first asks for it); and a client that reads the tree of accessible objects a
// program exports over AT-SPI, as a screen reader does.
//
//     AccessibilityBus accessibility(desktop);
//     auto program = desktop.Launch(path, configHome, {}, AccessibilityBus::ProgramEnvironment());
//     std::optional<AccessibleNode> tree = accessibility.WaitForTree(program->Pid(), found, 10s);
//
// Needs a QCoreApplication; end it before the session.
#pragma once

#include <sys/types.h>

#include <QRect>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/desktop_session.h"

struct AccessibleNode {
    QString role;  // AT-SPI's name for it: "push button", "radio button", "combo box", ...
    QString name;
    QString description;
    QRect extents;  // on the screen; empty for an object with no place of its own
    bool checked = false;
    bool focusable = false;
    bool focused = false;
    bool showing = false;
    std::vector<QString> labelledBy;  // the names of the objects that label it
    std::vector<AccessibleNode> children;
};

// The node and those below it, one line each, indented by depth:
// role "name" [checked] [focusable] [focused] (labelled by "label") described as "description".
std::string Describe(const AccessibleNode& node, int depth = 0);

// Every node at or below `node` that `wanted` holds of, in the tree's order.
std::vector<const AccessibleNode*> FindNodes(
    const AccessibleNode& node, const std::function<bool(const AccessibleNode&)>& wanted);

class AccessibilityBus {
public:
    // Throws std::runtime_error when the launcher does not offer a bus within a few seconds.
    explicit AccessibilityBus(const DesktopSession& session);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // What a Qt program needs in its environment to export its objects whatever the desktop's
    // setting.
    static std::vector<std::string> ProgramEnvironment();

    // The tree the application of process `pid` exports, once `wanted` holds of it within
    // `limit`; else the tree as last read, or nothing if none was.
    std::optional<AccessibleNode> WaitForTree(
        pid_t pid, const std::function<bool(const AccessibleNode&)>& wanted,
        std::chrono::milliseconds limit);

private:
    std::optional<AccessibleNode> ReadTree(pid_t pid);

    std::unique_ptr<ProgramProcess> m_launcher;
    QString m_connectionName;
};
