// SPDX-License-Identifier: GPL-3.0-or-later

#include "MessageOverlay.hpp"

namespace quorvane {

namespace {

// Leading and trailing blanks and control characters are not sent.
std::string TrimControls(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The cast to unsigned char keeps bytes of 128 and above (UTF-8 letters) above 32, so only
    // spaces and ASCII controls are cut; "\t hi \n" gives "hi".
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    // Stopping at begin keeps an all-blank text from crossing over, so it trims to an empty string
    // instead of a negative length.
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

TMessageOverlay::TMessageOverlay(TControls& controls, IControlView& view, ITimer& timer)
    : m_controls(controls)
    , m_view(view)
    , m_timer(timer) {
    // The timeout goes through the Clear command, so an expired message is cleared exactly as if
    // Clear were pressed.
    m_timer.SetOnTimer([this] { actMessageClear.Execute(); });
    actMessageSend.OnExecute = [this] { actMessageSendExecute(); };
    actMessageClear.OnExecute = [this] { actMessageClearExecute(); };

    auto& c = m_controls;
    c.edtMessageText.OnChange = [this] {
        // Send needs a display window that exists and shows, and text in the editor; a missing
        // window leaves it disabled.
        actMessageSend.SetEnabled(m_display && m_display->IsVisible() &&
                                  !m_controls.edtMessageText.Text().empty());
    };
    c.edMessageMode.OnChange = [this] {
        if (m_display)
            m_display->ArrangeDisplay();
    };
    c.edMessageDisplayMode.OnChange = [this] { ApplyDisplayModeSelector(); };
}

void TMessageOverlay::ApplyDisplayModeSelector() {
    const int index = m_controls.edMessageDisplayMode.ItemIndex();
    // Item 0 is steady and item 1 flashing; any other index, such as -1, leaves the mode as it is.
    if (index == 0)
        SetMessageDisplayMode(DisplayMode::SteadyOn);
    else if (index == 1)
        SetMessageDisplayMode(DisplayMode::Flashing);
}

void TMessageOverlay::SetMessageDisplayMode(DisplayMode mode) {
    m_displayMode = mode;
    if (OnDisplayModeChanged)
        OnDisplayModeChanged();
}

void TMessageOverlay::ShowFlashPhase(int phase) {
    if (m_displayMode == DisplayMode::Flashing && m_display)
        m_display->SetMessageCaption(phase == 1 ? std::string() : m_text);
}

void TMessageOverlay::actMessageSendExecute() {
    auto& c = m_controls;
    m_showing = true;
    if (m_display)
        m_display->SetMessageColour(c.EdMessageColour.Selected());
    // The trimmed text is written back so the editor holds exactly what was sent.
    c.edtMessageText.SetText(TrimControls(c.edtMessageText.Text()));
    m_text = c.edtMessageText.Text();
    if (m_display)
        m_display->ShowMessageText();
    // The selector is read again because Clear forces the mode back to steady.
    ApplyDisplayModeSelector();
    const int timeout = c.edMessageTime.Value();
    // A Message Time of 0 or less leaves the message up until Clear; 15 gives an interval of 15000
    // ms.
    if (timeout > 0) {
        m_timer.SetInterval(timeout * 1000);
        m_timer.SetEnabled(true);
    }
    // The editors lock while a message shows, so its text and timeout cannot change under it.
    c.edtMessageText.SetEnabled(false);
    c.edMessageTime.SetEnabled(false);
    actMessageSend.SetEnabled(false);
    actMessageClear.SetEnabled(true);
    m_view.FocusMessageClear();
}

void TMessageOverlay::actMessageClearExecute() {
    auto& c = m_controls;
    m_showing = false;
    // The timer stops first so a pending timeout cannot fire after a manual clear.
    m_timer.SetEnabled(false);
    m_text.clear();
    SetMessageDisplayMode(DisplayMode::SteadyOn);
    if (m_display)
        m_display->ShowMessageText();
    if (c.cbAutoClearEditor.Checked())
        c.edtMessageText.SetText(std::string());
    // Here Send depends on the editor's text alone, not on the display window as in the editor's
    // change handler.
    actMessageSend.SetEnabled(!c.edtMessageText.Text().empty());
    c.edtMessageText.SetEnabled(true);
    c.edMessageTime.SetEnabled(true);
    actMessageClear.SetEnabled(false);
    m_view.FocusMessageEditor();
}

void TMessageOverlay::tsMessageShow() {
    m_view.FocusMessageEditor();
}

} // namespace quorvane
