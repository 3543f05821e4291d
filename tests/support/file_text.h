// Whole files as text, for tests and benchmarks.
#pragma once

#include <string>

// Empty when the file cannot be read.
std::string ReadWholeFile(const std::string& path);
// Replaces the file's content in place (same inode when it exists); throws when it cannot.
void WriteWholeFile(const std::string& path, const std::string& text);
