// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Controls.hpp"
#include "EngineInterfaces.hpp"
#include "Timer.hpp"

#include <functional>
#include <string>

namespace quorvane {

// The message overlay: Send and Clear, the timeout that clears a sent message, the message's
// display mode and the trimming of the sent text. It reads the Message tab's controls and shows
// the message through the display window. UI thread only.
class TMessageOverlay {
public:
    // `timer` clears the message after the "Message Time"; the overlay owns its handler.
    TMessageOverlay(TControls& controls, IControlView& view, ITimer& timer);

    TCommand actMessageSend{"Send", {}, false}, actMessageClear{"Clear", {}, false};

    // The text sent last, trimmed; empty once cleared.
    const std::string& MessageText() const { return m_text; }
    // Set from Send to Clear, also for a text that trimmed to nothing.
    bool MessageShowing() const { return m_showing; }
    DisplayMode MessageDisplayMode() const { return m_displayMode; }
    // What the display window's message label shows outside the flash: the text while a
    // message is showing, nothing otherwise.
    std::string DisplayedMessage() const { return m_showing ? m_text : std::string(); }

    void SetDisplay(IDisplayView* display) { m_display = display; }
    void SetMessageDisplayMode(DisplayMode mode);
    // Runs after every change of the display mode: the flash timer, shared with the digits,
    // follows it.
    std::function<void()> OnDisplayModeChanged;
    // A step of the flash timer; phase 1 is the hidden half of a flashing message.
    void ShowFlashPhase(int phase);
    void tsMessageShow();

private:
    void actMessageSendExecute();
    void actMessageClearExecute();
    void ApplyDisplayModeSelector();

    TControls& m_controls;
    IControlView& m_view;
    ITimer& m_timer;
    IDisplayView* m_display = nullptr;
    std::string m_text;
    bool m_showing = false;
    DisplayMode m_displayMode = DisplayMode::SteadyOn;
};

} // namespace quorvane
