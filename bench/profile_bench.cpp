// SPDX-License-Identifier: GPL-3.0-or-later
// What a profile read costs when the file has not changed (one stat) against what it would cost
// to parse the file again, what one write costs (a temporary file, fsync and rename), and what
// an Options OK's keys cost stored as one change against key by key.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/tag_services.h"
#include "system/profile_file.h"
#include "system/profile_text.h"
#include "winapi/private_profile.h"

namespace {

namespace fs = std::filesystem;

// The program's three sections, with a history of the given length (the history is the only
// part that grows).
std::string ProgramProfile(std::int64_t hosts) {
    std::string text =
        "[Properties]\nDefault Host=mail.example.org\nInterval=60\nAutomatic=1\n\n[Hosts]\n";
    for (std::int64_t i = 0; i < hosts; ++i) {
        text += "Host" + std::to_string(i) + "=host" + std::to_string(i) + ".example.org\n";
    }
    text +=
        "\n[Advanced]\nEcho=1\nDiscard=0\nFTP=1\nTelnet=0\nSMTP=1\nTime Server=1\n"
        "All Services=0\n";
    return text;
}

class ProfileFile {
public:
    explicit ProfileFile(std::int64_t hosts) {
        std::string pattern = (fs::temp_directory_path() / "tethrin-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_folder = pattern;
        m_path = (m_folder / "tethrin.INI").string();
        std::ofstream(m_path, std::ios::binary) << ProgramProfile(hosts);
    }
    ~ProfileFile() { fs::remove_all(m_folder); }
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    const char* path() const { return m_path.c_str(); }

private:
    fs::path m_folder;
    std::string m_path;
};

void BM_CachedGetPrivateProfileInt(benchmark::State& state) {
    const ProfileFile file(state.range(0));
    GetPrivateProfileInt("Advanced", "Time Server", 0, file.path());
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetPrivateProfileInt("Advanced", "Time Server", 0, file.path()));
    }
}
// A history of 8 hosts is a typical file; the longer ones show how the parse grows.
BENCHMARK(BM_CachedGetPrivateProfileInt)->Arg(8)->Arg(64)->Arg(256);

// The floor of a read that must notice another program's change: the one stat itself.
void BM_StatAlone(benchmark::State& state) {
    const ProfileFile file(8);
    struct stat st {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(::stat(file.path(), &st));
    }
}
BENCHMARK(BM_StatAlone);

void BM_ParseProfile(benchmark::State& state) {
    const std::string text = ProgramProfile(state.range(0));
    for (auto _ : state) {
        const ParsedProfile profile = ParseProfile(text);
        benchmark::DoNotOptimize(profile.Find("Advanced", "Time Server"));
    }
}
BENCHMARK(BM_ParseProfile)->Arg(8)->Arg(64)->Arg(256);

// What every read would cost with no cache: the file read and parsed again.
void BM_ReadAndParseFile(benchmark::State& state) {
    const ProfileFile file(state.range(0));
    for (auto _ : state) {
        const int fd = ::open(file.path(), O_RDONLY | O_CLOEXEC);
        std::string text;
        char chunk[4096];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
            text.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(fd);
        const ParsedProfile profile = ParseProfile(text);
        benchmark::DoNotOptimize(profile.Find("Advanced", "Time Server"));
    }
}
BENCHMARK(BM_ReadAndParseFile)->Arg(8)->Arg(64)->Arg(256);

void BM_WritePrivateProfileString(benchmark::State& state) {
    const ProfileFile file(8);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(
            WritePrivateProfileString("Properties", "Interval", flip ? "60" : "90", file.path()));
    }
}
BENCHMARK(BM_WritePrivateProfileString)->Unit(benchmark::kMicrosecond);

// The keys an OK of both pages writes, with a history of eight hosts: eighteen writes.
void WriteAnOk(const char* path, bool flip) {
    WritePrivateProfileString("Properties", "Default Host", "mail.example.org", path);
    for (int i = 0; i < 8; ++i) {
        const std::string key = "Host" + std::to_string(i);
        const std::string host = "host" + std::to_string(i) + ".example.org";
        WritePrivateProfileString("Hosts", key.c_str(), host.c_str(), path);
    }
    WritePrivateProfileString("Properties", "Interval", flip ? "60" : "90", path);
    WritePrivateProfileString("Properties", "Automatic", "1", path);
    for (const TagServiceInfo& service : kTagServices) {
        WritePrivateProfileString("Advanced", service.profileKey, flip ? "1" : "0", path);
    }
    WritePrivateProfileString("Advanced", "All Services", "0", path);
}

// Arg 1: the OK's writes grouped as the Options command groups them; 0: each stored by itself.
void BM_StoreAnOk(benchmark::State& state) {
    const ProfileFile file(8);
    const bool grouped = state.range(0) != 0;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        if (grouped) {
            ProfileChange change;
            WriteAnOk(file.path(), flip);
            benchmark::DoNotOptimize(change.Commit(nullptr));
        } else {
            WriteAnOk(file.path(), flip);
        }
    }
}
BENCHMARK(BM_StoreAnOk)->ArgName("grouped")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
