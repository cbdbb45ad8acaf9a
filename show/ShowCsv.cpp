// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowCsv.hpp"

#include "CueTimeText.hpp"
#include "TimeSplit.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace quorvane {

namespace {

// The program's own columns, in the order a show file is written.
enum Column : std::size_t {
    // The values index kColumnNames, the reader's column map and the writer's field array, so all
    // three share this order; ColumnCount sizes them.
    Title,
    Speaker,
    Notes,
    Duration,
    EndsAt,
    Warning,
    Mode,
    ScheduledStart,
    EndAction,
    Skip,
    EndsAtTimecode,
    StartAtTimecode,
    ColumnCount
};

// Header names are matched to these without regard to ASCII case; the writer puts them out as
// spelled here.
constexpr std::array<std::string_view, ColumnCount> kColumnNames = {
    "Title",        "Speaker",          "Notes",
    "Duration",     "Ends At",          "Warning",
    "Counter Mode", "Scheduled Start",  "End Action",
    "Skip",         "Ends At Timecode", "Start At Timecode"};

// A show without timecode keeps the file it always had: these columns are written only when a
// cue of the show uses them.
bool WrittenOnlyWhenUsed(std::size_t column) {
    return column == EndsAtTimecode || column == StartAtTimecode;
}

// Dropped from the front of a file that is read; the writer never puts it out.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only A to Z fold; all other bytes, UTF-8 included, must be equal.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Characters, not bytes: UTF-8 continuation bytes do not start one.
std::size_t CodePoints(std::string_view text) {
    // A byte of the form 10xxxxxx continues a character, so "é", two bytes, counts once.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

struct TRecord {
    // The physical line, from 1, on which the record starts, for error messages.
    std::size_t Line = 0;
    std::vector<std::string> Fields;

    // A blank line gives one empty field and ",,," gives four, so both count as empty and the
    // reader skips them.
    bool IsEmpty() const {
        return std::all_of(Fields.begin(), Fields.end(),
                           [](const std::string& field) { return field.empty(); });
    }
};

// Cuts the text into records, counting physical lines so that errors can name them.
class TCsvCutter {
public:
    // Keeps a view of `text`, which must outlive the cutter.
    TCsvCutter(std::string_view text, char separator)
        : m_text(text)
        , m_separator(separator) {}

    bool AtEnd() const { return m_position >= m_text.size(); }

    // The next record into `record`, reusing its fields' storage; an error for broken quoting.
    std::optional<TShowFileError> Next(TRecord& record) {
        // Fields are reused by index and the vector is cut back to the count at the end, so one
        // record reused across rows keeps its strings' storage.
        record.Line = m_line;
        std::size_t fieldCount = 0;
        for (;;) {
            if (fieldCount == record.Fields.size()) {
                record.Fields.emplace_back();
            }
            std::string& field = record.Fields[fieldCount++];
            field.clear();
            if (std::optional<TShowFileError> error = TakeField(field, record.Line)) {
                return error;
            }
            // Text that ends without a line end closes the last record.
            if (AtEnd()) {
                break;
            }
            const char c = m_text[m_position];
            if (c == m_separator) {
                // A separator as the last byte still yields a further empty field: "a," gives "a"
                // and "".
                ++m_position;
                continue;
            }
            // TakeField stops only at the separator, CR, LF or the end of the text, so a line end
            // is waiting here.
            TakeLineEnd();
            break;
        }
        record.Fields.resize(fieldCount);
        return std::nullopt;
    }

private:
    // Requires m_position to be inside the text.
    bool AtLineEnd() const { return m_text[m_position] == '\n' || m_text[m_position] == '\r'; }

    // CR LF is one line end, as is a lone CR or LF; each advances the line count once.
    void TakeLineEnd() {
        if (m_text[m_position] == '\r' && m_position + 1 < m_text.size() &&
            m_text[m_position + 1] == '\n') {
            ++m_position;
        }
        ++m_position;
        ++m_line;
    }

    std::optional<TShowFileError> TakeField(std::string& field, std::size_t recordLine) {
        // Blanks before an opening quote are layout, not content.
        std::size_t start = m_position;
        while (start < m_text.size() && IsBlank(m_text[start])) {
            ++start;
        }
        // Blanks before text that does not open a quote stay in the field; readers trim most
        // columns later.
        if (start < m_text.size() && m_text[start] == '"') {
            m_position = start;
            return TakeQuotedField(field, recordLine);
        }
        // find_first_of gives npos when no stop follows; min turns that into the end of the text.
        const std::size_t end = std::min(m_text.find_first_of(m_stops, m_position), m_text.size());
        field.assign(m_text.substr(m_position, end - m_position));
        m_position = end;
        return std::nullopt;
    }

    std::optional<TShowFileError> TakeQuotedField(std::string& field, std::size_t recordLine) {
        // The unclosed-quote error names the line where the quote opened, not the one where the
        // search ran out.
        const std::size_t openLine = m_line;
        ++m_position;
        for (;;) {
            const std::size_t stop = m_text.find_first_of("\"\r\n", m_position);
            if (stop == std::string_view::npos) {
                return TShowFileError{openLine, "Line " + std::to_string(openLine) +
                                                    ": a quote opened here is never closed."};
            }
            field.append(m_text.substr(m_position, stop - m_position));
            m_position = stop;
            // A line break inside quotes, CR, LF or CR LF alike, is stored as one LF and still
            // counted, so later line numbers stay right.
            if (m_text[stop] != '"') {
                field += '\n';
                TakeLineEnd();
                continue;
            }
            // A doubled quote is one quote character in the field: "say ""hi""" holds say "hi".
            if (stop + 1 < m_text.size() && m_text[stop + 1] == '"') {
                field += '"';
                m_position = stop + 2;
                continue;
            }
            m_position = stop + 1;
            break;
        }
        // Blanks after the closing quote are dropped.
        while (!AtEnd() && IsBlank(m_text[m_position])) {
            ++m_position;
        }
        // Only the separator, a line end or the end of the text may follow the closing quote: "a"b
        // is an error.
        if (!AtEnd() && m_text[m_position] != m_separator && !AtLineEnd()) {
            return TShowFileError{recordLine, "Line " + std::to_string(recordLine) +
                                                  ": a quoted field goes on after its closing "
                                                  "quote."};
        }
        return std::nullopt;
    }

    std::string_view m_text;
    char m_separator;
    // find_first_of reads this as a null-terminated string, so the stops are the separator, CR and
    // LF. It copies m_separator, which is declared earlier and so set first; moving this member
    // above it would copy an unset value.
    const char m_stops[4] = {m_separator, '\r', '\n', '\0'};
    std::size_t m_position = 0;
    // Lines count from 1.
    std::size_t m_line = 1;
};

// A semicolon when the header row, outside quotes, holds more semicolons than commas.
char SeparatorOf(std::string_view text) {
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    bool quoted = false;
    for (char c : text) {
        // A doubled quote toggles twice and leaves the state as it was, so separators inside
        // quoted fields are never counted.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            // Only the header row, which is the first row that has anything in it.
            if (commas + semicolons > 0) {
                // Lines before the first comma or semicolon, blank or not, are passed over; the
                // count ends at the first line end that follows one. "Title;Duration;Notes" gives
                // two semicolons and no commas, so ';'.
                break;
            }
        } else if (!quoted) {
            commas += c == ',';
            semicolons += c == ';';
        }
    }
    // A tie, none of either included, gives a comma.
    return semicolons > commas ? ';' : ',';
}

// Inner quotes are not doubled; this is for messages only.
std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string At(std::size_t line) {
    return "Line " + std::to_string(line) + ": ";
}

// Reads the fields of one row into a cue.
class TRowReader {
public:
    // Holds references to both; ReadShowCsv builds it as a temporary within one full expression,
    // while both still live.
    TRowReader(const TRecord& record, const std::array<std::optional<std::size_t>, ColumnCount>& at)
        : m_record(record)
        , m_at(at) {}

