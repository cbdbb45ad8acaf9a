// SPDX-License-Identifier: GPL-3.0-or-later

#include "TShow.hpp"

#include <cctype>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A show of cues titled "A", "B", ...; a capital letter's cue runs, a small letter's is skipped.
TShow ShowOf(std::string_view letters) {
    // Upper-cases each letter for the title and marks the cue skipped when the letter was small.
    TShow show;
    for (char letter : letters) {
        TCue cue;
        cue.Title = std::string(1, static_cast<char>(std::toupper(letter)));
        cue.Skip = std::islower(letter) != 0;
        show.Add(std::move(cue));
    }
    return show;
}

// One letter per cue, so a string comparison checks both the order and the count.
std::string TitlesOf(const TShow& show) {
    std::string titles;
    for (const TCue& cue : show.Cues)
        titles += cue.Title;
    return titles;
}

TEST(TShow, EditsKeepTheOrderOfTheOtherCues) {
    TShow show = ShowOf("ABC");
    TCue inserted;
    inserted.Title = "X";
    EXPECT_TRUE(show.Insert(1, inserted));
    EXPECT_EQ(TitlesOf(show), "AXBC");
    // Index 4 in a four-cue show is accepted and appends.
    EXPECT_TRUE(show.Insert(4, inserted));
    EXPECT_EQ(TitlesOf(show), "AXBCX");
    EXPECT_TRUE(show.Delete(1));
    EXPECT_EQ(TitlesOf(show), "ABCX");
    // The copy goes directly after the original.
    EXPECT_TRUE(show.Duplicate(1));
    EXPECT_EQ(TitlesOf(show), "ABBCX");
    // Add returns the new cue's index: five cues before it, so 5.
    EXPECT_EQ(show.Add(inserted), 5u);
}

TEST(TShow, ADuplicateIsAWholeCopy) {
    TShow show = ShowOf("A");
    // Multi-line notes, EndsAt and an extra column are set so the equality covers more than the
    // title.
    show.Cues[0].Notes = "line one\nline two";
    show.Cues[0].EndsAt = 3600;
    show.Cues[0].ExtraColumns["Camera"] = "2";
    ASSERT_TRUE(show.Duplicate(0));
    EXPECT_EQ(show.Cues[1], show.Cues[0]);
}

struct MoveCase {
    const char* name;
    std::size_t from;
    std::size_t to;
    const char* titles;
};

// The moved cue ends up at index `to` of the result. Moving 1 to 2 and 2 to 1 both swap B and C,
// so both give ACBDE.
const MoveCase moveCases[] = {
    {"down to the end", 0, 4, "BCDEA"}, {"up to the start", 4, 0, "EABCD"},
    {"down by one", 1, 2, "ACBDE"},     {"up by one", 2, 1, "ACBDE"},
    {"onto itself", 2, 2, "ABCDE"},
};

TEST(TShow, MovePutsTheCueAtItsNewIndex) {
    for (const MoveCase& c : moveCases) {
        TShow show = ShowOf("ABCDE");
        EXPECT_TRUE(show.Move(c.from, c.to)) << c.name;
        EXPECT_EQ(TitlesOf(show), c.titles) << c.name;
    }
}

TEST(TShow, AnIndexThatNamesNoCueChangesNothing) {
    TShow show = ShowOf("AB");
    TCue cue;
    // Insert accepts the count itself but nothing past it; Move fails if either index is out of
    // range.
    EXPECT_FALSE(show.Insert(3, cue));
    EXPECT_FALSE(show.Duplicate(2));
    EXPECT_FALSE(show.Delete(2));
    EXPECT_FALSE(show.Move(2, 0));
    EXPECT_FALSE(show.Move(0, 2));
    EXPECT_EQ(TitlesOf(show), "AB");
}

struct StepCase {
    const char* name;
    const char* show; // small letters are skipped cues
    std::size_t from;
    std::optional<std::size_t> next;
    std::optional<std::size_t> previous;
};

// Small letters are skipped cues. Next and Previous are asked from an index even when that cue is
// skipped, and yield nullopt when only skipped cues lie that way.
const StepCase stepCases[] = {
    {"the middle of a show without skips", "ABC", 1, 2, 0},
    {"the first cue has no previous", "ABC", 0, 1, std::nullopt},
    {"the last cue has no next", "ABC", 2, std::nullopt, 1},
    {"skipped cues are passed over both ways", "AbcDeF", 3, 5, 0},
    {"only skipped cues after the last run cue", "ABcd", 1, std::nullopt, 0},
    {"only skipped cues before the first run cue", "abC", 2, std::nullopt, std::nullopt},
    {"a skipped cue itself steps to its neighbours", "AbC", 1, 2, 0},
    {"an index past the end", "AB", 2, std::nullopt, std::nullopt},
    {"a single cue", "A", 0, std::nullopt, std::nullopt},
};

TEST(TShow, NextAndPreviousPassOverSkippedCues) {
    for (const StepCase& c : stepCases) {
        const TShow show = ShowOf(c.show);
        EXPECT_EQ(show.Next(c.from), c.next) << c.name;
        EXPECT_EQ(show.Previous(c.from), c.previous) << c.name;
    }
}

TEST(TShow, TheShowBeginsAtItsFirstCueThatIsNotSkipped) {
    // First is the index of the first cue not skipped, or nullopt when every cue is skipped or
    // there are none.
    EXPECT_EQ(ShowOf("abC").First(), 2u);
    EXPECT_EQ(ShowOf("AB").First(), 0u);
    EXPECT_EQ(ShowOf("ab").First(), std::nullopt);
    EXPECT_EQ(TShow().First(), std::nullopt);
}

TEST(TShow, CuesAreNumberedFromOne) {
    const TShow show = ShowOf("ABC");
    // Numbers are indexes plus one; IndexOfNumber gives nullopt for 0 and for numbers above the
    // cue count.
    EXPECT_EQ(CueNumber(0), 1u);
    EXPECT_EQ(show.IndexOfNumber(1), 0u);
    EXPECT_EQ(show.IndexOfNumber(3), 2u);
    EXPECT_EQ(show.IndexOfNumber(0), std::nullopt);
    EXPECT_EQ(show.IndexOfNumber(4), std::nullopt);
}

} // namespace
