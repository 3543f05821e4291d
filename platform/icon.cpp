#include "platform/icon.h"

#include <QIcon>
#include <QPixmap>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The symbol an XPM colour line defines: its first cpp characters.
std::string Symbol(const char* line, std::size_t charsPerPixel) {
    return std::string(line, strnlen(line, charsPerPixel));
}

// The picture's lines with the resource's colour lines put in place of those for the same symbol.
QPixmap Picture(const IconResource& resource) {
    if (resource.colours.empty()) {
        return QPixmap(resource.xpm);
    }
    int width = 0;
    int height = 0;
    int colourCount = 0;
    int charsPerPixel = 0;
    if (std::sscanf(resource.xpm[0], "%d %d %d %d", &width, &height, &colourCount,
                    &charsPerPixel) != 4 ||
        colourCount <= 0 || charsPerPixel <= 0 || height < 0) {
        return {};
    }
    const auto cpp = static_cast<std::size_t>(charsPerPixel);
    std::vector<const char*> lines(resource.xpm, resource.xpm + 1 + colourCount + height);
    for (const char* replacement : resource.colours) {
        for (int i = 1; i <= colourCount; ++i) {
            if (Symbol(lines[i], cpp) == Symbol(replacement, cpp)) {
                lines[i] = replacement;
            }
        }
    }
    return QPixmap(lines.data());
}

}  // namespace

HICON LoadIcon(UINT id) {
    // Never destroyed: handles stay valid for the whole process, as icon resources do.
    static auto* loaded = new std::map<UINT, QIcon>;
    if (auto it = loaded->find(id); it != loaded->end()) {
        return &it->second;
    }
    for (const IconResource& resource : ApplicationIconTable()) {
        if (resource.id != id) {
            continue;
        }
        QPixmap picture = Picture(resource);
        if (picture.isNull()) {
            return nullptr;
        }
        return &loaded->emplace(id, QIcon(picture)).first->second;
    }
    return nullptr;
}
