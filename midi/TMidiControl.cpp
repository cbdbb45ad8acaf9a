// SPDX-License-Identifier: GPL-3.0-or-later

#include "TMidiControl.hpp"

namespace quorvane {

namespace {

// Converts with the view's own length, so a view that is not null-terminated yields only its own
// bytes.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TMidiMap MidiMapOf(const TMidiSettings& settings, QStringList* problems) {
    // Command i reads settings.Bindings[i], so the binding keys and the commands must be equal in
    // number; the build fails when they are not.
    static_assert(kMidiBindingKeys.size() == kMidiCommandCount);
    TMidiMap map;
    for (std::size_t i = 0; i < kMidiCommandCount; ++i) {
        const auto command = static_cast<MidiCommand>(i);
        const TBindingReading reading = ParseBinding(settings.Bindings[i]);
        // The map starts empty and each command takes whatever ParseBinding read, so a text that
        // failed replaces any earlier binding; errors are collected only when the caller passes a
        // list.
        map[command] = reading.Binding;
        if (!reading.Error.empty() && problems)
            problems->append(QStringLiteral("\"%1\": %2")
                                 .arg(Text(MidiCommandCaption(command)), Text(reading.Error)));
    }
    return map;
}

// m_dispatcher is declared before m_input, so it is built before the input whose handler calls it
// and destroyed after it; the handler holds `this`.
TMidiControl::TMidiControl(TTimerEngine& engine, TShowDocument* show, TMidiInput::TPoster poster)
    : m_dispatcher(TRemoteTarget(engine, show))
    , m_input(std::move(poster),
              [this](const TMidiEvent& event) { m_dispatcher.Dispatch(event); }) {}

QString TMidiControl::Apply(const TMidiSettings& settings) {
    m_settings = settings;
    // Closed even when MIDI stays on, so a changed source is opened afresh below, and turning MIDI
    // off leaves no port open.
    m_input.Close();
    QStringList problems;
    m_dispatcher.SetMap(MidiMapOf(settings, &problems));
    m_dispatcher.SetShowControl(settings.ShowControl, settings.ShowControlDevice);
    if (settings.Enabled) {
        const std::string error = m_input.Open(settings.InputPort);
        // The port's error goes first, ahead of any binding problems, since without a port no
        // binding can fire.
        if (!error.empty())
            problems.prepend(QString::fromStdString(error));
    }
    // Kept for Status and Problem until the next Apply.
    m_problem = problems.join(QLatin1Char('\n'));
    return m_problem;
}

QString TMidiControl::Status() const {
    QString status;
    // When MIDI is on but no port opened, the status line stays empty and only the stored problem
    // is shown.
    if (!m_settings.Enabled)
        status = QStringLiteral("MIDI is off.");
    else if (m_input.IsOpen())
        status = QStringLiteral("Listening on the port \"%1\" (%2).")
                     .arg(QLatin1String(TMidiInput::kPortName),
                          QString::fromStdString(m_input.ApiName()));
    if (!m_problem.isEmpty())
        status += (status.isEmpty() ? QString() : QStringLiteral("\n")) + m_problem;
    return status;
}

// `why` stays empty when listing succeeds, so a given `error` is cleared on every call.
QStringList TMidiControl::Sources(QString* error) {
    std::string why;
    QStringList names;
    for (const std::string& name : TMidiInput::Sources(&why))
        names << QString::fromStdString(name);
    if (error)
        *error = QString::fromStdString(why);
    return names;
}

} // namespace quorvane
