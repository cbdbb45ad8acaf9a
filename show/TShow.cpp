// SPDX-License-Identifier: GPL-3.0-or-later

#include "TShow.hpp"

#include <algorithm>
#include <iterator>

namespace quorvane {

std::optional<std::size_t> TShow::IndexOfNumber(std::size_t number) const {
    // Numbers run from 1 to Count(): with three cues, 3 gives index 2, while 0 and 4 give none.
    if (number == 0 || number > Count()) {
        return std::nullopt;
    }
    return number - 1;
}

std::size_t TShow::Add(TCue cue) {
    Cues.push_back(std::move(cue));
    // The new cue is the last one, so its index is one less than the new size.
    return Cues.size() - 1;
}

bool TShow::Insert(std::size_t index, TCue cue) {
    // An index equal to Count() is accepted and appends; only larger ones are refused.
    if (index > Count()) {
        return false;
    }
    Cues.insert(Cues.begin() + static_cast<std::ptrdiff_t>(index), std::move(cue));
    return true;
}

bool TShow::Duplicate(std::size_t index) {
    if (index >= Count()) {
        return false;
    }
    // A copy first: inserting may move the vector, and with it the original.
    TCue copy = Cues[index];
    return Insert(index + 1, std::move(copy));
}

bool TShow::Delete(std::size_t index) {
    if (index >= Count()) {
        return false;
    }
    Cues.erase(Cues.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool TShow::Move(std::size_t from, std::size_t to) {
    if (from >= Count() || to >= Count()) {
        return false;
    }
    const auto at = [this](std::size_t index) {
        return Cues.begin() + static_cast<std::ptrdiff_t>(index);
    };
    // Moving forward turns [from, to] left by one: A B C D E with from 1 and to 3 gives A C D B E.
    if (from < to) {
        std::rotate(at(from), at(from + 1), at(to + 1));
    } else {
        // Moving back turns [to, from] right by one, so the cue lands at `to` and the cues between
        // shift up; when from equals to, nothing moves.
        std::rotate(at(to), at(from), at(from + 1));
    }
    return true;
}

std::optional<std::size_t> TShow::Next(std::size_t index) const {
    if (index >= Count()) {
        return std::nullopt;
    }
    for (std::size_t next = index + 1; next < Count(); ++next) {
        if (!Cues[next].Skip) {
            return next;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> TShow::Previous(std::size_t index) const {
    if (index >= Count()) {
        return std::nullopt;
    }
    // The test comes before the decrement, so the search starts at index − 1 and index 0 finds
    // none.
    for (std::size_t previous = index; previous-- > 0;) {
        if (!Cues[previous].Skip) {
            return previous;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> TShow::First() const {
    // An empty show, or one whose cues are all skipped, has no first cue.
    const auto first =
        std::find_if(Cues.begin(), Cues.end(), [](const TCue& cue) { return !cue.Skip; });
    if (first == Cues.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::distance(Cues.begin(), first));
}

} // namespace quorvane
