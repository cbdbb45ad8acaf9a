// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TimecodeEvent.hpp"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>

class IDialogs;
class QWidget;
namespace quorvane {
class ITimerFactory;
class TLtcCapture;
class TShowDocument;
class TTimecodeFollower;
class TTimerEngine;
struct TTimecodeSettings;
} // namespace quorvane

// The incoming timecode as the control window offers it: the source the settings name (LTC from
// an audio input, or MIDI timecode handed in through Sink), the line under the tabs with the
// timecode and its rate or "no timecode", "Timecode..." to set it up, and what the count ends
// at: the current cue's Ends At Timecode while a cue of a show is loaded, the timer's own
// otherwise. A cue with a Start At Timecode loads and runs when running timecode passes it.
// With the source at none — the default — nothing is opened and the line does not show.
// UI thread only.
class TTimecodeKeeper : public QObject {
    Q_OBJECT
public:
    TTimecodeKeeper(QWidget& window, quorvane::TTimerEngine& engine, quorvane::TShowDocument& show,
                    quorvane::TTimecodeSettings& settings, quorvane::ITimerFactory& timers);
    ~TTimecodeKeeper() override;

    // The line, made a child of `parent`: its height is kLineHeight.
    QLabel* BuildLine(QWidget* parent, int width);
    static constexpr int kLineHeight = 20;
    // Whether the line shows: a source is chosen.
    bool LineShown() const;

    // Opens what the settings ask for, closing what they no longer ask for; an input that cannot
    // open is said in the line, in red, and the program goes on without it.
    void Apply();
    // "Timecode...": the dialog; its OK applies.
    void ShowDialog();

    // Where MIDI timecode goes; it counts only while the source is MIDI.
    quorvane::TTimecodeSink MidiSink();

    quorvane::TTimecodeFollower& Follower() { return *m_follower; }
    // Why the chosen input is not read, or empty.
    const QString& InputError() const { return m_error; }

signals:
    // The line showed or hid.
    void LineShownChanged(bool shown);

private:
    void Receive(const quorvane::TTimecodeEvent& event);
    void UpdateTarget();
    void UpdateLine();
    void StartCuesPassed(const quorvane::TTimecode& from, const quorvane::TTimecode& to);

    QWidget& m_window;
    quorvane::TTimerEngine& m_engine;
    quorvane::TShowDocument& m_show;
    quorvane::TTimecodeSettings& m_settings;
    std::unique_ptr<quorvane::TTimecodeFollower> m_follower;
    std::unique_ptr<quorvane::TLtcCapture> m_ltc;
    QPointer<QLabel> m_line;
    QString m_error;
    bool m_shown = false;
    QString m_lineText;
    std::optional<std::size_t> m_cue;
};
