// SPDX-License-Identifier: GPL-3.0-or-later

#include "TIniDocument.hpp"

#include "FileContent.hpp"

#include <algorithm>

namespace quorvane {

namespace {

// Blanks and every control character, the bytes 0..32, are cut from both ends; bytes above 127
// (UTF-8) are text.
bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // For example, " \t[Times]\r" trims to "[Times]", and an all-blank text gives an empty view.
    while (begin < end && IsTrimmed(text[begin])) {
        ++begin;
    }
    while (end > begin && IsTrimmed(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Only ASCII letters fold, so a UTF-8 name matches exactly its own bytes.
std::string LowerAscii(std::string_view text) {
    // Every lookup key is built with this, so section and key names match without regard to ASCII
    // case: "TIMES" and "times" find the same section.
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// Returns the digit's value, or -1 for any other character. Letters count only when hexadecimal is
// set.
int DigitValue(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hexadecimal && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hexadecimal && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string_view FirstLineOf(std::string_view text) {
    // Cuts at the first CR or LF, so a written value cannot add lines of its own to the saved
    // file. With neither present, npos keeps the whole text.
    return text.substr(0, text.find_first_of("\r\n"));
}

} // namespace

// Accepts leading spaces, one sign, then decimal digits, or hex digits after "$" or "0x". Any
// other character, including a trailing space, or no digits at all gives nullopt.
std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hexadecimal = false;
    if (i < text.size() && text[i] == '$') {
        hexadecimal = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hexadecimal = true;
        i += 2;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    // Decimal stays in the int32 range, with one more on the negative side so "-2147483648" fits.
    // Hex takes any 32-bit pattern, so both "$FFFFFFFF" and "-$1" give -1.
    const std::uint64_t limit = hexadecimal ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    const std::uint64_t base = hexadecimal ? 16 : 10;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], hexadecimal);
        if (digit < 0) {
            return std::nullopt;
        }
        magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
        // The check runs after each digit, so magnitude never exceeds limit*16+15 and cannot wrap
        // in 64 bits.
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    // Unsigned arithmetic wraps where signed would overflow: "-$80000000" is the lowest value.
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative) {
        bits = 0u - bits;
    }
    return static_cast<std::int32_t>(bits);
}

// Replaces the whole content. A UTF-8 byte order mark is dropped here, and SaveToBytes never
// writes one back.
void TIniDocument::LoadFromBytes(std::string_view bytes) {
    m_sections.clear();
    m_lastSectionOfName.clear();
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    Section* current = nullptr;
    std::size_t position = 0;
    while (position < bytes.size()) {
        // CR LF yields an empty line between CR and LF, which is skipped like any empty line.
        std::size_t end = bytes.find_first_of("\r\n", position);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        const std::string_view line = Trim(bytes.substr(position, end - position));
        position = end + 1;

        // Blank lines and lines starting with ';' are not stored, so comments in the file are lost
        // at the next save.
        if (line.empty() || line.front() == ';') {
            continue;
        }
        // A trimmed line in brackets starts a section. A repeated name starts another section, and
        // lookups then reach only the later one through m_lastSectionOfName.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = &AppendSection(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        // Lines before the first section have no section to go into and are discarded.
        if (current == nullptr) {
            continue;
        }
        // A line without '=' is kept as a non-setting, so it is written back but cannot be read as
        // a key. For "a=b=c", the key is "a" and the value is "b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            AppendLine(*current, line, {}, false);
        } else {
            AppendLine(*current, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), true);
        }
    }
}

void TIniDocument::LoadFromFile(const std::string& path) {
    const std::optional<std::string> content = ReadFileContent(path);
    // When ReadFileContent gives no content, the document ends up empty.
    LoadFromBytes(content ? std::string_view(*content) : std::string_view());
}

TIniDocument TIniDocument::FromBytes(std::string_view bytes) {
    TIniDocument document;
    document.LoadFromBytes(bytes);
    return document;
}

TIniDocument TIniDocument::FromFile(const std::string& path) {
    TIniDocument document;
    document.LoadFromFile(path);
    return document;
}

std::string TIniDocument::SaveToBytes() const {
    // The output length is summed first so the string is reserved once. Each section adds its name
    // plus 6 bytes for the brackets, CR LF and the blank line after it. Each line adds its key and
    // value plus 3 bytes for '=' and CR LF.
    std::size_t size = 0;
    for (const Section& section : m_sections) {
        size += section.Name.size() + 6;
        for (const Line& line : section.Lines) {
            size += line.Key.size() + line.Value.size() + 3;
        }
    }
    std::string bytes;
    bytes.reserve(size);
    for (const Section& section : m_sections) {
        bytes += '[';
        bytes += section.Name;
        bytes += "]\r\n";
        for (const Line& line : section.Lines) {
            bytes += line.Key;
            if (line.IsSetting) {
                bytes += '=';
                bytes += line.Value;
            }
            bytes += "\r\n";
        }
        // A blank line closes each section. Loading the output skips it and gives back the same
        // sections and lines.
        bytes += "\r\n";
    }
    return bytes;
}

