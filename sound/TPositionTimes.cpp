// SPDX-License-Identifier: GPL-3.0-or-later

#include "TPositionTimes.hpp"

#include "EAssertionFailed.hpp"

#include <cmath>

namespace quorvane {

void TPositionTimes::AddPositionTime(std::int32_t bufferStart, std::int32_t bufferEnd,
                                     std::int64_t timeStart, std::int64_t timeEnd) {
    // The slot is written before the checks, so a slot that fails them is still stored and the
    // index does not move.
    m_slots[static_cast<std::size_t>(m_index)] = {bufferStart, bufferEnd, timeStart, timeEnd};
    CbAssert(timeStart <= timeEnd, "Internal Error: Time Start higher then Time End");
    CbAssert(bufferStart < bufferEnd, "Internal Error: Position Start not less than Position End");
    // Wraps round, so the 51st add overwrites the first slot.
    m_index = (m_index + 1) % kSlots;
}

std::int64_t TPositionTimes::GetPosTime(std::int32_t cursor) const {
    // Starts at the slot written last, so newer data wins where spans overlap.
    int i = (m_index + kSlots - 1) % kSlots;
    while (i != m_index) {
        const TSlot& s = m_slots[static_cast<std::size_t>(i)];
        if (s.BufferStart <= cursor && cursor < s.BufferEnd) {
            // Example: slot [1000, 3000) over times [0, 20000000) with cursor 2000 gives share
            // 0.5, offset 10000000 and 1000 ms.
            const double share = static_cast<double>(cursor - s.BufferStart) /
                                 static_cast<double>(s.BufferEnd - s.BufferStart);
            const auto offset = static_cast<std::int64_t>(
                std::trunc(share * static_cast<double>(s.TimeEnd - s.TimeStart)));
            return (s.TimeStart + offset) / 10000;
        }
        i = (i + kSlots - 1) % kSlots;
    }
    // Reached when no slot holds the cursor; this raises EAssertionFailed.
    CbAssert(false, "Internal Error: GetPosTime");
    return 0;
}

} // namespace quorvane
