// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowCsv.hpp"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Sets only a title and a duration, so each expected show below states just what its row sets and
// leaves every other field at its default.
TCue Titled(std::string title, std::int32_t duration = 0) {
    TCue cue;
    cue.Title = std::move(title);
    cue.Duration = duration;
    return cue;
}

// The read cases expect each parsed timecode at kCueTimecodeRate, whatever column it came from.
TTimecode Tc(int hours, int minutes, int seconds, int frames) {
    return TTimecode{hours, minutes, seconds, frames, kCueTimecodeRate};
}

// The show's ExtraColumns lists the unknown header names in file order, and each cue keeps its own
// values for them.
TShow ShowOf(std::vector<TCue> cues, std::vector<std::string> extraColumns = {}) {
    TShow show;
    show.Cues = std::move(cues);
    show.ExtraColumns = std::move(extraColumns);
    return show;
}

// Pairs a file's text with a captureless lambda, held as a function pointer, that builds the show
// the file must read as.
struct ReadCase {
    const char* name;
    const char* file;
    TShow (*show)();
};

const ReadCase readCases[] = {
    {"every column in the program's order", //
     "Title,Speaker,Notes,Duration,Ends At,Warning,Counter Mode,Scheduled Start,End Action,Skip\r\n"
     "Welcome,Ann,Doors close,5:00,,30s,Count Up (Zero to T+),19:00,Load Next,0\r\n"
     "Keynote,Bob,,,20:30,2m,Count Down (T+ to Tmin),,Run Next,1\r\n",
     [] {
         // 5:00 reads as 300 seconds, 30s as 30 and the Scheduled Start 19:00 as 19 × 3600 =
         // 68400.
         TCue welcome = Titled("Welcome", 300);
         welcome.Speaker = "Ann";
         welcome.Notes = "Doors close";
         welcome.Warning = 30;
         // The caption "Count Up (Zero to T+)" maps to CountUpToStart.
         welcome.Mode = CounterMode::CountUpToStart;
         welcome.ScheduledStart = 19 * 3600;
         welcome.EndAction = CueEndAction::LoadNext;
         // Keynote gives Ends At instead of a Duration, so its Duration stays 0, and 20:30 is 20 ×
         // 3600 + 1800 = 73800.
         TCue keynote = Titled("Keynote");
         keynote.Speaker = "Bob";
         keynote.EndsAt = 20 * 3600 + 1800;
         keynote.Warning = 120;
         keynote.Mode = CounterMode::CountDownToMin;
         keynote.EndAction = CueEndAction::RunNext;
         keynote.Skip = true;
         return ShowOf({welcome, keynote});
     }},
    {"quoted commas, doubled quotes and line breaks in fields, LF and CR LF alike",
     "Title,Notes\n"
     "\"Q&A, part 1\",\"Say \"\"thanks\"\"\r\nthen sit\nand wait\"\n"
     "\"\"\"Quoted\"\" title\",\",\"\r\n",
     [] {
         TCue first = Titled("Q&A, part 1");
         // Inside quotes a doubled quote becomes one, and the CR LF break reads back as a bare LF,
         // the same as the LF one.
         first.Notes = "Say \"thanks\"\nthen sit\nand wait";
         TCue second = Titled("\"Quoted\" title");
         // A quoted lone comma is a value, not a separator.
         second.Notes = ",";
         return ShowOf({first, second});
     }},
    {"a byte-order mark, semicolons, names in any order and case with spaces around",
     "\xEF\xBB\xBF  duration ;TITLE; skip \r\n"
     "1:00;Caf\xC3\xA9, bar;yes\r\n",
     [] {
         // The byte-order mark is dropped, semicolons separate the fields, and header names match
         // whatever their case and padding. The comma in the title is plain text because the
         // semicolon is the separator in this file.
         TCue cue = Titled("Caf\xC3\xA9, bar", 60);
         cue.Skip = true;
         return ShowOf({cue});
     }},
    {"unknown columns kept in their order with their values, a nameless column dropped",
     "Zeta,Title,Alpha,,Camera\r\n"
     "z1,One,a1,dropped,\r\n"
     ",Two,, ,2\r\n",
     [] {
         // The fourth header is empty, so its "dropped" value is thrown away. A cue keeps only the
         // extra values it fills: One has no Camera, and Two has no Zeta or Alpha, because a value
         // of one space counts as empty.
         TCue one = Titled("One");
         one.ExtraColumns = {{"Zeta", "z1"}, {"Alpha", "a1"}};
         TCue two = Titled("Two");
         two.ExtraColumns = {{"Camera", "2"}};
         return ShowOf({one, two}, {"Zeta", "Alpha", "Camera"});
     }},
    {"each duration form",
     "Title,Duration,Warning\r\n"
     "a,1:02:03,45:00\r\nb,90s,10m\r\nc,1h30m,1h\r\nd,2m30s,125\r\n",
     [] {
         // 1:02:03 is 3600 + 120 + 3 = 3723, 45:00 is 2700, 1h is 3600, and a bare 125 is seconds.
         TCue a = Titled("a", 3723);
         a.Warning = 2700;
         TCue b = Titled("b", 90);
         b.Warning = 600;
         TCue c = Titled("c", 5400);
         c.Warning = 3600;
         TCue d = Titled("d", 150);
         d.Warning = 125;
         return ShowOf({a, b, c, d});
     }},
    {"each time-of-day form",
     "Title,Ends At,Scheduled Start\r\n"
     "a,14:30,14:30:15\r\nb,2:30 PM,2:30 pm\r\nc,12:00 AM,12:00 PM\r\n",
     [] {
         // 14:30:15 is 52215, 2:30 PM and 2:30 pm are both 52200, and 12:00 AM is 0.
         TCue a = Titled("a");
         a.EndsAt = 52200;
         a.ScheduledStart = 52215;
         TCue b = Titled("b");
         b.EndsAt = 52200;
         b.ScheduledStart = 52200;
         TCue c = Titled("c");
         c.EndsAt = 0;
         c.ScheduledStart = 43200;
         return ShowOf({a, b, c});
     }},
    {"counter modes by number and caption, skip marks and end actions in any case",
     "Title,Counter Mode,Skip,End Action\r\n"
     "a,3,TRUE,load next\r\nb,count down (t+ to zero),x,\r\nc,,no,NONE\r\nd,2,false,run next\r\n",
     [] {
         // Counter Mode 3 reads as CountUpToMax and 2 as CountDownToMin. B's caption, in small
         // letters, names the mode a cue already has, so b sets none. TRUE and x mark a skip, no
         // and false do not, and NONE is the default end action.
         TCue a = Titled("a");
         a.Mode = CounterMode::CountUpToMax;
         a.Skip = true;
         a.EndAction = CueEndAction::LoadNext;
         TCue b = Titled("b");
         b.Skip = true;
         TCue c = Titled("c");
         TCue d = Titled("d");
         d.Mode = CounterMode::CountDownToMin;
         d.EndAction = CueEndAction::RunNext;
         return ShowOf({a, b, c, d});
     }},
    {"empty rows skipped, a row without a length lasts 0, short rows filled, extra empties taken",
     "\r\nTitle,Duration,Speaker\r\n\r\n,,\r\nNothing\r\nLong,10s,Al,,\r\n,,\r\n",
     [] {
         // Blank lines and rows of nothing but commas are skipped. Nothing, shorter than the
         // header, gets empty fields and a Duration of 0. Long's two empty fields past the three
         // columns are accepted.
         TCue cue = Titled("Long", 10);
         cue.Speaker = "Al";
         return ShowOf({Titled("Nothing"), cue});
     }},
    {"a header alone is an empty show", "Title\r\n", [] { return TShow(); }},
    {"timecodes in any column order, ';' or ':' before the frames, frames up to 29",
     "Start At Timecode,Title,ends at timecode,Warning\r\n"
     "01:00:00;00,Roll,01:02:30:29,10s\r\n"
     ",Live,,\r\n"
     "23:59:59:29,Late,,\r\n",
     [] {
         // ';' before the frames reads like ':', and the lower-case header still matches Ends At
         // Timecode. Live's empty timecode fields leave both unset.
         TCue roll = Titled("Roll");
         roll.StartAtTimecode = Tc(1, 0, 0, 0);
         roll.EndsAtTimecode = Tc(1, 2, 30, 29);
         roll.Warning = 10;
         TCue late = Titled("Late");
         late.StartAtTimecode = Tc(23, 59, 59, 29);
         return ShowOf({roll, Titled("Live"), late});
     }},
};

