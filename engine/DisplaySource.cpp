// SPDX-License-Identifier: GPL-3.0-or-later

#include "DisplaySource.hpp"

namespace quorvane {

namespace {
constexpr int kFallbackPoints = 48;
const char* const kFallbackFamily = "Arial";
} // namespace

TDisplayFont ChooseDisplayFont(const TTextEdit& name, const TSpinEdit& size,
                               const TFontInstalled& installed) {
    TDisplayFont font;
    const int points = size.Value();
    // A size of zero or below, such as 0 or -5, falls back to 48 points, while 12 stays 12; the
    // size is never fitted to the window.
    font.Points = points > 0 ? points : kFallbackPoints;
    // An empty name leaves Family unset so the label keeps its own family; a name that is not
    // installed falls back to the fixed family.
    if (!name.Text().empty())
        font.Family = installed(name.Text()) ? name.Text() : std::string(kFallbackFamily);
    return font;
}

} // namespace quorvane
