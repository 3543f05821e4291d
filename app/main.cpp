#include "app/keepalive_app.h"
#include "platform/app_main.h"

CKeepAliveApp theApp;

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