// Each case is read and compared, then written and read again. The second comparison checks that
// writing loses nothing the reader keeps, including the cues' order and their extra columns.
TEST(ShowCsv, ReadsEveryFormAndWritesWhatReadsBackTheSame) {
    for (const ReadCase& c : readCases) {
        const ShowOrError read = ReadShowCsv(c.file);
        const TShow* show = std::get_if<TShow>(&read);
        // On failure the variant holds a TShowFileError, and its message is printed with the case
        // name.
        ASSERT_NE(show, nullptr) << c.name << ": " << std::get<TShowFileError>(read).Message;
        EXPECT_EQ(*show, c.show()) << c.name;

        const std::string written = WriteShowCsv(*show);
        const ShowOrError reread = ReadShowCsv(written);
        ASSERT_TRUE(std::holds_alternative<TShow>(reread)) << c.name << "\n" << written;
        EXPECT_EQ(std::get<TShow>(reread), *show) << c.name << "\n" << written;
    }
}

// Titles count in characters: 200 two-byte letters are 400 bytes and still fit.
TEST(ShowCsv, ATitleOf200CharactersFitsWhateverItsBytes) {
    // Each "\xC3\xA9" is one character in two UTF-8 bytes, so the title is 400 bytes and 200
    // characters, the most a title may hold; the damage cases refuse 201.
    std::string title;
    for (int i = 0; i < 200; ++i)
        title += "\xC3\xA9";
    const ShowOrError read = ReadShowCsv("Title\r\n" + title + "\r\n");
    ASSERT_TRUE(std::holds_alternative<TShow>(read));
    EXPECT_EQ(std::get<TShow>(read).Cues.at(0).Title, title);
}

