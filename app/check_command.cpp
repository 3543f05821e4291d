// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/check_command.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "res/resource.h"
#include "settings/profile_keys.h"
#include "settings/service_selection.h"
#include "status_texts/status_lines.h"
#include "system/file_descriptor.h"
#include "system/locale_numbers.h"
#include "winapi/resource_text.h"
#include "winapi/string_table.h"
#include "winapi/win_app.h"
#include "winapi/winsock.h"

namespace {

// Monitoring systems read the first line: its words and the performance data stay English.
constexpr const char* kStatusWords[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

// Milliseconds to the microsecond, without trailing zeros: 412 us is "0.412", 400 us "0.4"; the
// lines a person reads take the user's decimal mark, the performance data C's.
std::string Milliseconds(ResponseTime time, NumberReader reader) {
    std::int64_t scaled = time.count();
    int decimals = 3;
    while (decimals > 0 && scaled % 10 == 0) {
        scaled /= 10;
        --decimals;
    }
    return DecimalText(scaled, decimals, reader);
}

bool Completed(const CheckOutcome& outcome) {
    return outcome.result && LOWORD(*outcome.result) == 1;
}

// The service's status line, as the status window would show the result, and its time.
std::string ServiceLine(const CheckOutcome& outcome) {
    std::string line;
    if (!outcome.result) {
        line = ErrorLine(outcome.service, WSAETIMEDOUT);
    } else if (const int error = HIWORD(*outcome.result); error != 0) {
        line = ErrorLine(outcome.service, error);
    } else {
        line = Completed(outcome) ? ConnectedLine(outcome.service)
                                  : UnexpectedAnswerLine(outcome.service);
    }
    if (outcome.time) {
        line += " (" +
                FormatText(LoadString(IDS_MILLISECONDS),
                           {Milliseconds(*outcome.time, NumberReader::Person)}) +
                ")";
    }
    return line;
}

// The host on the first line, where a line break or a '|' would end its text part.
std::string ShownHost(const std::string& host) {
    std::string shown = host;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '|') {
            c = '?';
        }
    }
    return shown;
}

// Says why the settings file cannot be read, as an UNKNOWN check says it; false when it reads,
// or when there is none and the defaults hold.
bool ToldUnreadableSettings(std::FILE* out, std::FILE* err) {
    const std::string& path = AfxGetApp()->ProfilePath();
    const int problem = ReadProblem(path.c_str());
    if (problem == 0 || problem == ENOENT) {
        return false;
    }
    const std::string line =
        FormatText(TranslateText("Check", "cannot read the settings file %1: %2"),
                   {path, std::strerror(problem)});
    std::fprintf(err, "tethrin: %s\n", line.c_str());
    std::fprintf(out, "TETHRIN UNKNOWN - %s\n", line.c_str());
    return true;
}

}  // namespace

CheckReport ReportCheck(const std::string& host, const std::vector<CheckOutcome>& outcomes) {
    std::size_t completed = 0;
    std::string performance;
    std::string lines;
    for (const CheckOutcome& outcome : outcomes) {
        const bool done = Completed(outcome);
        completed += done ? 1 : 0;
        // "U": no time to tell, as the plugin guidelines spell it.
        performance +=
            std::string(" ") + kTagServices[outcome.service].portLookupName + "=" +
            (done && outcome.time ? Milliseconds(*outcome.time, NumberReader::Program) + "ms"
                                  : "U");
        lines += ServiceLine(outcome) + "\n";
    }
    const int status = completed == outcomes.size() ? kCheckOk
                       : completed == 0             ? kCheckCritical
                                                    : kCheckWarning;
    const std::string first = std::string("TETHRIN ") + kStatusWords[status] + " - " +
                              std::to_string(completed) + " of " + std::to_string(outcomes.size()) +
                              " services connected to " + ShownHost(host) + " |" + performance +
                              "\n";
    return {status, first + lines};
}

int RunCheck(const CheckOptions& options, std::FILE* out, std::FILE* err) {
    // Defaults read from a file that cannot be read would check what the user never chose.
    if ((!options.host || !options.services) && ToldUnreadableSettings(out, err)) {
        return kCheckUnknown;
    }
    const TagServiceSet chosen = options.services.value_or(SelectedForProbing());
    std::vector<TagService> services;
    for (const TagServiceInfo& row : kTagServices) {
        if (chosen.test(row.service)) {
            services.push_back(row.service);
        }
    }
    if (services.empty()) {
        std::fprintf(out, "TETHRIN UNKNOWN - no service selected\n");
        return kCheckUnknown;
    }
    const std::string host = options.host.value_or(
        AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost, HostDefault().c_str()));
    if (!AfxSocketInit()) {
        const CString problem = LoadString(IDP_SOCKETS_INIT_FAILED);
        std::fprintf(err, "tethrin: %s\n", problem.c_str());
        std::fprintf(out, "TETHRIN UNKNOWN - %s\n", problem.c_str());
        return kCheckUnknown;
    }
    // A conversation ended by force is left to the end of the process.
    const CheckReport report =
        ReportCheck(host, RunCheckPass(services, host, options.timeout).outcomes);
    WSACleanup();
    std::fputs(report.text.c_str(), out);
    return report.status;
}
