// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TShow.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace quorvane {

// Why a show file could not be read.
struct TShowFileError {
    // The physical line, from 1, where the bad row starts; for a quote that is never closed, the
    // line where it opened.
    std::size_t Line = 0;
    // One sentence that starts with "Line <n>: ".
    std::string Message;

    bool operator==(const TShowFileError&) const = default;
};

using ShowOrError = std::variant<TShow, TShowFileError>;

// Reads a show file: CSV as RFC 4180 describes it, UTF-8, with a header row naming the columns.
// The columns come in any order and are found by name, without regard to letter case or the
// spaces around it; the others are kept, with their values, in the show's ExtraColumns and the
// cues', and a column without a name is ignored. A byte-order mark is skipped; the separator is
// a comma or, when the header row holds more of them, a semicolon; quoted fields may hold
// separators, doubled quotes and line breaks (read as "\n"); lines end in CR LF or LF. Rows whose
// fields are all empty are skipped. Bad input is never thrown: it gives the error of the first
// bad row.
ShowOrError ReadShowCsv(std::string_view text);

// The show as a show file that ReadShowCsv reads back as the same show: the program's columns in
// their order, then the show's extra columns and any other extra column a cue holds; commas
// between fields, CR LF after every row, quotes only around fields that need them; durations as
// h:mm:ss, times of day as HH:MM:SS, end actions and counter modes by name, Skip as 1 or 0,
// timecodes as HH:MM:SS:FF. The timecode columns are written only when a cue of the show has
// that timecode, so that a show without timecode is written as it always was.
std::string WriteShowCsv(const TShow& show);

// Appends one field of a CSV row, quoted only when it holds a separator, a quote, a line break or
// blanks at either end, which a reader would otherwise cut, take apart or trim.
void AppendCsvField(std::string& out, std::string_view field);

} // namespace quorvane
