#include "winapi/icon.h"

#include <QIcon>
#include <map>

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
        QIcon icon = DrawIcon(resource.picture);
        if (icon.isNull()) {
            return nullptr;
        }
        return &loaded->emplace(id, std::move(icon)).first->second;
    }
    return nullptr;
}
