// SPDX-License-Identifier: GPL-3.0-or-later
// tethrin --check as a monitoring system or a cron job runs it: the real binary in a network
// namespace of the test's own, with servers on the services' real ports; its status, its lines,
// its end on time, and that it runs beside a running copy and writes nothing.
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "tests/support/loopback_server.h"
#include "tests/support/private_names.h"
#include "tests/support/program_harness.h"

namespace {

using namespace std::chrono_literals;

std::uint16_t PortOf(const char* service) {
    const servent* entry = getservbyname(service, "tcp");
    return entry != nullptr ? ntohs(static_cast<std::uint16_t>(entry->s_port)) : 0;
}

void Greet(ServerSide& side) {
    side.Send("220 ready\r\n");
}
// Takes the payload and never answers.
void Silent(ServerSide& side) {
    side.Read(kProbePayload.size());
}

std::string Profile(const char* host, const char* advanced, const char* properties = "") {
    return std::string("[Properties]\nDefault Host=") + host + "\nInterval=3600\nAutomatic=1\n" +
           properties + "[Advanced]\n" + advanced;
}

struct Ended {
    int status = -1;  // -1: not ended by itself within the limit
    std::string out;
    std::string err;
};

// The output with every time as N, so that lines compare whole: "=0.41ms" reads "=Nms" and
// "(0.41 ms)" reads "(N ms)".
std::string WithoutTimes(const std::string& out) {
    std::string plain;
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t digits = out.find_first_not_of("0123456789.", i + 1);
        const bool isNumber =
            digits != std::string::npos && digits > i + 1 && (out[i] == '=' || out[i] == '(');
        const std::string unit = out[i] == '=' ? "ms" : " ms)";
        if (isNumber && out.compare(digits, unit.size(), unit) == 0) {
            plain += out[i] + std::string("N") + unit;
            i = digits + unit.size();
        } else {
            plain += out[i++];
        }
    }
    return plain;
}

class CheckProgram : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tethrin-check-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
    }
    void TearDown() override {
        m_servers.clear();
        std::filesystem::remove_all(m_home);
    }

    void Serve(const char* service, LoopbackServer::Script script,
               const char* address = "127.0.0.1") {
        m_servers[service] = std::make_unique<LoopbackServer>(
            std::move(script), LoopbackServer::Options{PortOf(service), true, address});
    }
    void WriteProfile(const std::string& text) { WriteWholeFile(m_home + "/tethrin.INI", text); }

    // Runs tethrin --check with `arguments`, in the session of `runtimeDir` when one is given.
    Ended Check(std::vector<std::string> arguments, const std::string& runtimeDir = "") {
        arguments.insert(arguments.begin(), "--check");
        ProgramOptions options{std::move(arguments), {}, "check-"};
        if (!runtimeDir.empty()) {
            options.environment.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
        }
        ProgramProcess process(TETHRIN_PROGRAM, m_home, options);
        const std::optional<int> status = process.WaitForExit(kEventLimit);
        return {status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, process.StandardOutput(),
                process.StandardError()};
    }

    std::string m_home;
    std::map<std::string, std::unique_ptr<LoopbackServer>> m_servers;
};

