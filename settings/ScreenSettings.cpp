// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScreenSettings.hpp"

namespace quorvane {

namespace {

constexpr std::string_view kDisplayScreen = "Display Screen";
constexpr std::string_view kFullScreen = "Full Screen";
constexpr std::string_view kFitTime = "Fit Time";
constexpr std::string_view kFitMessage = "Fit Message";

} // namespace

void LoadScreenSettings(const TIniDocument& document, TControls& controls) {
    // The fallbacks here match the defaults checked in SaveScreenSettings: empty text for no
    // screen, and every switch off.
    controls.MnDisplayScreen.SetText(document.ReadString(kScreensSection, kDisplayScreen, ""));
    controls.MnFullScreen.SetChecked(document.ReadBool(kScreensSection, kFullScreen, false));
    controls.cbFitTime.SetChecked(document.ReadBool(kScreensSection, kFitTime, false));
    controls.cbFitMessage.SetChecked(document.ReadBool(kScreensSection, kFitMessage, false));
}

void SaveScreenSettings(TIniDocument& document, const TControls& controls) {
    // True only when all four controls hold the values a load falls back to when the keys are
    // missing.
    const bool defaults = controls.MnDisplayScreen.Text().empty() &&
                          !controls.MnFullScreen.Checked() && !controls.cbFitTime.Checked() &&
                          !controls.cbFitMessage.Checked();
    // A document that never had the section is left exactly as it was.
    if (defaults && !document.HasSection(kScreensSection))
        return;
    // The names of the six older sections are passed, following the rule that "Screens" comes
    // after them. The call is made whether or not the section already exists.
    document.AddSectionBehind(kScreensSection,
                              {"Times", "Options", "Sound", "Windows", "Colours", "Message"});
    // Once the section is kept, all four keys are written, even those at their defaults.
    document.WriteString(kScreensSection, kDisplayScreen, controls.MnDisplayScreen.Text());
    document.WriteBool(kScreensSection, kFullScreen, controls.MnFullScreen.Checked());
    document.WriteBool(kScreensSection, kFitTime, controls.cbFitTime.Checked());
    document.WriteBool(kScreensSection, kFitMessage, controls.cbFitMessage.Checked());
}

} // namespace quorvane
