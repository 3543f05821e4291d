// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/single_instance.h"

#include "res/resource.h"
#include "system/instance_requests.h"
#include "winapi/post_message.h"
#include "winapi/resource_text.h"

namespace {

// Both processes compare these words exactly, so they are a protocol: a copy that is already
// running keeps the words it was built with, and a later start built with other words would not be
// understood.
constexpr const char* kShowStatusRequest = "show-status";
constexpr const char* kStatusRequest = "status";
constexpr const char* kStartRequest = "start";
constexpr const char* kStopRequest = "stop";
constexpr const char* kDone = "ok";
// The answers to start and stop: what the service does now, and whether the request changed it.
constexpr const char* kStarted = "started";
constexpr const char* kWasRunning = "was-running";
constexpr const char* kStopped = "stopped";
constexpr const char* kWasStopped = "was-stopped";
constexpr const char* kNotStarted = "not-started";
constexpr const char* kGone = "gone";
// One limit of five seconds for both kinds of question, ShowRunningCopy's and AskRunningCopy's.
constexpr std::chrono::milliseconds kAnswerLimit{5000};

const char* RequestLine(CopyRequest request) {
    switch (request) {
        case CopyRequest::Status:
            return kStatusRequest;
        case CopyRequest::Start:
            return kStartRequest;
        // Stop leaves the switch for the return below. With no default label, a compiler can warn
        // about an enumerator added without a case; until it has one, it would go out as "stop".
        case CopyRequest::Stop:
            break;
    }
    return kStopRequest;
}

// A script's failure: status 3 for --status, as a check that could not be made; 1 otherwise.
int Failed(CopyRequest request, const std::string& line, std::FILE* out, std::FILE* err) {
    std::fprintf(err, "%s\n", line.c_str());
    // Status reports on both streams: the reason has gone to `err`, and `out` still gets a result
    // line for a caller that reads only that.
    if (request == CopyRequest::Status) {
        std::fprintf(out, "TETHRIN UNKNOWN - no running copy answered\n");
        return kCheckUnknown;
    }
    return 1;
}

// Turns the answer's word into a message and an exit status. The request decides how it is read:
// only Status is decoded as a state, so "started" in reply to --status is never taken for a
// success.
int Report(CopyRequest request, const std::string& answer, std::FILE* out, std::FILE* err) {
    if (request == CopyRequest::Status) {
        // An answer that does not decode skips the other branches, since this one was taken, and
        // ends in the last Failed with status 3.
        if (const std::optional<CopyState> state = DecodeCopyState(answer)) {
            const CheckReport report = ReportCopyState(*state);
            std::fputs(report.text.c_str(), out);
            return report.status;
        }
    } else if (answer == kStarted || answer == kWasRunning || answer == kStopped ||
               answer == kWasStopped) {
        // The condition above let only four words in, so the last arm can only be "was-stopped".
        // The chosen text is looked up once, in the TranslateText below.
        const char* said =
            answer == kStarted ? RESOURCE_TEXT("Startup", "Tethrin keeps the link alive now.")
            : answer == kWasRunning
                ? RESOURCE_TEXT("Startup", "Tethrin was already keeping the link alive.")
            : answer == kStopped
                ? RESOURCE_TEXT("Startup", "Tethrin no longer keeps the link alive.")
                : RESOURCE_TEXT("Startup", "Tethrin was already stopped.");
        std::fprintf(out, "%s\n", TranslateText("Startup", said).c_str());
        // Already being in the wanted state is a success too: a script may repeat --start or
        // --stop and get 0 each time.
        return 0;
    } else if (answer == kNotStarted) {
        return Failed(request,
                      TranslateText("Startup", "tethrin: the running copy could not start"), out,
                      err);
    }
    // Whatever has no branch of its own is quoted: "gone" in reply to --start prints "the running
    // copy answered 'gone'" and returns 1.
    return Failed(
        request,
        FormatText(TranslateText("Startup", "tethrin: the running copy answered '%1'"), {answer}),
        out, err);
}

std::string Steered(const std::optional<Steering>& steering, const char* done,
                    const char* already) {
    // An empty result means that nobody was there to act, which is kept apart from an attempt that
    // failed.
    if (!steering) {
        return kGone;
    }
    switch (*steering) {
        case Steering::Done:
            return done;
        case Steering::AlreadyThere:
            return already;
        case Steering::Failed:
            break;
    }
    return kNotStarted;
}

}  // namespace