struct StatusCase {
    const char* name;
    const char* advanced;  // the profile's selection
    std::vector<std::string> arguments;
    int status;
    const char* out;  // times as N
    const char* err;
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckStatus : public CheckProgram, public testing::WithParamInterface<StatusCase> {};

// Echo and FTP answer; nothing listens for discard or telnet.
TEST_P(CheckStatus, FollowsTheOutcomesOfThePass) {
    const StatusCase& c = GetParam();
    Serve("echo", EchoPayload);
    Serve("ftp", Greet);
    WriteProfile(Profile("127.0.0.1", c.advanced));

    const Ended ended = Check(c.arguments);

    EXPECT_EQ(ended.status, c.status) << ended.err;
    EXPECT_EQ(WithoutTimes(ended.out), c.out);
    EXPECT_EQ(ended.err, c.err);
}

const StatusCase kStatusCases[] = {
    {"AllCompleted",
     "Echo=1\nFTP=1\n",
     {},
     0,
     "TETHRIN OK - 2 of 2 services connected to 127.0.0.1 | echo=Nms ftp=Nms\n"
     "Echo Service: Connected (N ms)\n"
     "FTP Service: Connected (N ms)\n",
     ""},
    {"SomeFailed",
     "Echo=1\n",
     {"--services", "echo,discard"},
     1,
     "TETHRIN WARNING - 1 of 2 services connected to 127.0.0.1 | echo=Nms discard=U\n"
     "Echo Service: Connected (N ms)\n"
     "Discard Service: Connection refused (N ms)\n",
     ""},
    {"NoneCompleted",
     "Echo=1\n",
     {"--services=telnet,discard", "--host", "localhost"},
     2,
     "TETHRIN CRITICAL - 0 of 2 services connected to localhost | discard=U telnet=U\n"
     "Discard Service: Connection refused (N ms)\n"
     "Telnet Service: Connection refused (N ms)\n",
     ""},
    {"NoServiceSelected", "Echo=0\n", {}, 3, "TETHRIN UNKNOWN - no service selected\n", ""},
    {"BadUsage",
     "Echo=1\n",
     {"--timeout", "soon"},
     3,
     "TETHRIN UNKNOWN - --timeout takes a number of seconds above 0 and at most 86400, not "
     "'soon'\n",
     "tethrin: --timeout takes a number of seconds above 0 and at most 86400, not 'soon' (see "
     "tethrin --help)\n"},
};

INSTANTIATE_TEST_SUITE_P(Passes, CheckStatus, testing::ValuesIn(kStatusCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CheckProgram, EndsAtItsTimeoutWhenAServerNeverAnswers) {
    Serve("ftp", Silent);
    WriteProfile(Profile("127.0.0.1", "Echo=1\n"));

    const Ended ended = Check({"--services", "ftp", "--timeout", "0.5"});

    EXPECT_EQ(ended.status, 2) << "did not end by itself: " << ended.err;
    EXPECT_EQ(ended.out,
              "TETHRIN CRITICAL - 0 of 1 services connected to 127.0.0.1 | ftp=U\n"
              "FTP Service: Connection timed out\n");
    // The conversation it left was ended, not left open.
    EXPECT_EQ(m_servers.at("ftp")->Finished(1).size(), 1u);
}

// A settings file that is there but cannot be read is no check of the defaults: UNKNOWN, naming
// the file and why, unless the command line gives everything the file would.
TEST_F(CheckProgram, ASettingsFileThatCannotBeReadIsUnknownUnlessNotNeeded) {
    Serve("echo", EchoPayload);
    const std::string path = m_home + "/tethrin.INI";
    const struct {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(path); }, "Is a directory"},
        {"a link to itself", [&] { std::filesystem::create_symlink(path, path); },
         "Too many levels of symbolic links"},
        {"no right to read",
         [&] {
             WriteProfile(Profile("127.0.0.1", "Echo=1\n"));
             chmod(path.c_str(), 0);
         },
         "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        c.make();
        if (geteuid() == 0 && std::string_view(c.reason) == "Permission denied") {
            continue;  // root reads it all the same
        }
        const std::string line =
            "cannot read the settings file " + path + ": " + std::string(c.reason) + "\n";
        const Ended unknown = Check({"--services", "echo"});
        EXPECT_EQ(unknown.status, 3);
        EXPECT_EQ(unknown.out, "TETHRIN UNKNOWN - " + line);
        EXPECT_EQ(unknown.err, "tethrin: " + line);
        EXPECT_EQ(Check({"--host", "127.0.0.1"}).status, 3) << "the services come from the file";

        const Ended given = Check({"--host", "127.0.0.1", "--services", "echo"});
        EXPECT_EQ(given.status, 0) << given.out << given.err;
        EXPECT_TRUE(given.out.starts_with("TETHRIN OK - 1 of 1 services connected to 127.0.0.1"))
            << given.out;
    }
}

// Every entry of a folder, with its size and its last change to the nanosecond.
std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> FolderState(
    const std::string& folder) {
    std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info {};
        lstat(entry.path().c_str(), &info);
        state[entry.path()] = {static_cast<std::uintmax_t>(info.st_size),
                               info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
    }
    return state;
}

TEST_F(CheckProgram, RunsBesideARunningCopyAndWritesNothing) {
    Serve("echo", EchoPayload);
    const std::string profile = Profile("127.0.0.1", "Echo=1\n");
    WriteProfile(profile);
    const std::string runtimeDir = m_home + "/session";
    std::filesystem::create_directory(runtimeDir);
    ProgramProcess running(TETHRIN_PROGRAM, m_home,
                           ProgramOptions{{}, {"XDG_RUNTIME_DIR=" + runtimeDir}, "running-"});
    // Its pass at once has been, so it holds the session's lock by now.
    ASSERT_EQ(m_servers.at("echo")->Finished(1, kEventLimit).size(), 1u) << running.StandardError();
    const auto settingsBefore = FolderState(m_home);

    const Ended ended = Check({}, runtimeDir);

    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(WithoutTimes(ended.out),
              "TETHRIN OK - 1 of 1 services connected to 127.0.0.1 | echo=Nms\n"
              "Echo Service: Connected (N ms)\n");
    EXPECT_EQ(ended.err, "");
    EXPECT_EQ(m_servers.at("echo")->Finished(2, kEventLimit).size(), 2u);
    EXPECT_FALSE(running.WaitForExit(0ms).has_value()) << "the running copy ended";
    // The programs' output files are the harness's; everything else is as it was.
    const auto withoutOutput = [](auto state) {
        std::erase_if(state, [](const auto& entry) {
            return entry.first.find("/check-") != std::string::npos ||
                   entry.first.find("/running-") != std::string::npos;
        });
        return state;
    };
    EXPECT_EQ(withoutOutput(FolderState(m_home)), withoutOutput(settingsBefore));
    EXPECT_EQ(ReadWholeFile(m_home + "/tethrin.INI"), profile);
}

// Names only this test knows, in namespaces of its own: an IPv6 address in brackets, a name with
// nothing but an IPv6 address, and Address Family keeping a check to one family.
TEST_F(CheckProgram, ReachesIPv6HostsAsTheAddressFamilySays) {
    const std::string hosts = std::string("127.0.0.1 localhost\n") + kPrivateIPv6Address +
                              " v6only.test\n127.0.0.1 dual.test\n" + kPrivateIPv6Address +
                              " dual.test\n";
    std::string why;
    const bool ran = RunWithPrivateNames(
        hosts,
        [&] {
            Serve("echo", EchoPayload, "::1");
            Serve(
                "discard", [](ServerSide&) {}, kPrivateIPv6Address);
            struct Case {
                const char* host;
                const char* family;  // the profile's line, if any
                const char* line;    // the service's, times as N
            };
            const char* const connected = "Discard Service: Connected (N ms)\n";
            for (const Case& c :
                 {Case{"[::1]", "", "Echo Service: Connected (N ms)\n"},
                  Case{"::1", "Address Family=6\n", "Echo Service: Connected (N ms)\n"},
                  Case{"v6only.test", "", connected},
                  Case{"v6only.test", "Address Family=6\n", connected},
                  Case{"v6only.test", "Address Family=4\n",
                       "Discard Service: Authoritive: Host not found\n"},
                  // Found for IPv4, where no server listens: IPv6 is not asked.
                  Case{"dual.test", "", "Discard Service: Connection refused (N ms)\n"},
                  Case{"dual.test", "Address Family=6\n", connected}}) {
                const bool onEcho = c.host[0] != 'v' && c.host[0] != 'd';
                WriteProfile(
                    Profile(c.host, onEcho ? "Echo=1\n" : "Echo=0\nDiscard=1\n", c.family));
                const Ended ended = Check({});
                const std::string out = WithoutTimes(ended.out);
                const bool completed = std::string(c.line).find("Connected") != std::string::npos;
                EXPECT_EQ(ended.status, completed ? 0 : 2) << c.host << " " << c.family << out;
                EXPECT_EQ(out.substr(out.find('\n') + 1), c.line) << c.host << " " << c.family;
            }
            m_servers.clear();
        },
        &why);
    if (!ran) {
        GTEST_SKIP() << "no names of the test's own: " << why;
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string why;
    if (!EnterPrivateNetwork(&why)) {
        std::printf("SKIPPED: the check test %s\n", why.c_str());
        return 77;
    }
    return RUN_ALL_TESTS();
}
