// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: service lookups in a services file of a test's own, so fake servers can listen on
// ephemeral ports, and how often the service database has been read.
#pragma once

#include <cstdint>
#include <string>

// While one lives, service lookups read this file, in the format of /etc/services, instead of
// the system's database.
class ScopedServicesFile {
public:
    explicit ScopedServicesFile(std::string path);
    ~ScopedServicesFile();
    ScopedServicesFile(const ScopedServicesFile&) = delete;
    ScopedServicesFile& operator=(const ScopedServicesFile&) = delete;

private:
    std::string m_previous;
};

// The reads (open and parse) of a service database this process has made so far.
std::uint64_t ServiceDatabaseReads();
