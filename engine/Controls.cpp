// SPDX-License-Identifier: GPL-3.0-or-later

#include "Controls.hpp"

namespace quorvane {

TControls::TControls() {
    // No watcher can be registered yet, so these setters notify nobody; they only set the starting
    // state.
    btEndActive.SetChecked(true);
    // EdStartHours, the hour editors' neighbours aside, gets no hint here; only the minute and
    // second editors of the start time get one.
    EdStartMinutes.SetHint("Start time minutes");
    EdStartSeconds.SetHint("Start time seconds");
    EdWarnHours.SetHint("Warning time hours");
    EdWarnMinutes.SetHint("Warning time minutes");
    EdWarnSeconds.SetHint("Warning time seconds");
    EdAutoPauseHours.SetHint("Auto pause time hours");
    EdAutoPauseMinutes.SetHint("Auto pause time minutes");
    EdAutoPauseSeconds.SetHint("Auto pause time seconds");
    // The five state text colours share one hint, while the background and message colours get
    // their own below.
    for (TColourSelector* c :
         {&EdRunColour, &EdPauseColour, &EdWarnColour, &EdExpiredColour, &EdStopColour})
        c->SetHint("Click to set the text colour");
    EdBackColour.SetHint("Click to set the background colour");
    EdMessageColour.SetHint("Click to set the message text colour");
    edCounterMode.SetHint("Choose the count / time display mode");
    edDisplayWidth.SetHint("Choose the way the counter is displayed");
    edTimeFontName.SetHint("Choose the font to use for the time in the display window");
    // Every hint only sets text; no checked state or value changes here, apart from btEndActive
    // above.
    cbMinimiseControlsToTray.SetHint(
        "Minimise the control window to a tray icon instead of the task bar");
    cbShowCountInTitleBar.SetHint("Show the countdown time in the title bar");
    cbQuickRestart.SetHint("Enables the quick restart function (via the space key)");
    cbShowTimePie.SetHint("Show the pie graphic beside the time");
    edCounterInterval.SetHint("Counter interval (N/A for clock mode)");
    // This hint goes to the looping check box next to the end sound.
    edSoundAtEndLoop.SetHint("Loop Until \"Set Start\" Is Pressed Again");
    edMessageTime.SetHint("Display message for this many seconds");
    edMessageFontName.SetHint("Choose the font to use for the message");
    // The two fitting check boxes get hints that match ApplyFitting in the display window.
    cbFitTime.SetHint("Draw the time as large as the display window allows");
    cbFitMessage.SetHint("Shrink the message until all of it fits the display window");
}

} // namespace quorvane
