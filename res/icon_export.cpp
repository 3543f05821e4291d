// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the application icon as the program itself draws it, one PNG per size, for the
// desktop's icon theme: tethrin_icon_export <folder> <size>...
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "res/resource.h"
#include "winapi/icon.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    HICON icon = LoadIcon(IDR_MAINFRAME);
    if (icon == nullptr || argc < 3) {
        std::fputs("usage: tethrin_icon_export <folder> <size>...\n", stderr);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int side = std::atoi(argv[i]);
        const std::string path = std::string(argv[1]) + "/" + argv[i] + ".png";
        if (side <= 0 || !icon->pixmap(side, side).save(QString::fromStdString(path), "PNG")) {
            std::fprintf(stderr, "tethrin_icon_export: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
