// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: whether a modal loop of the layer's runs now.
#pragma once

// Main thread.
bool InModalLoop();