// The ten program columns come first, even when empty, then the show's extra columns, then "Only
// here", which only a cue names. Durations are written h:mm:ss, so 60 gives 0:01:00, and times of
// day hh:mm:ss, so 9 × 3600 + 5 gives 09:00:05.
TEST(ShowCsv, WritesTheProgramsColumnsThenTheExtraOnesQuotingOnlyWhereNeeded) {
    TCue plain = Titled("Opening", 3723);
    plain.ScheduledStart = 9 * 3600 + 5;
    plain.ExtraColumns = {{"Camera", "2"}};
    TCue awkward = Titled("Hello, \"world\"");
    awkward.Speaker = " padded ";
    awkward.Notes = "one\ntwo";
    awkward.EndsAt = 23 * 3600;
    awkward.Warning = 60;
    awkward.Mode = CounterMode::CountUpToMax;
    awkward.EndAction = CueEndAction::RunNext;
    awkward.Skip = true;
    awkward.ExtraColumns = {{"Only here", "x;y"}};

    // In the second row the title's quotes are doubled inside a quoted field, " padded " is quoted
    // to keep its spaces, and "x;y" is quoted because the reader also splits on semicolons.
    // Duration is empty because the cue has an Ends At.
    EXPECT_EQ(WriteShowCsv(ShowOf({plain, awkward}, {"Camera"})),
              "Title,Speaker,Notes,Duration,Ends At,Warning,Counter Mode,Scheduled Start,"
              "End Action,Skip,Camera,Only here\r\n"
              "Opening,,,1:02:03,,,Count Down (T+ to Zero),09:00:05,None,0,2,\r\n"
              "\"Hello, \"\"world\"\"\",\" padded \",\"one\ntwo\",,23:00:00,0:01:00,"
              "Count Up (T- to Tmax),,Run Next,1,,\"x;y\"\r\n");
}

