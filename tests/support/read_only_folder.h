// SPDX-License-Identifier: GPL-3.0-or-later
// A folder made read-only even to root: a read-only bind mount of it onto itself. Mount it in a
// mount namespace of the test's own (EnterOwnMountNamespace), so nothing outside sees it.
#pragma once

#include <string>

// Mounts made from here on stay in this process's own namespace; false (errno) when it cannot.
bool EnterOwnMountNamespace();

// The folder read-only for as long as this lives, for this process and what it has started.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Mounted() const { return m_mounted; }
    int Error() const { return m_error; }

private:
    std::string m_folder;
    bool m_mounted = false;
    int m_error = 0;
};
