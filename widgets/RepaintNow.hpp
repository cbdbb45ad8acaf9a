// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace quorvane {

// Paints what waits to be painted in every window and runs nothing else: no key, no timer, no
// socket and no queued call. For the places that must show a change on the screen before they go
// on (a sound that starts, a font that must show at once) while no other command may run inside
// them: a remote command read from a socket there would run in the middle of the one that is
// executing.
void RepaintWindowsNow();

} // namespace quorvane
