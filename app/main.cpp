#include <cstdio>

#include "app/command_line.h"
#include "app/keepalive_app.h"
#include "app/single_instance.h"
#include "winapi/app_main.h"

CKeepAliveApp theApp;

int main(int argc, char** argv) {
    const CommandLine commandLine = ParseCommandLine(argc, argv);
    if (commandLine.action != CommandLine::Action::Start) {
        return RunCommandLine(commandLine, stdout, stderr);
    }
    const InstanceLock instance(kInstanceName);
    switch (instance.GetState()) {
        case InstanceLock::State::Running:
            return ShowRunningCopy(instance, stderr);
        case InstanceLock::State::Unavailable:
            std::fprintf(stderr, "tethrin: cannot make sure that only one copy runs (%s)\n",
                         instance.Problem().c_str());
            break;
        case InstanceLock::State::First:
            if (!instance.Problem().empty()) {
                std::fprintf(stderr, "tethrin: later starts cannot reach this one (%s)\n",
                             instance.Problem().c_str());
            }
            theApp.m_nInstanceSocket = instance.ListeningSocket();
            break;
    }
    return AfxWinMain(argc, argv);
}
