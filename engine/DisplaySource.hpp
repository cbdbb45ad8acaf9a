// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ControlModel.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace quorvane {

// The font of one of the display window's labels.
struct TDisplayFont {
    // The family to set; nothing keeps the family the label has.
    std::optional<std::string> Family;
    int Points = 48;

    bool operator==(const TDisplayFont&) const = default;
};

// Whether a font family is installed on this desktop.
using TFontInstalled = std::function<bool(const std::string& family)>;

// The font chosen by a font name and a size editor: sizes in points as they are, never fitted
// to the window, 48 for a size that is no positive number; an empty name keeps the family, and
// a font that is not installed is Arial.
TDisplayFont ChooseDisplayFont(const TTextEdit& name, const TSpinEdit& size,
                               const TFontInstalled& installed);

// What blackout and the attention blink put over what the state shows.
struct TOperatorEffects {
    // Blackout: only the background shows. It stands over the attention blink.
    bool Dark = false;
    // The attention blink: the whole time and the message, in AlertColour, whatever the
    // state's display mode shows.
    bool Attention = false;
    // Neither digits nor message show: blackout, or the blink's hidden half.
    bool Hidden = false;
    Colour AlertColour = 0;
};

// The display window's screen and the size of its texts.
struct TScreenSettings {
    // "Fit Time To Window" and "Fit Message To Window".
    bool FitTime = false;
    bool FitMessage = false;
    // "Full Screen".
    bool FullScreen = false;
    // The chosen screen, named as the windowing system names it; empty: as placed.
    std::string DisplayScreen;
};

// What the display window reads of the engine. The window shows what this says and decides
// nothing of its own. UI thread only.
class IDisplaySource {
public:
    virtual ~IDisplaySource() = default;
    // The formatted time, whatever the display mode shows of it.
    virtual const std::string& TimeText() const = 0;
    // The message label's text outside the flash: the message while one shows.
    virtual std::string DisplayedMessage() const = 0;
    // The text sent last; the layout keeps room for a message only while there is one.
    virtual const std::string& MessageText() const = 0;
    // The item index of the message mode selector, -1 for none.
    virtual int MessageMode() const = 0;
    virtual bool PieVisible() const = 0;
    virtual std::optional<std::pair<double, double>> PieSegments() const = 0;
    virtual TDisplayFont TimeFont(const TFontInstalled& installed) const = 0;
    virtual TDisplayFont MessageFont(const TFontInstalled& installed) const = 0;
    // Whether the window has no border in its normal state.
    virtual bool Borderless() const = 0;
    virtual TOperatorEffects OperatorEffects() const = 0;
    virtual TScreenSettings Screens() const = 0;
    // The window left full screen of its own accord (a double-click): "Full Screen" follows.
    virtual void FullScreenLeft() = 0;
    // The one call back: a display window that comes into view shows the current state afresh.
    virtual void DisplayShown() = 0;
};

} // namespace quorvane
