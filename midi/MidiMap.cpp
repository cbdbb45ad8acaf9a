// SPDX-License-Identifier: GPL-3.0-or-later

#include "MidiMap.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace quorvane {

namespace {

// A command's two names: its caption, which is also its settings key, and its remote command.
struct TCommandNames {
    std::string_view Caption;
    std::string_view Remote;
};

// Indexed by the numeric value of MidiCommand, so the entries must stay in the enum's order.
constexpr std::array<TCommandNames, kMidiCommandCount> kNames{{
    {"Run", "run"},
    {"Pause", "pause"},
    {"Set Start", "setstart"},
    {"Jump", "jump"},
    {"Restart", "restart"},
    {"Add Minute", "addminute"},
    {"Take Minute", "takeminute"},
    {"Blackout", "blackout"},
    {"Attention", "attention"},
    {"Previous Cue", "previous"},
    {"Next Cue", "next"},
    {"Run Next Cue", "runnext"},
    {"Load Cue", "load"},
}};

// Indexed by MidiKind's value; BindingText writes these words and ParseBinding turns them back
// into a kind by their position here.
constexpr std::array<std::string_view, 3> kKindWords{"note", "cc", "program"};

// Splits on spaces and tabs, with runs of blanks giving no empty words: " note  60\tany" gives
// "note", "60" and "any".
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == '\t') {
            ++at;
            continue;
        }
        // For the last word find_first_of gives npos, and the min turns it into the text's end.
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// A whole number of digits only, from `lowest` to `highest`.
std::optional<int> Number(std::string_view word, int lowest, int highest) {
    // Three digits at most keeps from_chars within int, and the digit check refuses signs; leading
    // zeros pass, so "007" reads as 7.
    if (word.empty() || word.size() > 3 ||
        !std::ranges::all_of(word, [](char ch) { return ch >= '0' && ch <= '9'; }))
        return std::nullopt;
    int value = 0;
    std::from_chars(word.data(), word.data() + word.size(), value);
    if (value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// Kind and channel only, where a binding's channel 0 takes any channel; callers compare the number
// themselves, because Load Cue compares it as a range.
bool Matches(const TMidiBinding& binding, const TMidiTrigger& trigger) {
    return binding.Kind == trigger.Kind &&
           (binding.Channel == 0 || binding.Channel == trigger.Channel);
}

} // namespace

std::string_view MidiCommandCaption(MidiCommand command) {
    return kNames[static_cast<std::size_t>(command)].Caption;
}

std::string_view MidiCommandRemoteName(MidiCommand command) {
    return kNames[static_cast<std::size_t>(command)].Remote;
}

std::string BindingText(const std::optional<TMidiBinding>& binding) {
    if (!binding)
        return {};
    // Gives the form ParseBinding reads back: control change 20 on channel 0 becomes "cc 20 any",
    // and note 60 on channel 1 becomes "note 60 ch 1".
    std::string text(kKindWords[static_cast<std::size_t>(binding->Kind)]);
    text += ' ' + std::to_string(binding->Number);
    text += binding->Channel == 0 ? std::string(" any") : " ch " + std::to_string(binding->Channel);
    return text;
}

TBindingReading ParseBinding(std::string_view text) {
    const std::vector<std::string_view> words = Words(text);
    // A text that is empty or only blanks means no binding and carries no error.
    if (words.empty())
        return {};
    const auto refused = [text](const char* why) {
        return TBindingReading{std::nullopt,
                               "\"" + std::string(text) + "\" is no MIDI binding: " + why};
    };
    const auto kind = std::ranges::find(kKindWords, words[0]);
    if (kind == kKindWords.end())
        return refused("it begins with \"note\", \"cc\" or \"program\"");
    TMidiBinding binding;
    binding.Kind = static_cast<MidiKind>(kind - kKindWords.begin());
    const std::optional<int> number = words.size() > 1 ? Number(words[1], 0, 127) : std::nullopt;
    if (!number)
        return refused("its number is 0 to 127");
    binding.Number = *number;
    // Only exactly three words ending in "any" or exactly four ending in "ch" and a channel are
    // accepted, so any extra word is refused.
    if (words.size() == 3 && words[2] == "any")
        return {binding, {}};
    const std::optional<int> channel =
        words.size() == 4 && words[2] == "ch" ? Number(words[3], 1, 16) : std::nullopt;
    if (!channel)
        return refused("it ends with \"any\" or \"ch\" and a channel 1 to 16");
    binding.Channel = *channel;
    return {binding, {}};
}

TMidiBinding BindingOf(const TMidiTrigger& trigger) {
    return {trigger.Kind, trigger.Number, trigger.Channel};
}

std::optional<TMidiMap::TFired> TMidiMap::Find(const TMidiTrigger& trigger) const {
    // Exact matches come first, with Load Cue skipped; when two commands share a binding, the one
    // earlier in the enum fires.
    for (std::size_t i = 0; i < kMidiCommandCount; ++i) {
        const auto command = static_cast<MidiCommand>(i);
        const std::optional<TMidiBinding>& binding = m_bindings[i];
        if (command != MidiCommand::LoadCue && binding && Matches(*binding, trigger) &&
            binding->Number == trigger.Number)
            return TFired{command};
    }
    const std::optional<TMidiBinding>& load = (*this)[MidiCommand::LoadCue];
    // The range starts at the binding's number and runs upwards: with Load Cue on "note 60 any",
    // note 62 fires cue 62 − 60 + 1 = 3, and notes below 60 fire nothing.
    if (load && Matches(*load, trigger) && trigger.Number >= load->Number)
        return TFired{MidiCommand::LoadCue, trigger.Number - load->Number + 1};
    return std::nullopt;
}

} // namespace quorvane
