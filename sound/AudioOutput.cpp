// SPDX-License-Identifier: GPL-3.0-or-later

#include "AudioOutput.hpp"

namespace quorvane {

bool IsValidSpeakerConfig(std::uint32_t config) {
    // The low byte must be at most 9; bits 8–15 and 24–31 must be zero.
    return (config & 0xFF) <= 9 && (config & 0xFF00FF00u) == 0;
}

} // namespace quorvane
