// SPDX-License-Identifier: GPL-3.0-or-later

#include "DisplayLayout.hpp"

#include <algorithm>

namespace quorvane {

TLabelBands DockLabels(const TDisplayLayout& layout, int clientHeight) {
    int top = 0;
    // Top and bottom docks move their edges inward only when the label is visible, so a hidden
    // label is given a band but leaves its room to the other. With a client height of 400, the
    // default time (top, 125) gets {0, 125} and the message (bottom, 133) gets {267, 133}.
    int bottom = clientHeight;
    TLabelBands bands;
    const auto place = [&](const TLabelLayout& label, TBand& band, TDock pass) {
        if (label.Dock != pass)
            return;
        switch (pass) {
        case TDock::Top:
            band = {top, label.Height};
            if (label.Visible)
                top += label.Height;
            break;
        case TDock::Bottom:
            band = {bottom - label.Height, label.Height};
            if (label.Visible)
                bottom -= label.Height;
            break;
        case TDock::Client:
            // The client-filling label gets whatever lies between the two edges, clamped to 0
            // where docked labels overlap, for example a 125-high top label in a 100-high area.
            band = {top, std::max(0, bottom - top)};
            break;
        }
    };
    for (TDock pass : {TDock::Top, TDock::Bottom, TDock::Client}) {
        place(layout.Time, bands.Time, pass);
        place(layout.Message, bands.Message, pass);
    }
    return bands;
}

TDisplayLayout ArrangeLayout(const TDisplayLayout& current, int messageMode, bool messageEmpty,
                             int clientHeight, int digitHeight, int pieHeight) {
    TDisplayLayout layout = current;
    TLabelLayout& time = layout.Time;
    TLabelLayout& message = layout.Message;
    const int halfPie = pieHeight / 2;

    // An empty message in modes 0, 2 or 4 is hidden and the time fills the area, centred. The pie
    // goes to the middle of the time's band: client height 400 and pie height 50 give 400 / 2 - 25
    // = 175.
    if (messageEmpty && (messageMode == 0 || messageMode == 2 || messageMode == 4)) {
        message.Visible = false;
        time = {true, TDock::Client, time.Height, TTextPlace::Centre};
        layout.PieTop = DockLabels(layout, clientHeight).Time.Height / 2 - halfPie;
        return layout;
    }
    switch (messageMode) {
    case 0:
        // The message takes the whole window; the pie stays where it was, over the message.
        time.Visible = false;
        message = {true, TDock::Client, message.Height, TTextPlace::Centre};
        break;
    case 1:
    case 2: {
        // The upper label gets the smaller half of an odd height.
        message = {true, TDock::Top, clientHeight / 2, TTextPlace::Bottom};
        time = {true, TDock::Client, time.Height, TTextPlace::Top};
        const TBand band = DockLabels(layout, clientHeight).Time;
        // The pie is centred on the middle of a digit at the top of the time's band. With client
        // height 401, the message gets 200 and the time {200, 201}; digit height 80 and pie 50
        // give 200 + 40 - 25 = 215.
        layout.PieTop = band.Top + digitHeight / 2 - halfPie;
        break;
    }
    case 3:
    case 4: {
        time = {true, TDock::Top, clientHeight / 2, TTextPlace::Bottom};
        message = {true, TDock::Client, message.Height, TTextPlace::Top};
        const TBand band = DockLabels(layout, clientHeight).Time;
        // The pie is centred on a digit at the bottom of the time's band: with band {0, 200},
        // digit 80 and pie 50, 200 - 40 - 25 = 135.
        layout.PieTop = band.Top + band.Height - digitHeight / 2 - halfPie;
        break;
    }
    // Any other mode, -1 among them, returns the current layout unchanged.
    default:
        break;
    }
    return layout;
}

} // namespace quorvane
