// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TCue.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

// The number a person sees for the cue at `index`: cues are numbered from 1, indices count from 0.
constexpr std::size_t CueNumber(std::size_t index) {
    return index + 1;
}

// A show: the cues the timer runs one after another. Any list of cues is a show, so the lists
// are open; the operations below keep index arithmetic in one place and refuse (return false,
// change nothing) an index that names no cue.
struct TShow {
    std::vector<TCue> Cues;
    // The names of the show file's columns that the program does not know, in the file's order;
    // saving writes them after the program's own.
    std::vector<std::string> ExtraColumns;

    std::size_t Count() const { return Cues.size(); }

    // The index of the cue numbered `number`; none for 0 and for a number past the last cue.
    std::optional<std::size_t> IndexOfNumber(std::size_t number) const;

    // Appends the cue and returns its index.
    std::size_t Add(TCue cue);
    // Puts the cue at `index`, before the cue that was there; Count() appends.
    bool Insert(std::size_t index, TCue cue);
    // Puts a copy of the cue right after it.
    bool Duplicate(std::size_t index);
    bool Delete(std::size_t index);
    // Takes the cue out at `from` and puts it back so that it ends up at `to`; the cues between
    // close up.
    bool Move(std::size_t from, std::size_t to);

    // The first cue that is not skipped after `index`, or before it; none past either end, when
    // only skipped cues remain, and for an index that names no cue.
    std::optional<std::size_t> Next(std::size_t index) const;
    std::optional<std::size_t> Previous(std::size_t index) const;
    // The first cue that is not skipped: where the show begins.
    std::optional<std::size_t> First() const;

    bool operator==(const TShow&) const = default;
};

} // namespace quorvane
