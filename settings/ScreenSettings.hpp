// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TIniDocument.hpp"
#include "TimerEngine.hpp"

#include <string_view>

namespace quorvane {

// The section of the display window's screen, full screen and fitted texts, which comes after
// the six older sections and before any section added later.
inline constexpr std::string_view kScreensSection = "Screens";

// Reads "Display Screen", "Full Screen", "Fit Time" and "Fit Message" by the same rules as every
// other key: a missing key, or a number that does not read as one, gives the default (no screen
// chosen, everything off). Values go in as the program sets a control: no click events.
void LoadScreenSettings(const TIniDocument& document, TControls& controls);

// Writes the section when a key differs from its default or the document has it already, so a
// file of a program that never used these keeps its six sections exactly, while a key set back
// to its default is saved as such rather than read back from the old line.
void SaveScreenSettings(TIniDocument& document, const TControls& controls);

} // namespace quorvane
