// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimecodeKeeper.hpp"

#include "Named.hpp"
#include "QtPoster.hpp"
#include "ShowDocument.hpp"
#include "TLtcCapture.hpp"
#include "TTimecodeDialog.hpp"
#include "TimeLeft.hpp"
#include "TimecodeFollower.hpp"
#include "TimecodeSettings.hpp"
#include "TimerEngine.hpp"

#include <QLabel>
#include <QPointer>
#include <chrono>

using namespace quorvane;

namespace {

// The follower's clock: steady_clock nanoseconds, which do not go back when the system time is
// changed.
std::int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Wires the follower both ways: its changes redraw the line, timecode passing a point may start a
// cue, and a cue change in the show moves the target. No input is opened here; Apply does that.
TTimecodeKeeper::TTimecodeKeeper(QWidget& window, TTimerEngine& engine, TShowDocument& show,
                                 TTimecodeSettings& settings, ITimerFactory& timers)
    : m_window(window)
    , m_engine(engine)
    , m_show(show)
    , m_settings(settings)
    , m_follower(std::make_unique<TTimecodeFollower>(engine, timers, &SteadyNow)) {
    m_follower->Changed.Watch([this] { UpdateLine(); });
    m_follower->OnPassed = [this](const TTimecode& from, const TTimecode& to) {
        StartCuesPassed(from, to);
    };
    m_show.Runner().Changed.Watch([this] { UpdateTarget(); });
}

TTimecodeKeeper::~TTimecodeKeeper() {
    // The capture delivers nothing once stopped; stopped before the follower it feeds goes.
    m_ltc.reset();
}

QLabel* TTimecodeKeeper::BuildLine(QWidget* parent, int width) {
    // m_line is a QPointer, so UpdateLine and Apply leave it alone once the parent has deleted the
    // label.
    m_line = Named(new QLabel(parent), "LaTimecode");
    m_line->setAccessibleName(tr("Timecode"));
    m_line->resize(width, kLineHeight);
    m_line->setContentsMargins(4, 0, 4, 0);
    m_line->setVisible(m_shown);
    UpdateLine();
    return m_line;
}

bool TTimecodeKeeper::LineShown() const {
    return m_shown;
}

TTimecodeSink TTimecodeKeeper::MidiSink() {
    // A sink held after the keeper is gone finds self null and drops the event; the source is
    // checked at each event, so switching to or from MIDI needs no new sink.
    QPointer<TTimecodeKeeper> self(this);
    return [self](const TTimecodeEvent& event) {
        if (self && self->m_settings.Source == TimecodeSource::Midi)
            self->Receive(event);
    };
}

void TTimecodeKeeper::Receive(const TTimecodeEvent& event) {
    m_follower->Receive(event);
}

void TTimecodeKeeper::Apply() {
    m_follower->SetFreewheelFrames(m_settings.FreewheelFrames);
    // Cleared first so that only a problem from this Apply shows.
    m_error.clear();
    if (m_settings.Source == TimecodeSource::Ltc) {
        // The capture is made once and kept while the source stays LTC; each Apply starts it again
        // with the device and channel as now set. Its callbacks hold a QPointer and do nothing
        // once the keeper is gone.
        if (!m_ltc) {
            QPointer<TTimecodeKeeper> self(this);
            m_ltc = std::make_unique<TLtcCapture>(
                [](std::function<void()> work) { QtPost(std::move(work)); },
                [self](const TTimecodeEvent& event) {
                    if (self)
                        self->Receive(event);
                },
                [self](const std::string& error) {
                    if (!self)
                        return;
                    // A later capture error replaces the line's text until the next Apply clears
                    // it.
                    self->m_error = tr("LTC input: %1").arg(QString::fromStdString(error));
                    self->UpdateLine();
                });
        }
        const std::string error = m_ltc->Start(m_settings.CaptureDevice, m_settings.Channel);
        if (!error.empty())
            m_error = tr("LTC input: %1").arg(QString::fromStdString(error));
    } else {
        m_ltc.reset();
    }
    const bool shown = m_settings.Source != TimecodeSource::None;
    if (shown != m_shown) {
        m_shown = shown;
        if (m_line)
            m_line->setVisible(shown);
        emit LineShownChanged(shown);
    }
    UpdateTarget();
    UpdateLine();
}

void TTimecodeKeeper::ShowDialog() {
    TTimecodeDialog dialog(m_settings, &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_settings = dialog.Settings();
    Apply();
}

void TTimecodeKeeper::UpdateTarget() {
    std::optional<TTimecode> target;
    // No source: no target. Otherwise a loaded cue's own end wins over the timer's, parsed at 30
    // fps from the settings text; the index is checked against the cue count first.
    if (m_settings.Source != TimecodeSource::None) {
        const TShowRunner& runner = m_show.Runner();
        if (m_show.IsOpen() && runner.Current() && *runner.Current() < runner.Show().Cues.size())
            target = runner.Show().Cues[*runner.Current()].EndsAtTimecode;
        else
            target = ParseTimecode(m_settings.EndsAtTimecode, TimecodeRate::Fps30);
    }
    // A cue loaded has typed its own times into the timer: the count is put right again even
    // when the cue ends at the same timecode as the one before.
    const std::optional<std::size_t> cue =
        m_show.IsOpen() ? m_show.Runner().Current() : std::nullopt;
    if (cue != m_cue) {
        m_cue = cue;
        m_follower->SetTarget(std::nullopt);
    }
    m_follower->SetTarget(target);
}

void TTimecodeKeeper::UpdateLine() {
    if (!m_line)
        return;
    QString text;
    // An input error takes the whole line; the status and end show only without one.
    if (!m_error.isEmpty()) {
        text = m_error;
    } else {
        // "TC 01:00:12:05 25 fps", or the follower's "no timecode" as it stands.
        const QString status = QString::fromStdString(m_follower->StatusText());
        text = m_follower->Running() ? tr("TC %1").arg(status) : status;
        if (m_follower->Target())
            text +=
                tr(" · ends %1").arg(QString::fromStdString(TimecodeText(*m_follower->Target())));
    }
    // The label and its style are set only when the text differs.
    if (text == m_lineText)
        return;
    m_lineText = text;
    m_line->setText(text);
    m_line->setStyleSheet(m_error.isEmpty() ? QString() : QStringLiteral("color: #c00000;"));
}

// A cue starts when its start lies after `from` and at or before `to`, in frames at the incoming
// rate: from frame 100 to 103, a start at 101, 102 or 103 fires and one at 100 does not. Going
// back starts nothing. Skipped cues and cues without a start are passed over; only the first match
// in list order is handled.
void TTimecodeKeeper::StartCuesPassed(const TTimecode& from, const TTimecode& to) {
    if (!m_show.IsOpen())
        return;
    TShowRunner& runner = m_show.Runner();
    const std::int64_t before = FrameNumber(from);
    const std::int64_t now = FrameNumber(to);
    const auto& cues = runner.Show().Cues;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        if (cues[i].Skip || !cues[i].StartAtTimecode)
            continue;
        const std::int64_t start = FrameNumber(AtRate(*cues[i].StartAtTimecode, to.Rate));
        if (start <= before || start > now)
            continue;
        // Already loaded and counting: it is left alone.
        if (runner.Current() == i && Counting(m_engine.CurrentState()))
            return;
        runner.Load(i);
        // Run is executed only if enabled and the engine is not already counting; otherwise the
        // cue is just loaded.
        if (m_engine.actRun.Enabled() && !Counting(m_engine.CurrentState()))
            m_engine.actRun.Execute();
        return;
    }
}
