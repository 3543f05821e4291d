// The application object: starts sockets and creates the main window.
#pragma once

#include "platform/win_app.h"

class CKeepAliveDlg;

class CKeepAliveApp : public CWinApp {
public:
    CKeepAliveApp();

    BOOL InitInstance() override;

    CKeepAliveDlg* m_pKeepAliveDlg;
};
