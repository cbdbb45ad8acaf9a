// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ControlModel.hpp"

namespace quorvane {

// Every control of the control window that the engine and the settings read or set.
struct TControls {
    // Times
    TSpinEdit EdStartHours{0, 99, 0}, EdStartMinutes{0, 59, 0}, EdStartSeconds{0, 59, 0};
    TSpinEdit EdWarnHours{0, 99, 0}, EdWarnMinutes{0, 59, 0}, EdWarnSeconds{0, 59, 0};
    TSpinEdit EdAutoPauseHours{0, 99, 0}, EdAutoPauseMinutes{0, 59, 0},
        EdAutoPauseSeconds{0, 59, 0};
    TCheck btEndActive, btWarnActive, btAutoPauseActive;
    TCaption gbStartPosition{"Start Time"};
    // Colours
    TColourSelector EdRunColour, EdPauseColour, EdWarnColour, EdExpiredColour, EdStopColour,
        EdBackColour, EdMessageColour;
    TSelector edPauseDisplayMode{{"Steady On", "Blanked", "Flashing"}};
    TSelector edWarningDisplayMode{{"Steady On", "Flashing"}};
    TSelector edExpiredDisplayMode{{"Steady On", "Blanked", "Flashing"}};
    TSelector edStopDisplayMode{{"Steady On", "Blanked", "Flashing"}};
    TSelector edMessageDisplayMode{{"Steady On", "Flashing"}, 0};
    TCheck cbTransparent;
    // Options
    TSelector edCounterMode{{"Count Down (T+ to Zero)", "Count Up (Zero to T+)",
                             "Count Down (T+ to Tmin)", "Count Up (T- to Tmax)",
                             "12 Hour Clock hh:mm:ss", "24 Hour Clock hh:mm:ss",
                             "12 Hour Clock hh:mm", "24 Hour Clock hh:mm"}};
    TSelector edDisplayWidth{{"Always Full Width", "Suppress Leading Zeros", "Maintain Max Width",
                              "Whole Time As Seconds"}};
    TTextEdit edTimeFontName;
    TSpinEdit edTimeFontSize{24, 999, 24};
    TCheck cbBorderless, cbStayOnTop, cbMinimiseControlsToTray, cbShowCountInTitleBar,
        cbQuickRestart, cbShowTimePie;
    TSpinEdit edCounterInterval{50, 5000, 1000};
    // Sound
    TTextEdit edSoundTiming, edSoundAtEnd;
    TCheck edSoundAtEndLoop;
    // Message
    TTextEdit edtMessageText;
    TSpinEdit edMessageTime{0, 10, 5};
    TCheck cbAutoClearEditor;
    TSelector edMessageMode{{"Msg Replaces Time", "Msg Above Time", "Msg Above Time (Auto Centre)",
                             "Msg Below Time", "Msg Below Time (Auto Centre)"},
                            4};
    TTextEdit edMessageFontName;
    TSpinEdit edMessageFontSize{24, 200, 24};
    // View menu
    TCheck MnDisplayWindow;
    // The display window on a chosen screen, full screen, its texts fitted to it. The screen is
    // named as the windowing system names it; empty: where the window was placed.
    TCheck cbFitTime, cbFitMessage, MnFullScreen;
    TTextEdit MnDisplayScreen;

    TControls();
};

} // namespace quorvane
