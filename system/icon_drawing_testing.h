// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: how often an icon's picture has been drawn from its vector form.
#pragma once

#include <cstdint>

// The pictures drawn so far at a size of their own, by every icon of the process.
std::uint64_t IconPicturesDrawn();
