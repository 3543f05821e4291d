// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/history_reading.h"

// Gives a resolution's period length in minutes; a value outside the three enumerators falls
// through to 1.
MinuteNumber PeriodMinutes(HistoryResolution resolution) {
    switch (resolution) {
        case HistoryResolution::Minutes:
            return 1;
        case HistoryResolution::Hours:
            return 60;
        case HistoryResolution::Days:
            return 24 * 60;
    }
    return 1;
}