    // A column the header lacks, or a row with fewer fields than the header, reads as empty, which
    // each Read method treats as not given.
    std::string_view Raw(Column column) const {
        const std::optional<std::size_t> index = m_at[column];
        return index && *index < m_record.Fields.size() ? std::string_view(m_record.Fields[*index])
                                                        : std::string_view();
    }
    std::string_view Trimmed(Column column) const { return TrimBlanks(Raw(column)); }

    std::optional<TShowFileError> Fail(const std::string& problem) const {
        return TShowFileError{m_record.Line, At(m_record.Line) + problem};
    }

    // Empty text leaves `duration` as it was. The unbounded parse lets a duration past
    // kLongestTime get the "longer than" message instead of the "not a duration" one.
    std::optional<TShowFileError> ReadDuration(Column column,
                                               std::optional<std::int32_t>& duration) const {
        const std::string_view text = Trimmed(column);
        if (text.empty()) {
            return std::nullopt;
        }
        const std::optional<std::int64_t> seconds = ParseDurationUnbounded(text);
        if (!seconds) {
            return Fail(Quoted(text) +
                        " is not a duration (write 1:02:03, 45:00, 90s, 10m or 1h30m).");
        }
        if (*seconds > kLongestTime) {
            return Fail(Quoted(text) + " is longer than 99:59:59.");
        }
        duration = static_cast<std::int32_t>(*seconds);
        return std::nullopt;
    }

