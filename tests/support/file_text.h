// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files as text, for tests and benchmarks.
#pragma once

#include <chrono>
#include <string>

// Empty when the file cannot be read.
std::string ReadWholeFile(const std::string& path);
// Replaces the file's content in place (same inode when it exists); throws when it cannot.
void WriteWholeFile(const std::string& path, const std::string& text);
// When the file was last written, on the steady clock that the test servers stamp their records
// with; the clock's epoch when the file cannot be read. A program's own moment, however late the
// test comes to look.
std::chrono::steady_clock::time_point LastWritten(const std::string& path);
// The history's hourly minutes' files in a folder as one file: their header once, then their
// rows by time. Empty when there is none.
std::string MinuteFilesText(const std::string& folder);
