// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowLog.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

// ---- the wall clock ---------------------------------------------------------------------------

TWallTime TSystemWallClock::Now() const {
    // localtime_r fills a caller-owned struct. tm_year counts from 1900 and tm_mon from 0, hence
    // the adjustments below.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

// The buffer is larger than a four-digit year needs, so snprintf still ends the text within it if
// a field runs wider.
std::string DateText(const TWallTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.Year, time.Month, time.Day);
    return text;
}

std::string WallTimeText(const TWallTime& time) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.Year, time.Month,
                  time.Day, time.Hour, time.Minute, time.Second);
    return text;
}

namespace {

bool IsLeapYear(int year) {
    // This is the Gregorian rule: a year divisible by 100 is a leap year only when it is also
    // divisible by 400.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12 or the index falls outside kDays. ParseWallTime checks the month range
    // before calling this, relying on || stopping early.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Exactly `digits` ASCII digits.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t digits) {
    // The caller must make sure at + digits is within text. ParseWallTime does so by requiring
    // exactly 19 characters first.
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<TWallTime> ParseWallTime(std::string_view text) {
    // YYYY-MM-DD HH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2),
               hour = Digits(text, 11, 2), minute = Digits(text, 14, 2),
               second = Digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // Day 29 of month 2 passes only in a leap year, and day 31 only for months that have it.
    if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59)
        return std::nullopt;
    return TWallTime{*year, *month, *day, *hour, *minute, *second};
}

TWallTime AddDays(TWallTime date, int days) {
    // The date moves one day per step, so the cost grows with the number of days. Day 28 of month
    // 2 in a non-leap year plus one day gives day 1 of month 3.
    for (; days > 0; --days) {
        if (++date.Day > DaysInMonth(date.Year, date.Month)) {
            date.Day = 1;
            if (++date.Month > 12) {
                date.Month = 1;
                ++date.Year;
            }
        }
    }
    // The month is stepped back before its length is read. Going back one day from day 1 of month
    // 1 gives day 31 of month 12 of the year before.
    for (; days < 0; ++days) {
        if (--date.Day < 1) {
            if (--date.Month < 1) {
                date.Month = 12;
                --date.Year;
            }
            date.Day = DaysInMonth(date.Year, date.Month);
        }
    }
    return date;
}

// ---- events -----------------------------------------------------------------------------------

namespace {

struct TEventName {
    ShowLogEvent Event;
    std::string_view Name;
};

// One table serves both directions. ShowLogEventName and ShowLogEventOfName search it linearly.
constexpr TEventName kEventNames[] = {
    {ShowLogEvent::ProgramStarted, "Program Started"},
    {ShowLogEvent::ProgramEnded, "Program Ended"},
    {ShowLogEvent::ShowOpened, "Show Opened"},
    {ShowLogEvent::ShowClosed, "Show Closed"},
    {ShowLogEvent::LogStarted, "Log Started"},
    {ShowLogEvent::CueLoaded, "Cue Loaded"},
    {ShowLogEvent::Run, "Run"},
    {ShowLogEvent::Paused, "Paused"},
    {ShowLogEvent::Resumed, "Resumed"},
    {ShowLogEvent::MinuteAdded, "Minute Added"},
    {ShowLogEvent::MinuteTaken, "Minute Taken"},
    {ShowLogEvent::Expired, "Expired"},
    {ShowLogEvent::OvertimeEnded, "Overtime Ended"},
    {ShowLogEvent::MessageSent, "Message Sent"},
    {ShowLogEvent::MessageCleared, "Message Cleared"},
    {ShowLogEvent::BlackoutOn, "Blackout On"},
    {ShowLogEvent::BlackoutOff, "Blackout Off"},
};

// The six fields are wall time, event name, cue number, title, time left and detail, in that
// order.
constexpr std::size_t kFields = 6;

// One line: a line break inside becomes a space. Quoted when it holds a comma, a quote or
// leading or trailing blanks that a spreadsheet would drop.
void AppendField(std::string& line, std::string_view field) {
    // Only spaces at either end cause quoting, not other blanks.
    bool quote = !field.empty() && (field.front() == ' ' || field.back() == ' ');
    for (char c : field)
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            quote = true;
    if (!quote) {
        line += field;
        return;
    }
    line += '"';
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '"') {
            line += "\"\"";
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < field.size() && field[i + 1] == '\n')
                ++i;
            line += ' ';
        } else {
            line += c;
        }
    }
    line += '"';
}

// The fields of one line (without its line end), or none when its quoting is broken.
std::optional<std::vector<std::string>> SplitFields(std::string_view line) {
    // A quoted field must be followed by a comma or the end of the line, and an unquoted field may
    // not contain a quote. A trailing comma yields one more empty field: "a," gives "a" and "".
    std::vector<std::string> fields;
    std::string field;
    std::size_t i = 0;
    for (;;) {
        field.clear();
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size())
                    return std::nullopt;
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (i < line.size() && line[i] != ',')
                return std::nullopt;
        } else {
            const std::size_t comma = line.find(',', i);
            const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
            field.assign(line.substr(i, end - i));
            if (field.find('"') != std::string::npos)
                return std::nullopt;
            i = end;
        }
        fields.push_back(field);
        if (i >= line.size())
            return fields;
        ++i; // the comma
    }
}

