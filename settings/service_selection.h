// SPDX-License-Identifier: GPL-3.0-or-later
// Which tag services the probes are run for, as the profile says.
#pragma once

#include "services/tag_services.h"

// Only exactly 1 under "Advanced" selects a service for probing.
bool IsSelectedForProbing(TagService service);
// Every service selected so.
TagServiceSet SelectedForProbing();