    std::optional<TShowFileError> ReadTimeOfDay(Column column,
                                                std::optional<std::int32_t>& time) const {
        const std::string_view text = Trimmed(column);
        if (text.empty()) {
            return std::nullopt;
        }
        // Assigned before the check, so on error `time` holds no value.
        time = ParseTimeOfDay(text);
        if (!time) {
            return Fail(Quoted(text) + " is not a time of day (write 14:30, 14:30:15 or 2:30 PM).");
        }
        return std::nullopt;
    }

    std::optional<TShowFileError> ReadTimecode(Column column,
                                               std::optional<TTimecode>& time) const {
        const std::string_view text = Trimmed(column);
        if (text.empty()) {
            return std::nullopt;
        }
        // ParseCueTimecode alone decides what counts as a timecode; on error `time` holds no
        // value.
        time = ParseCueTimecode(text);
        if (!time) {
            return Fail("the " + std::string(kColumnNames[column]) + " " + Quoted(text) +
                        " is not a timecode (write HH:MM:SS:FF, such as 01:00:00:00, with frames "
                        "0 to 29).");
        }
        return std::nullopt;
    }

    std::optional<TShowFileError> ReadCue(TCue& cue) const {
        const std::string_view title = Trimmed(Title);
        // Only a quoted field can hold a line break; the title refuses one, while Notes keep
        // theirs.
        if (title.find('\n') != std::string_view::npos) {
            return Fail("the title runs over more than one line; a title is one line.");
        }
        // The limit counts characters, not bytes.
        if (CodePoints(title) > kLongestCueTitle) {
            return Fail("the title is longer than 200 characters.");
        }
        cue.Title = title;
        cue.Speaker = Trimmed(Speaker);
        // Notes are taken raw: blanks around them and line breaks are kept.
        cue.Notes = Raw(Notes);
        // A cue counts for a duration, to a time of day or to a timecode: one of them.
        std::vector<std::string> ends;
        // Checked on the trimmed text before any of them is parsed, so a row with "10m" in
        // Duration and "14:30" in Ends At gets "the cue has both a Duration and an Ends At; give
        // only one of them." rather than a parse error.
        for (Column column : {Duration, EndsAt, EndsAtTimecode}) {
            if (!Trimmed(column).empty()) {
                ends.push_back((column == Duration ? "a " : "an ") +
                               std::string(kColumnNames[column]));
            }
        }
        if (ends.size() == 2) {
            return Fail("the cue has both " + ends[0] + " and " + ends[1] +
                        "; give only one of them.");
        }
        if (ends.size() == 3) {
            return Fail("the cue has " + ends[0] + ", " + ends[1] + " and " + ends[2] +
                        "; give only one of them.");
        }
        std::optional<std::int32_t> duration;
        if (auto error = ReadDuration(Duration, duration)) {
            return error;
        }
        // No Duration gives 0.
        cue.Duration = duration.value_or(0);
        if (auto error = ReadTimeOfDay(EndsAt, cue.EndsAt)) {
            return error;
        }
        if (auto error = ReadDuration(Warning, cue.Warning)) {
            return error;
        }
        // The reads run in this order, so the first bad column in it is the one the error names.
        if (auto error = ReadMode(cue.Mode)) {
            return error;
        }
        if (auto error = ReadTimeOfDay(ScheduledStart, cue.ScheduledStart)) {
            return error;
        }
        if (auto error = ReadEndAction(cue.EndAction)) {
            return error;
        }
        if (auto error = ReadTimecode(EndsAtTimecode, cue.EndsAtTimecode)) {
            return error;
        }
        if (auto error = ReadTimecode(StartAtTimecode, cue.StartAtTimecode)) {
            return error;
        }
        // Skip is read last, and its result is the return value.
        return ReadSkip(cue.Skip);
    }

private:
    std::optional<TShowFileError> ReadMode(CounterMode& mode) const {
        const std::string_view text = Trimmed(Mode);
        if (text.empty()) {
            return std::nullopt;
        }
        // Accepts the digit "0" to "3" exactly, so "02" is refused, or the mode's caption in any
        // ASCII case.
        for (int index = 0; index <= 3; ++index) {
            const CounterMode candidate = CounterModeOf(index);
            if (text == std::to_string(index) ||
                EqualIgnoringCase(text, CounterModeCaption(candidate))) {
                mode = candidate;
                return std::nullopt;
            }
        }
        return Fail(Quoted(text) +
                    " is not a counter mode (write Count Down (T+ to Zero), Count Up (Zero to T+), "
                    "Count Down (T+ to Tmin), Count Up (T- to Tmax) or 0 to 3).");
    }

