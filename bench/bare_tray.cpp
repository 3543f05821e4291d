// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt 6 tray program can be: one tray icon, one hidden dialog, one menu entry. It is
// what the real binary's tray figures are measured against, and what the desktop harness is
// proven on. A left press (or a host's Activate) shows the dialog, Escape hides it again, the
// menu's "Exit" ends the program with status 0. Each activation is reported on standard output,
// so a test can see what reached the program.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QDialog dialog;
    dialog.setWindowTitle("Bare tray");
    dialog.resize(240, 120);

    // One plain colour, so that a screenshot can tell the icon from the tray around it.
    QPixmap picture(32, 32);
    picture.fill(QColor(0x00, 0x00, 0xFF));
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setToolTip("Bare tray");

    QMenu menu;
    QAction* exitAction = menu.addAction("Exit");
    QObject::connect(exitAction, &QAction::triggered, &application, &QApplication::quit);
    icon.setContextMenu(&menu);

    QObject::connect(&icon, &QSystemTrayIcon::activated,
                     [&dialog](QSystemTrayIcon::ActivationReason reason) {
                         std::printf("activated %d\n", static_cast<int>(reason));
                         std::fflush(stdout);
                         if (reason == QSystemTrayIcon::Trigger) {
                             dialog.show();
                         }
                     });
    icon.show();
    return QApplication::exec();
}
