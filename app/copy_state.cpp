// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/copy_state.h"

#include <charconv>
#include <cstdint>

#include "winapi/resource_text.h"

namespace {

// One line of the encoded state: a keyword, a blank, the rest.
bool Split(std::string_view line, std::string_view keyword, std::string_view* rest) {
    // The length test guards the index on the next line. "host " with nothing after the blank
    // passes and gives an empty rest, while "host" alone and "hosts x" do not.
    if (!line.starts_with(keyword) || line.size() <= keyword.size() ||
        line[keyword.size()] != ' ') {
        return false;
    }
    *rest = line.substr(keyword.size() + 1);
    return true;
}

// Takes one number off the front of *text, along with the blank after it. On failure *text stays
// as it was.
template <typename Number>
std::optional<Number> NumberAt(std::string_view* text) {
    const std::size_t end = text->find(' ');
    const std::string_view word = text->substr(0, end);
    Number value{};
    const auto [stop, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, so "12x" is refused and not read as 12.
    if (ec != std::errc{} || stop != word.data() + word.size()) {
        return std::nullopt;
    }
    text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
    return value;
}

// "result SERVICE LPARAM MICROSECONDS", a '-' for a value there is none of.
std::optional<ServiceState> DecodeResult(std::string_view text) {
    // Checked before the cast, because the value later serves as an index into kTagServices.
    const std::optional<int> service = NumberAt<int>(&text);
    if (!service || *service < 0 || *service >= kTagServiceCount) {
        return std::nullopt;
    }
    ServiceState state{static_cast<TagService>(*service), std::nullopt, std::nullopt, {}};
    // The blank is part of the test, so a negative number such as "-5" still goes to NumberAt.
    if (text.starts_with("- ")) {
        text.remove_prefix(2);
    } else if (const auto result = NumberAt<LPARAM>(&text)) {
        state.result = *result;
    } else {
        return std::nullopt;
    }
    if (text == "-") {
        return state;
    }
    const auto time = NumberAt<std::int64_t>(&text);
    // Words left over after the time make the line invalid.
    if (!time || !text.empty()) {
        return std::nullopt;
    }
    state.time = ResponseTime(*time);
    return state;
}

}  // namespace

// The high word holds an error and is looked at first; only without one does a low word of 1 mean
// a completed conversation.
const char* OutcomeWord(const ServiceState& state) {
    if (!state.result) {
        return "none";
    }
    if (HIWORD(*state.result) != 0) {
        return "failed";
    }
    return LOWORD(*state.result) == 1 ? "connected" : "unexpected";
}

// A service with result 1 after 412 microseconds gives "result 0 1 412" if its number is 0, or
// "result 0 - -" before any result. The status line is not sent, so it is empty after decoding.
std::string EncodeCopyState(const CopyState& state) {
    std::string text = std::string("running ") + (state.running ? "1" : "0") + "\n";
    text += "host " + state.host + "\n";
    for (const ServiceState& service : state.services) {
        text += "result " + std::to_string(service.service) + " " +
                (service.result ? std::to_string(*service.result) : std::string("-")) + " " +
                (service.time ? std::to_string(service.time->count()) : std::string("-")) + "\n";
    }
    return text;
}

// Strict on purpose of agreement: one unknown or malformed line, even an empty one, rejects the
// whole text. The order of the keywords is free, and results keep the order they come in.
std::optional<CopyState> DecodeCopyState(std::string_view text) {
    CopyState state;
    bool running = false;
    bool host = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack its line break; the rest is then emptied, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::string_view rest;
        if (Split(line, "running", &rest) && (rest == "0" || rest == "1")) {
            state.running = rest == "1";
            running = true;
        } else if (Split(line, "host", &rest)) {
            state.host = std::string(rest);
            host = true;
        } else if (Split(line, "result", &rest)) {
            const std::optional<ServiceState> service = DecodeResult(rest);
            if (!service) {
                return std::nullopt;
            }
            state.services.push_back(*service);
        } else {
            return std::nullopt;
        }
    }
    // Both lines are required, so an empty text is refused instead of passing for a stopped copy.
    if (!running || !host) {
        return std::nullopt;
    }
    return state;
}

// Services without a result are left out of the count: with three selected, two connected and one
// not yet tried, the report says 2 of 2.
CheckReport ReportCopyState(const CopyState& state) {
    std::vector<CheckOutcome> outcomes;
    for (const ServiceState& service : state.services) {
        if (service.result) {
            outcomes.push_back({service.service, service.result, service.time});
        }
    }
    const std::string running =
        state.running ? TranslateText("CopyState", "The running copy keeps the link alive.")
                      : TranslateText("CopyState", "The running copy is stopped.");
    // Has to come before ReportCheck, where 0 completed of 0 would count as OK.
    if (outcomes.empty()) {
        // Monitoring systems read the first line: it stays English, as --check's does.
        return {kCheckUnknown, "TETHRIN UNKNOWN - no results yet\n" + running + "\n"};
    }
    CheckReport report = ReportCheck(state.host, outcomes);
    // Goes last, so the status word and performance data stay on the first line.
    report.text += running + "\n";
    return report;
}