template <typename T> std::optional<T> Number(std::string_view text) {
    // from_chars parses the whole text or fails. Empty text, trailing characters, a leading '+', a
    // minus sign for an unsigned type and a value out of range all give nullopt.
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<TShowLogEvent> ParseLine(std::string_view line) {
    const auto fields = SplitFields(line);
    if (!fields || fields->size() != kFields)
        return std::nullopt;
    const auto& f = *fields;
    TShowLogEvent event;
    const auto time = ParseWallTime(f[0]);
    const auto kind = ShowLogEventOfName(f[1]);
    const auto cue = Number<std::size_t>(f[2]);
    if (!time || !kind || !cue)
        return std::nullopt;
    event.Time = *time;
    event.Event = *kind;
    event.Cue = *cue;
    event.Title = f[3];
    // An empty time-left field means no value, while a field that holds text must be a whole
    // number.
    if (!f[4].empty()) {
        event.TimeLeft = Number<std::int64_t>(f[4]);
        if (!event.TimeLeft)
            return std::nullopt;
    }
    event.Detail = f[5];
    return event;
}

} // namespace

std::string_view ShowLogEventName(ShowLogEvent event) {
    for (const TEventName& name : kEventNames)
        if (name.Event == event)
            return name.Name;
    // An event missing from the table gets an empty name.
    return {};
}

std::optional<ShowLogEvent> ShowLogEventOfName(std::string_view text) {
    // The match is exact and case-sensitive.
    for (const TEventName& name : kEventNames)
        if (name.Name == text)
            return name.Event;
    return std::nullopt;
}

std::string ShowLogLine(const TShowLogEvent& event) {
    // Time, event name and cue number contain no commas or quotes, so they are written unquoted.
    // The line ends with '\n' alone.
    std::string line = WallTimeText(event.Time);
    line += ',';
    line += ShowLogEventName(event.Event);
    line += ',';
    line += std::to_string(event.Cue);
    line += ',';
    AppendField(line, event.Title);
    line += ',';
    if (event.TimeLeft)
        line += std::to_string(*event.TimeLeft);
    line += ',';
    AppendField(line, event.Detail);
    line += '\n';
    return line;
}

TShowLogRead ReadShowLog(std::string_view text) {
    TShowLogRead read;
    // A byte-order mark from a spreadsheet that saved the file again.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // A final piece with no line end is counted as skipped, never parsed.
        if (end == std::string_view::npos) {
            // Cut short while it was written: the event it was is lost, the ones before stand.
            ++read.Skipped;
            break;
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank lines and header lines are skipped wherever they appear.
        if (line.empty() || line == kShowLogHeader)
            continue;
        if (auto event = ParseLine(line))
            read.Events.push_back(std::move(*event));
        else
            ++read.Skipped;
    }
    return read;
}

std::string KeptLogPath(const std::string& showPath, const TWallTime& time) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d%02d%02d", time.Year, time.Month,
                  time.Day, time.Hour, time.Minute, time.Second);
    // "show.csv" is kept as "show.csv.log.YYYY-MM-DD-HHMMSS.csv".
    return showPath + ".log." + stamp + ".csv";
}

// ---- appending --------------------------------------------------------------------------------

namespace {

std::string SystemError(int error) {
    return std::strerror(error);
}

// Partial writes continue from where they stopped and EINTR retries the call. On failure errno is
// left for the caller to read.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    // "a/b" gives "a", "/x" gives "/" and "x" gives ".".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::optional<std::string> AppendLogLine(const std::string& path, std::string_view line) {
    // Read too: the last byte tells whether a line was cut.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return SystemError(errno);
    std::optional<std::string> error;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error = SystemError(errno);
        ::close(fd);
        return error;
    }
    // The whole text in one write, so that the file holds the line or a piece of it, never a
    // line end without its line.
    std::string text;
    // An empty file, whether new or existing, gets the header line first.
    if (status.st_size == 0) {
        text = kShowLogHeader;
        text += '\n';
    } else {
        // A line cut by a kill is ended with a separator before its line end: a piece cut in its
        // last field, or just before its line end, would otherwise read as a whole (shorter)
        // event. With the separator it has a field too many, or an open quote, and is skipped.
        char last = '\n';
        // If pread fails, `last` stays '\n' and nothing is added. A piece like "t,Run,3,Intro,,fo"
        // becomes "t,Run,3,Intro,,fo," with seven fields, so it is skipped.
        if (::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n')
            text = ",\n";
    }
    text += line;
    // errno is read right after the call that failed, before close can change it.
    if (!WriteAll(fd, text) || ::fdatasync(fd) != 0)
        error = SystemError(errno);
    // A close error is reported only when nothing failed before it.
    if (::close(fd) != 0 && !error)
        error = SystemError(errno);
    // The folder is synced only after a successful write to a file that was empty when opened. A
    // failure to open or sync the folder is not reported.
    if (!error && status.st_size == 0) {
        // A new file's name is in its folder only once the folder is on the disk too.
        const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return error;
}

// KeepEvery keeps each line queued, so none is merged away and each is appended in turn.
TShowLogWriter::TShowLogWriter(std::function<void()> written)
    : m_thread(AppendLogLine, TWriterThread::WriteMerge::KeepEvery, std::move(written)) {}

} // namespace quorvane