    std::optional<TShowFileError> ReadEndAction(CueEndAction& action) const {
        const std::string_view text = Trimmed(EndAction);
        if (text.empty()) {
            return std::nullopt;
        }
        for (CueEndAction candidate :
             {CueEndAction::None, CueEndAction::LoadNext, CueEndAction::RunNext}) {
            if (EqualIgnoringCase(text, CueEndActionName(candidate))) {
                action = candidate;
                return std::nullopt;
            }
        }
        return Fail(Quoted(text) + " is not an end action (write None, Load Next or Run Next).");
    }

    std::optional<TShowFileError> ReadSkip(bool& skip) const {
        const std::string_view text = Trimmed(Skip);
        for (std::string_view yes : {"1", "yes", "true", "x"}) {
            if (EqualIgnoringCase(text, yes)) {
                skip = true;
                return std::nullopt;
            }
        }
        // The empty string here makes a missing or blank Skip read as false; "X" above counts as
        // yes through the case folding.
        for (std::string_view no : {"", "0", "no", "false"}) {
            if (EqualIgnoringCase(text, no)) {
                skip = false;
                return std::nullopt;
            }
        }
        return Fail(Quoted(text) +
                    " is not a Skip mark (write 1 or 0, yes or no, true or false, x or nothing).");
    }

    const TRecord& m_record;
    const std::array<std::optional<std::size_t>, ColumnCount>& m_at;
};

} // namespace

