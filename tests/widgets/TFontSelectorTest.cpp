// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFontSelector.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Reads the box's item texts in order, so a test can compare the whole list against Entries in one
// check.
QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// Installed families as the font database names them on a typical desktop: the families that
// two foundries supply come once per foundry, with the foundry in brackets.
const QStringList kInstalled = {QStringLiteral("Nimbus Sans [urw]"),
                                QStringLiteral("DejaVu Sans"),
                                QStringLiteral("Nimbus Sans [UKWN]"),
                                QStringLiteral("Liberation Mono"),
                                QStringLiteral("Nimbus Mono PS [urw]"),
                                QStringLiteral("Nimbus Mono PS [UKWN]"),
                                QStringLiteral("cantarell"),
                                QStringLiteral("C059 [urw]"),
                                QStringLiteral("Z003"),
                                QStringLiteral("DejaVu Sans Mono"),
                                QStringLiteral("Cantarell")};

} // namespace

// Entries drops only a trailing bracketed foundry tag and then merges equal names, so "Nimbus Sans
// [urw]" and "Nimbus Sans [UKWN]" become one "Nimbus Sans". The merge is exact: "Cantarell" and
// "cantarell" both stay. The expected order ignores case, with "C059" first, then "Cantarell"
// before "cantarell", and "DejaVu Sans" after both.
TEST(TFontSelector, EntriesNameEachFamilyOnceWithoutItsFoundrySorted) {
    struct {
        const char* name;
        QStringList installed;
        QStringList entries;
    } cases[] = {
        {"a desktop's families with foundry duplicates",
         kInstalled,
         {QStringLiteral("C059"), QStringLiteral("Cantarell"), QStringLiteral("cantarell"),
          QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"),
          QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS"),
          QStringLiteral("Nimbus Sans"), QStringLiteral("Z003")}},
        {"a family from one foundry loses its tag as well",
         {QStringLiteral("Arial [Monotype]")},
         {QStringLiteral("Arial")}},
        {"brackets inside a name are part of it",
         {QStringLiteral("Font [Beta] Sans"), QStringLiteral("Font [Beta] Sans [xyz]")},
         {QStringLiteral("Font [Beta] Sans")}},
        {"no fonts at all", {}, {}},
    };
    // Each case carries its name into the failure message, so a failing case can be told apart
    // from the others.
    for (const auto& c : cases)
        EXPECT_EQ(TFontSelector::Entries(c.installed), c.entries) << c.name;
}

// Even with an empty list, a stored name is kept and reported, and setting it emits
// FontNameChanged once.
TEST(TFontSelector, WithNoFontsInstalledTheStoredNameIsStillSelectedAndReported) {
    TFontSelector selector(QStringList{}, nullptr);
    QSignalSpy changed(&selector, &TFontSelector::FontNameChanged);
    selector.SetFontName(QStringLiteral("Arial"));
    EXPECT_EQ(selector.FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(changed.count(), 1);
}

// The constructor fills the box with Entries of the installed list but selects nothing. An
// installed name is then selected where it already stands, without inserting an item.
TEST(TFontSelector, ListsTheEntriesAndSelectsAnInstalledNameInPlace) {
    TFontSelector selector(kInstalled, nullptr);
    EXPECT_EQ(Items(selector), TFontSelector::Entries(kInstalled));
    EXPECT_EQ(selector.currentIndex(), -1) << "nothing selected until loaded";
    selector.SetFontName(QStringLiteral("Nimbus Sans"));
    EXPECT_EQ(selector.FontName(), QStringLiteral("Nimbus Sans"));
    EXPECT_EQ(Items(selector), TFontSelector::Entries(kInstalled)) << "nothing added";
}

// A name that is not among the entries is inserted at index 0 and selected. Setting the same name
// again neither inserts a second copy nor emits again, so after two calls the spy still counts
// one.
TEST(TFontSelector, AStoredNameNotInstalledStandsAtTheTopAsStored) {
    TFontSelector selector(kInstalled, nullptr);
    const int installed = selector.count();
    QSignalSpy changed(&selector, &TFontSelector::FontNameChanged);
    selector.SetFontName(QStringLiteral("Arial"));
    EXPECT_EQ(selector.FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(selector.currentIndex(), 0);
    EXPECT_EQ(selector.count(), installed + 1);
    selector.SetFontName(QStringLiteral("Arial"));
    EXPECT_EQ(selector.count(), installed + 1) << "added once";
    ASSERT_EQ(changed.count(), 1) << "the program's change raises the event, once";
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Arial"));

    // A name saved with its foundry by an older list is shown as it was stored, too.
    selector.SetFontName(QStringLiteral("Nimbus Sans [urw]"));
    // The tagged name is shown exactly as stored and takes the place of "Arial" at the top; the
    // previous inserted name is removed, so the count stays one above the installed entries.
    EXPECT_EQ(selector.FontName(), QStringLiteral("Nimbus Sans [urw]"));
    EXPECT_EQ(selector.itemText(0), QStringLiteral("Nimbus Sans [urw]"));
    EXPECT_EQ(selector.count(), installed + 1) << "only the name stored now stands above the list";
    // Selecting an installed name removes the inserted top item, leaving exactly Entries. The
    // three signals are for "Arial", "Nimbus Sans [urw]" and "Z003".
    selector.SetFontName(QStringLiteral("Z003"));
    EXPECT_EQ(Items(selector), TFontSelector::Entries(kInstalled));
    EXPECT_EQ(changed.count(), 3) << "removing the old name changed no selection";

    // An empty name clears the selection to index -1, and FontName reads back empty.
    selector.SetFontName(QString());
    EXPECT_EQ(selector.currentIndex(), -1);
    EXPECT_EQ(selector.FontName(), QString());
}