// A timecode column appears only when some cue sets that timecode. It goes after the program
// columns and before the extra ones, with Ends At Timecode ahead of Start At Timecode when both
// appear. A cue with an Ends At Timecode writes an empty Duration.
TEST(ShowCsv, WritesATimecodeColumnOnlyWhenACueOfTheShowHasThatTimecode) {
    const std::string header = "Title,Speaker,Notes,Duration,Ends At,Warning,Counter Mode,"
                               "Scheduled Start,End Action,Skip";
    const std::string plainRow = "Plain,,,0:05:00,,,Count Down (T+ to Zero),,None,0";
    TCue plain = Titled("Plain", 300);
    plain.ExtraColumns = {{"Camera", "2"}};
    TCue starts = Titled("Starts");
    starts.StartAtTimecode = Tc(1, 0, 0, 0);
    TCue ends = Titled("Ends");
    ends.EndsAtTimecode = Tc(1, 2, 3, 4);
    // Not a cue the program makes; the file must still read back.
    TCue both = Titled("Both");
    both.EndsAt = 14 * 3600;
    // On writing, Ends At wins and the timecode is not written, so the row names only one end.
    both.EndsAtTimecode = Tc(1, 0, 0, 0);
    struct Row {
        const char* name;
        std::vector<TCue> cues;
        std::string file;
    };
    const Row rows[] = {
        {"a show without timecode is written as it always was",
         {plain},
         header + ",Camera\r\n" + plainRow + ",2\r\n"},
        {"a Start At Timecode alone brings only its column, before the extra ones",
         {plain, starts},
         header + ",Start At Timecode,Camera\r\n" + plainRow + ",,2\r\n" +
             "Starts,,,0:00:00,,,Count Down (T+ to Zero),,None,0,01:00:00:00,\r\n"},
        {"an Ends At Timecode replaces the duration",
         {ends, starts},
         header + ",Ends At Timecode,Start At Timecode,Camera\r\n" +
             "Ends,,,,,,Count Down (T+ to Zero),,None,0,01:02:03:04,,\r\n" +
             "Starts,,,0:00:00,,,Count Down (T+ to Zero),,None,0,,01:00:00:00,\r\n"},
        {"a cue that ends at a time of day writes no Ends At Timecode",
         {both},
         header + ",Camera\r\nBoth,,,,14:00:00,,Count Down (T+ to Zero),,None,0,\r\n"},
    };
    // Each row checks the exact bytes and that the reader accepts them. It does not compare the
    // reread show, since Both loses its timecode on writing.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TShow show = ShowOf(row.cues, {"Camera"});
        const std::string written = WriteShowCsv(show);
        EXPECT_EQ(written, row.file);
        EXPECT_TRUE(std::holds_alternative<TShow>(ReadShowCsv(written)));
    }
}

// Each damaged file comes with the line the error must name and the whole message expected.
struct DamageCase {
    const char* name;
    std::string file;
    std::size_t line;
    std::string message;
};

// Four columns, so a fifth field is one too many. Duration is the third field and Ends At the
// fourth.
const std::string kHeader = "Title,Notes,Duration,Ends At\r\n";

