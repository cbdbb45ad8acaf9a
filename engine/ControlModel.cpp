// SPDX-License-Identifier: GPL-3.0-or-later

#include "ControlModel.hpp"

#include <algorithm>
#include <charconv>

namespace quorvane {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `bytes`, or 0: no overlong forms,
// no surrogates, nothing beyond U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view bytes) {
    // Bytes are read as unsigned so that values from 0x80 up compare as 0x80..0xFF; callers pass a
    // non-empty view.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 needs a second byte of at least A0 to rule out overlong forms, and ED stops at 9F to
        // rule out the surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 needs at least 90 to rule out overlong forms, and F4 stops at 8F so that F4 90 80 80,
        // which would be past U+10FFFF, is rejected.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size check comes first, so a sequence cut off at the end is rejected before byte(1) is
    // read.
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

// An empty view counts as UTF-8 and is returned as it is.
bool IsUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined stand for the control
// characters of the same number, as Latin-1 has them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& text, char16_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // Three bytes cover every value below 0x10000, which is all a char16_t from a single byte
        // or the table can hold; for example 0x20AC gives E2 82 AC.
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string TextShownFor(std::string_view bytes) {
    if (IsUtf8(bytes))
        return std::string(bytes);
    std::string shown;
    shown.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A single invalid sequence makes every byte go through this loop, valid parts included.
        // Bytes below 0x80 and from 0xA0 up stand for the same code point, so 0xE9 becomes C3 A9.
        AppendUtf8(shown, byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte);
    }
    return shown;
}

int TSpinEdit::Value() const {
    // Empty text reads as 0, not as Minimum.
    if (m_text.empty())
        return 0;
    int value = 0;
    const char* begin = m_text.data();
    const char* end = begin + m_text.size();
    // std::from_chars takes a leading '-' but not a '+', so the '+' is stepped over here.
    if (*begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Trailing characters such as "12a" or a number out of int range read as Minimum. A number
    // that parses is returned unclamped, so "75" in a 0..59 editor gives 75.
    if (ec != std::errc() || ptr != end)
        return Minimum;
    return value;
}

void TSpinEdit::SetText(std::string text) {
    if (text == m_text)
        return;
    m_text = std::move(text);
    // Bound widgets are told before OnChange runs.
    Changed.Notify();
    if (OnChange)
        OnChange();
}

void TSpinEdit::SetValue(int value) {
    // For example, SetValue(75) on a 0..59 editor sets the text "59" and fires the change event if
    // the text differs.
    SetText(std::to_string(std::clamp(value, Minimum, Maximum)));
}

bool TSelector::SetItemIndex(int index) {
    // -1 means no selection, so Text() is then empty.
    if (index < -1 || index >= static_cast<int>(Items.size()))
        return false;
    // The same index is still accepted and returns true, but it does not notify.
    if (index != m_index) {
        m_index = index;
        Changed.Notify();
    }
    return true;
}

} // namespace quorvane
