// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the engine asks of the world around it: the clock, the two windows and the sound cues.

#include "ControlModel.hpp"

#include <cstdint>
#include <string>

namespace quorvane {

enum class DisplayMode { SteadyOn = 0, Blanked = 1, Flashing = 2 };

struct TDisplayGeometry {
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Width = 500;
    std::int32_t Height = 200;
    bool Maximised = false;
};

// The local time of day and the desktop's time separator.
class IClock {
public:
    virtual ~IClock() = default;
    virtual int SecondOfDay() const = 0;
    virtual std::string TimeSeparator() const = 0;
};

// What the engine asks of the control window.
class IControlView {
public:
    virtual ~IControlView() = default;
    virtual void SetControlTimeText(const std::string& text) = 0;
    virtual void SetControlTimeColour(Colour colour) = 0;
    virtual void SetControlTimeBackColour(Colour colour) = 0;
    // The title of the taskbar entry and, while the tray icon shows, its tooltip.
    virtual void SetTitleText(const std::string& text) = 0;
    virtual void ProcessPendingEvents() = 0;
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void SetStayOnTop(bool onTop) = 0;
    // Whether the window goes on re-asserting the topmost order every little while, so that a
    // window that came up since goes back under it; a modal box stops it while it is open.
    virtual void KeepAssertingStayOnTop(bool keep) = 0;
    virtual void ShowDisplayWindow(bool show) = 0;
    virtual void FocusMessageClear() = 0;
    virtual void FocusMessageEditor() = 0;
};

// The display window's operations; the engine holds none while the window does not exist.
class IDisplayView {
public:
    virtual ~IDisplayView() = default;
    virtual bool IsVisible() const = 0;
    virtual void RefreshDisplay() = 0;
    virtual void SetTimeText(const std::string& text) = 0;
    virtual void SetTextColour(Colour colour) = 0;
    virtual void SetMessageCaption(const std::string& text) = 0;
    virtual void SetMessageColour(Colour colour) = 0;
    virtual void ShowMessageText() = 0;
    virtual void SetBackColour(Colour colour, bool transparent) = 0;
    virtual void ArrangeDisplay() = 0;
    virtual void ApplyDisplayFonts() = 0;
    virtual void RefreshTimePie() = 0;
    virtual void ApplyBorder() = 0;
    // Blackout or the attention blink started, stepped or ended: the labels show what the
    // engine's Blackout(), AttentionShowing() and AttentionPhase() say over what the state shows.
    virtual void ApplyOperatorEffects() {}
};

// The two sound cues. Play may throw; the error then passes out of the command before its
// enabled states switch, so the cue stays idle.
class ISoundCues {
public:
    virtual ~ISoundCues() = default;
    virtual bool FileExists(const std::string& path) const = 0;
    virtual void PlayTiming(const std::string& path) = 0;
    virtual void StopTiming() = 0;
    virtual void PlayEnd(const std::string& path, bool loop) = 0;
    virtual void StopEnd() = 0;
};

} // namespace quorvane
