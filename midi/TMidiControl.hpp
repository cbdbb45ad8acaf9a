// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "MidiSettings.hpp"
#include "TMidiDispatcher.hpp"
#include "TMidiInput.hpp"

#include <QString>
#include <QStringList>

namespace quorvane {

class TTimerEngine;
class TShowDocument;

// The map that settings describe; each binding text that is no binding is left unmapped and
// told in `problems` ("Run": "note 300 ch 1" is no MIDI binding: …).
TMidiMap MidiMapOf(const TMidiSettings& settings, QStringList* problems = nullptr);

// MIDI input as the program runs it: the ports the settings ask for, their events carried out
// on the engine and the show, and the status the dialog shows. Nothing is opened while MIDI is
// off. UI thread only.
class TMidiControl {
public:
    // `show`: the program's show document, which must outlive this object, or null.
    TMidiControl(TTimerEngine& engine, TShowDocument* show, TMidiInput::TPoster poster);

    // Closes the ports and opens what `settings` ask for. Returns what went wrong (a port, a
    // binding), empty when all is well or MIDI is off; on an error the timer runs on.
    QString Apply(const TMidiSettings& settings);
    const TMidiSettings& Settings() const { return m_settings; }
    bool IsOpen() const { return m_input.IsOpen(); }
    // One line for the operator: where MIDI listens, or why it does not.
    QString Status() const;
    // What went wrong at the last Apply; empty when nothing did.
    const QString& Problem() const { return m_problem; }
    // The ports other programs offer, for the dialog's list; `error` when none can be listed.
    static QStringList Sources(QString* error = nullptr);

    // Where MIDI timecode goes; nowhere until it is set.
    void SetTimecodeSink(TTimecodeSink sink) { m_dispatcher.SetTimecodeSink(std::move(sink)); }
    // The next trigger goes to `learner` instead of its command; StopLearning ends it.
    void Learn(TMidiDispatcher::TLearner learner) { m_dispatcher.SetLearner(std::move(learner)); }
    void StopLearning() { m_dispatcher.SetLearner({}); }

    TMidiDispatcher& Dispatcher() { return m_dispatcher; }
    TMidiInput& Input() { return m_input; }

private:
    TMidiSettings m_settings;
    TMidiDispatcher m_dispatcher;
    TMidiInput m_input;
    QString m_problem;
};

} // namespace quorvane
