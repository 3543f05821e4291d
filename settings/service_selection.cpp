// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/service_selection.h"

#include "settings/profile_keys.h"
#include "winapi/win_app.h"

// Asks the profile at each call and keeps no copy here; the service's table row gives both the key
// and the default, and the set is built from the same single-service test.
bool IsSelectedForProbing(TagService service) {
    const TagServiceInfo& row = kTagServices[service];
    return AfxGetApp()->GetProfileInt(kSectionAdvanced, row.profileKey, row.selectedByDefault) == 1;
}

TagServiceSet SelectedForProbing() {
    TagServiceSet selected;
    for (const TagServiceInfo& row : kTagServices) {
        selected.set(row.service, IsSelectedForProbing(row.service));
    }
    return selected;
}
