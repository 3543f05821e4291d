// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/single_instance.h"

#include "res/resource.h"
#include "system/instance_requests.h"
#include "winapi/post_message.h"
#include "winapi/resource_text.h"

namespace {

constexpr const char* kShowStatusRequest = "show-status";
constexpr const char* kDone = "ok";
constexpr std::chrono::milliseconds kAnswerLimit{5000};

}  // namespace

int ShowRunningCopy(const InstanceLock& lock, std::FILE* err) {
    std::string problem;
    const std::optional<std::string> answer = lock.Ask(kShowStatusRequest, kAnswerLimit, &problem);
    if (answer == kDone) {
        std::fprintf(err, "%s\n",
                     TranslateText("Startup",
                                   "tethrin: already running in this desktop session; "
                                   "showing its status window")
                         .c_str());
        return 0;
    }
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

void AnswerLaterStarts(int listeningSocket, HWND mainWindow) {
    AnswerInstanceRequests(listeningSocket, [mainWindow](const std::string& request) {
        if (request != kShowStatusRequest) {
            return std::string("unknown request");
        }
        PostMessage(mainWindow, WM_COMMAND, ID_TRAY_STATUS, 0);
        return std::string(kDone);
    });
}
