// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/icon.h"

#include <QIcon>
#include <map>

namespace {

// Never destroyed: handles stay valid for the whole process, as icon resources do.
std::map<HICON, const char*>& Descriptions() {
    static auto* descriptions = new std::map<HICON, const char*>;
    return *descriptions;
}

}  // namespace

HICON LoadIcon(UINT id) {
    // A std::map never moves its elements, so the address of a stored QIcon can serve as the
    // handle while more icons are added.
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
            // Nothing is stored for a null picture, so the next call with this id draws it again.
            return nullptr;
        }
        const HICON handle = &loaded->emplace(id, std::move(icon)).first->second;
        // Only the pointer is kept, so the table's text must outlive the handle.
        Descriptions()[handle] = resource.description;
        return handle;
    }
    return nullptr;
}

const char* IconDescription(HICON icon) {
    // The handle is just a key here and is not dereferenced.
    const auto it = Descriptions().find(icon);
    return it != Descriptions().end() ? it->second : "";
}