void AppendCsvField(std::string& out, std::string_view field) {
    // Either separator triggers quoting, so a field reads back whichever one the reader picks;
    // leading or trailing blanks are quoted too. a,b is written "a,b" and inner quotes are
    // doubled.
    const bool quote = field.find_first_of(",;\"\r\n") != std::string_view::npos ||
                       (!field.empty() && (IsBlank(field.front()) || IsBlank(field.back())));
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

ShowOrError ReadShowCsv(std::string_view text) {
    // Only a byte-order mark at the very start is dropped.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    // The separator is chosen from the text after the mark.
    TCsvCutter cutter(text, SeparatorOf(text));
    TRecord record;
    // Leading empty records are skipped; text with no non-empty record, an empty file included,
    // gets the no-header error.
    do {
        if (cutter.AtEnd()) {
            return TShowFileError{1, "Line 1: the file has no header row."};
        }
        if (std::optional<TShowFileError> error = cutter.Next(record)) {
            return *error;
        }
    } while (record.IsEmpty());

    TShow show;
    const std::size_t headerLine = record.Line;
    // Rows may be shorter than the header; their missing fields read as empty.
    const std::size_t columnCount = record.Fields.size();
    std::array<std::optional<std::size_t>, ColumnCount> at;
    // The column index and name of every extra column.
    std::vector<std::pair<std::size_t, std::string>> extras;
    std::vector<std::string_view> names;
    for (std::size_t index = 0; index < columnCount; ++index) {
        // Names are trimmed; a column with an empty name is ignored in every row.
        const std::string_view name = TrimBlanks(record.Fields[index]);
        if (name.empty()) {
            continue;
        }
        // Compares without regard to case over every non-empty name, own and extra alike: "Title"
        // and "title" is an error.
        for (std::string_view seen : names) {
            if (EqualIgnoringCase(seen, name)) {
                return TShowFileError{headerLine, At(headerLine) + "the header names the column " +
                                                      Quoted(name) + " twice."};
            }
        }
        names.push_back(name);
        const auto known =
            std::find_if(kColumnNames.begin(), kColumnNames.end(),
                         [&](std::string_view own) { return EqualIgnoringCase(own, name); });
        if (known != kColumnNames.end()) {
            at[static_cast<std::size_t>(known - kColumnNames.begin())] = index;
        } else {
            // Unknown names become extra columns, their row values found by this index.
            extras.emplace_back(index, std::string(name));
            show.ExtraColumns.emplace_back(name);
        }
    }
    // Title is the only column the header must have.
    if (!at[Title]) {
        return TShowFileError{headerLine,
                              At(headerLine) + "the header row has no \"Title\" column."};
    }

    while (!cutter.AtEnd()) {
        if (std::optional<TShowFileError> error = cutter.Next(record)) {
            return *error;
        }
        if (record.IsEmpty()) {
            continue;
        }
        // Fields beyond the header's count are allowed only when empty, such as trailing
        // separators a spreadsheet adds.
        for (std::size_t index = columnCount; index < record.Fields.size(); ++index) {
            if (!record.Fields[index].empty()) {
                return TShowFileError{record.Line, At(record.Line) + "the row has " +
                                                       std::to_string(record.Fields.size()) +
                                                       " fields, but the header names only " +
                                                       std::to_string(columnCount) + " columns."};
            }
        }
        TCue cue;
        if (std::optional<TShowFileError> error = TRowReader(record, at).ReadCue(cue)) {
            return *error;
        }
        // Extra values are stored raw and only when non-empty, so an empty cell leaves no entry.
        for (const auto& [index, name] : extras) {
            if (index < record.Fields.size() && !record.Fields[index].empty()) {
                cue.ExtraColumns.emplace(name, record.Fields[index]);
            }
        }
        show.Cues.push_back(std::move(cue));
    }
    return show;
}

std::string WriteShowCsv(const TShow& show) {
    // Extra columns that only a cue knows of still go into the file, after the show's own.
    std::vector<std::string> extras = show.ExtraColumns;
    for (const TCue& cue : show.Cues) {
        for (const auto& [name, value] : cue.ExtraColumns) {
            if (std::find(extras.begin(), extras.end(), name) == extras.end()) {
                extras.push_back(name);
            }
        }
    }

    std::string out;
    // About a hundred bytes a cue; a guess that saves most of the growing.
    out.reserve(128 * (show.Count() + 1));
    // Every field is followed by a comma, so the row's last comma becomes CR and LF is appended:
    // "...,Skip," ends as "...,Skip\r\n". The ten always-written columns give each row a comma to
    // replace.
    const auto endRow = [&out] {
        out.back() = '\r';
        out += '\n';
    };
    std::array<bool, ColumnCount> written;
    for (std::size_t column = 0; column < ColumnCount; ++column) {
        written[column] = !WrittenOnlyWhenUsed(column);
    }
    for (const TCue& cue : show.Cues) {
        // A cue that ends at a time of day writes no Ends At Timecode; see below.
        written[EndsAtTimecode] = written[EndsAtTimecode] || (cue.EndsAtTimecode && !cue.EndsAt);
        written[StartAtTimecode] = written[StartAtTimecode] || cue.StartAtTimecode.has_value();
    }
    for (std::size_t column = 0; column < ColumnCount; ++column) {
        if (written[column]) {
            AppendCsvField(out, kColumnNames[column]);
            out += ',';
        }
    }
    for (const std::string& name : extras) {
        AppendCsvField(out, name);
        out += ',';
    }
    endRow();

    for (const TCue& cue : show.Cues) {
        // Only one of Duration, Ends At and Ends At Timecode, so that the file reads back; a cue
        // that holds more than one (which the program does not make) keeps the one it counts by.
        const bool endsAtTimecode = cue.EndsAtTimecode && !cue.EndsAt;
        // Must follow the Column order, which `written` and kColumnNames share.
        const std::string fields[ColumnCount] = {
            cue.Title,
            cue.Speaker,
            cue.Notes,
            CountsForItsDuration(cue) ? DurationText(cue.Duration) : std::string(),
            cue.EndsAt ? TimeOfDayText(*cue.EndsAt) : std::string(),
            cue.Warning ? DurationText(*cue.Warning) : std::string(),
            std::string(CounterModeCaption(cue.Mode)),
            cue.ScheduledStart ? TimeOfDayText(*cue.ScheduledStart) : std::string(),
            std::string(CueEndActionName(cue.EndAction)),
            cue.Skip ? "1" : "0",
            endsAtTimecode ? TimecodeText(*cue.EndsAtTimecode) : std::string(),
            cue.StartAtTimecode ? TimecodeText(*cue.StartAtTimecode) : std::string()};
        for (std::size_t column = 0; column < ColumnCount; ++column) {
            if (written[column]) {
                AppendCsvField(out, fields[column]);
                out += ',';
            }
        }
        // A cue without one of the extra columns still gets its comma, so later columns stay
        // aligned.
        for (const std::string& name : extras) {
            const auto value = cue.ExtraColumns.find(name);
            if (value != cue.ExtraColumns.end()) {
                AppendCsvField(out, value->second);
            }
            out += ',';
        }
        endRow();
    }
    return out;
}

} // namespace quorvane