void TIniDocument::SaveToFile(const std::string& path) const {
    ReplaceFileContent(path, SaveToBytes());
}

bool TIniDocument::HasSection(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool TIniDocument::HasKey(std::string_view section, std::string_view key) const {
    return FindLine(section, key) != nullptr;
}

std::string TIniDocument::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
    const Line* line = FindLine(section, key);
    // A key that is present with an empty value returns the empty string, not the default.
    return std::string(line ? std::string_view(line->Value) : defaultValue);
}

std::int32_t TIniDocument::ReadInteger(std::string_view section, std::string_view key,
                                       std::int32_t defaultValue) const {
    const Line* line = FindLine(section, key);
    if (line == nullptr) {
        return defaultValue;
    }
    // A value that does not parse, such as "12a" or one beyond int32, gives the default, just as a
    // missing key does.
    return ParseIniInteger(line->Value).value_or(defaultValue);
}

bool TIniDocument::ReadBool(std::string_view section, std::string_view key,
                            bool defaultValue) const {
    // Any non-zero integer reads as true. A word such as "true" does not parse, so it yields the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniDocument::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    value = FirstLineOf(value);
    // Writes go to the last section of that name and the last line of that key, the same ones
    // reads find. A new section or key is appended at the end.
    auto found = m_lastSectionOfName.find(LowerAscii(section));
    Section& target =
        found == m_lastSectionOfName.end() ? AppendSection(section) : m_sections[found->second];
    const auto line = target.LastLineOfKey.find(LowerAscii(key));
    if (line == target.LastLineOfKey.end()) {
        AppendLine(target, key, value, true);
    } else {
        Line& replaced = target.Lines[line->second];
        // The key's spelling is replaced too, so a file's "font name" is saved in the caller's
        // casing.
        replaced.Key.assign(key);
        replaced.Value.assign(value);
    }
}

void TIniDocument::WriteInteger(std::string_view section, std::string_view key,
                                std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniDocument::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// A new, empty section is placed right after the latest of the named predecessors that exist. With
// none of them present it goes to the end, and an existing section stays where it is.
void TIniDocument::AddSectionBehind(std::string_view name,
                                    const std::vector<std::string_view>& predecessors) {
    if (HasSection(name))
        return;
    std::size_t position = 0;
    bool found = false;
    for (std::string_view predecessor : predecessors) {
        const auto last = m_lastSectionOfName.find(LowerAscii(predecessor));
        if (last != m_lastSectionOfName.end()) {
            position = std::max(position, last->second + 1);
            found = true;
        }
    }
    if (!found) {
        AppendSection(name);
        return;
    }
    m_sections.insert(m_sections.begin() + static_cast<std::ptrdiff_t>(position),
                      Section{std::string(name), {}, {}});
    // The insert shifts every later section by one, so their indices in m_lastSectionOfName move
    // up to keep pointing at the same sections.
    for (auto& [lowered, index] : m_lastSectionOfName)
        if (index >= position)
            ++index;
    m_lastSectionOfName.insert_or_assign(LowerAscii(name), position);
}

std::vector<std::string> TIniDocument::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(m_sections.size());
    for (const Section& section : m_sections) {
        names.push_back(section.Name);
    }
    return names;
}

// Only setting lines count, in file order, and a key that appears twice in the section is listed
// twice.
std::vector<std::string> TIniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* found = FindSection(section)) {
        for (const Line& line : found->Lines) {
            if (line.IsSetting) {
                keys.push_back(line.Key);
            }
        }
    }
    return keys;
}

const TIniDocument::Section* TIniDocument::FindSection(std::string_view section) const {
    const auto found = m_lastSectionOfName.find(LowerAscii(section));
    return found == m_lastSectionOfName.end() ? nullptr : &m_sections[found->second];
}

const TIniDocument::Line* TIniDocument::FindLine(std::string_view section,
                                                 std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) {
        return nullptr;
    }
    const auto line = found->LastLineOfKey.find(LowerAscii(key));
    return line == found->LastLineOfKey.end() ? nullptr : &found->Lines[line->second];
}

TIniDocument::Section& TIniDocument::AppendSection(std::string_view name) {
    // push_back may move the sections, so a Section reference or pointer taken before this call
    // cannot be used after it. The indices stay valid.
    m_sections.push_back(Section{std::string(name), {}, {}});
    m_lastSectionOfName.insert_or_assign(LowerAscii(name), m_sections.size() - 1);
    return m_sections.back();
}

void TIniDocument::AppendLine(Section& section, std::string_view key, std::string_view value,
                              bool isSetting) {
    // Non-setting lines are stored but never indexed, so lookups skip them. A repeated key points
    // the index at its latest line.
    section.Lines.push_back(Line{std::string(key), std::string(value), isSetting});
    if (isSetting) {
        section.LastLineOfKey.insert_or_assign(LowerAscii(key), section.Lines.size() - 1);
    }
}

} // namespace quorvane