const DamageCase damageCases[] = {
    {"a bad duration names the physical line, after a note over two lines and a blank line",
     kHeader + "a,,1:00\r\nb,\"two\r\nlines\",2:00\r\n\r\nc,,3:00\r\nd,,7 minutes\r\n", 7,
     "Line 7: \"7 minutes\" is not a duration (write 1:02:03, 45:00, 90s, 10m or 1h30m)."},
    {"an unterminated quote names the line where it opened",
     kHeader + "a,,1:00\r\nb,\"never closed,2:00\r\nc,,3:00\r\n", 3,
     "Line 3: a quote opened here is never closed."},
    {"a quote that opens in a later field of a row", kHeader + "a,x\r\nb,\"open\r\nstill\r\n", 3,
     "Line 3: a quote opened here is never closed."},
    {"both Duration and Ends At", kHeader + "a,,1:00,14:00\r\n", 2,
     "Line 2: the cue has both a Duration and an Ends At; give only one of them."},
    {"a title over 200 characters", kHeader + std::string(201, 't') + ",,1:00\r\n", 2,
     "Line 2: the title is longer than 200 characters."},
    {"a title over two lines", kHeader + "\"a\nb\",,1:00\r\n", 2,
     "Line 2: the title runs over more than one line; a title is one line."},
    {"a duration past 99:59:59", kHeader + "a,,100:00:00\r\n", 2,
     "Line 2: \"100:00:00\" is longer than 99:59:59."},
    {"a bad time of day", kHeader + "a,,,25:00\r\n", 2,
     "Line 2: \"25:00\" is not a time of day (write 14:30, 14:30:15 or 2:30 PM)."},
    {"a bad warning", "Title,Warning\r\na,soon\r\n", 2,
     "Line 2: \"soon\" is not a duration (write 1:02:03, 45:00, 90s, 10m or 1h30m)."},
    {"a bad counter mode", "Title,Counter Mode\r\na,4\r\n", 2,
     "Line 2: \"4\" is not a counter mode (write Count Down (T+ to Zero), Count Up (Zero to T+), "
     "Count Down (T+ to Tmin), Count Up (T- to Tmax) or 0 to 3)."},
    {"a bad end action", "Title,End Action\r\na,Stop\r\n", 2,
     "Line 2: \"Stop\" is not an end action (write None, Load Next or Run Next)."},
    {"a bad skip mark", "Title,Skip\r\na,maybe\r\n", 2,
     "Line 2: \"maybe\" is not a Skip mark (write 1 or 0, yes or no, true or false, x or "
     "nothing)."},
    {"a timecode with a frame past 29", "Title,Ends At Timecode\r\na,01:00:00:30\r\n", 2,
     "Line 2: the Ends At Timecode \"01:00:00:30\" is not a timecode (write HH:MM:SS:FF, such as "
     "01:00:00:00, with frames 0 to 29)."},
    {"a timecode without frames", "Title,Start At Timecode\r\na,\r\nb,01:00:00\r\n", 3,
     "Line 3: the Start At Timecode \"01:00:00\" is not a timecode (write HH:MM:SS:FF, such as "
     "01:00:00:00, with frames 0 to 29)."},
    {"both Duration and Ends At Timecode",
     "Title,Ends At Timecode,Duration\r\na,01:00:00:00,5:00\r\n", 2,
     "Line 2: the cue has both a Duration and an Ends At Timecode; give only one of them."},
    {"both Ends At and Ends At Timecode",
     "Title,Ends At,Ends At Timecode\r\na,14:00,\r\nb,14:00,01:00:00:00\r\n", 3,
     "Line 3: the cue has both an Ends At and an Ends At Timecode; give only one of them."},
    {"all three ends", "Title,Ends At,Ends At Timecode,Duration\r\na,14:00,01:00:00:00,5:00\r\n", 2,
     "Line 2: the cue has a Duration, an Ends At and an Ends At Timecode; give only one of them."},
    {"text after a closing quote", kHeader + "\"a\"b,,1:00\r\n", 2,
     "Line 2: a quoted field goes on after its closing quote."},
    {"more fields than columns", kHeader + "a,,1:00,,extra\r\n", 2,
     "Line 2: the row has 5 fields, but the header names only 4 columns."},
    {"a column named twice, whatever the case", "Title,Notes, notes\r\n", 1,
     "Line 1: the header names the column \"notes\" twice."},
    {"no Title column", "Name,Duration\r\na,1:00\r\n", 1,
     "Line 1: the header row has no \"Title\" column."},
    {"an empty file", "", 1, "Line 1: the file has no header row."},
    {"a file of blank lines", "\r\n\n,,\r\n", 1, "Line 1: the file has no header row."},
};

// Each case must fail to read, and its error must give both the expected line and the exact
// message.
TEST(ShowCsv, ADamagedFileGivesTheLineAndTheProblem) {
    for (const DamageCase& c : damageCases) {
        const ShowOrError read = ReadShowCsv(c.file);
        ASSERT_TRUE(std::holds_alternative<TShowFileError>(read)) << c.name;
        EXPECT_EQ(std::get<TShowFileError>(read).Line, c.line) << c.name;
        EXPECT_EQ(std::get<TShowFileError>(read).Message, c.message) << c.name;
    }
}

} // namespace
