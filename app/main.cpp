#include <cstdio>

#include "app/command_line.h"
#include "app/keepalive_app.h"
#include "platform/app_main.h"

CKeepAliveApp theApp;

int main(int argc, char** argv) {
    const CommandLine commandLine = ParseCommandLine(argc, argv);
    if (commandLine.action != CommandLine::Action::Start) {
        return RunCommandLine(commandLine, stdout, stderr);
    }
    return AfxWinMain(argc, argv);
}
