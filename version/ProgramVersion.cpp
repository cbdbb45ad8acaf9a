// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramVersion.hpp"

const TVersionRecord* ProgramVersionRecord() {
    // Built on the first call only; every call then returns this same address.
    static const TVersionRecord record{
        {{"ProductName", "Quorvane"}, {"FileVersion", QUORVANE_FILE_VERSION}}};
    return &record;
}