int ShowRunningCopy(const InstanceLock& lock, std::FILE* err) {
    std::string problem;
    const std::optional<std::string> answer = lock.Ask(kShowStatusRequest, kAnswerLimit, &problem);
    // An empty optional equals no word, so a missing answer also goes on to the failure below.
    if (answer == kDone) {
        std::fprintf(err, "%s\n",
                     TranslateText("Startup",
                                   "tethrin: already running in this desktop session; "
                                   "showing its status window")
                         .c_str());
        return 0;
    }
    // A wrong answer becomes the reason, as in "but it answered 'unknown request'"; with no
    // answer, the reason stays as Ask left it.
    if (answer) {
        problem = "it answered '" + *answer + "'";
    }
    std::fprintf(err, "%s\n",
                 FormatText(TranslateText("Startup",
                                          "tethrin: already running in this desktop session, "
                                          "but %1"),
                            {problem})
                     .c_str());
    return 1;
}

int AskRunningCopy(CopyRequest request, std::FILE* out, std::FILE* err) {
    // Looked at, not held: asking must not make this short-lived process the session's running
    // copy.
    const InstanceLock lock(kInstanceName, InstanceLock::Use::Look);
    switch (lock.GetState()) {
        case InstanceLock::State::Absent:
            // Answered here and not through Failed, so that Status says on `out` that no copy runs
            // and writes nothing to `err`.
            if (request == CopyRequest::Status) {
                std::fprintf(out, "TETHRIN UNKNOWN - no copy runs in this desktop session\n");
                return kCheckUnknown;
            }
            return Failed(request,
                          TranslateText("Startup", "tethrin: no copy runs in this desktop session"),
                          out, err);
        case InstanceLock::State::Running:
            break;
        // Only Running goes on to Ask; in these two states there is no copy to put the question
        // to.
        case InstanceLock::State::First:
        case InstanceLock::State::Unavailable:
            return Failed(
                request,
                FormatText(TranslateText("Startup", "tethrin: cannot reach the running copy (%1)"),
                           {lock.Problem()}),
                out, err);
    }
    std::string problem;
    const std::optional<std::string> answer =
        lock.Ask(RequestLine(request), kAnswerLimit, &problem);
    if (!answer) {
        return Failed(
            request,
            FormatText(TranslateText("Startup", "tethrin: cannot reach the running copy (%1)"),
                       {problem}),
            out, err);
    }
    return Report(request, *answer, out, err);
}

void AnswerLaterStarts(QObject* owner, int listeningSocket, HWND mainWindow, CopyControl control) {
    AnswerInstanceRequests(owner, listeningSocket,
                           [mainWindow, control = std::move(control)](const std::string& request) {
                               if (request == kShowStatusRequest) {
                                   // Posted, not carried out here: "ok" means that the command is
                                   // queued, and the window may appear only after the answer has
                                   // gone.
                                   PostMessage(mainWindow, WM_COMMAND, ID_TRAY_STATUS, 0);
                                   return std::string(kDone);
                               }
                               if (request == kStatusRequest) {
                                   const std::optional<CopyState> state = control.state();
                                   return state ? EncodeCopyState(*state) : std::string(kGone);
                               }
                               if (request == kStartRequest) {
                                   return Steered(control.start(), kStarted, kWasRunning);
                               }
                               if (request == kStopRequest) {
                                   return Steered(control.stop(), kStopped, kWasStopped);
                               }
                               // An unknown word still gets an answer, so the asking side can
                               // quote it at once.
                               return std::string("unknown request");
                           });
}
