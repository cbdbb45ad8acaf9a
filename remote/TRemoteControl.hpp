// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "RemoteSettings.hpp"
#include "TRemoteGuard.hpp"

#include "Timecode.hpp"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>

namespace quorvane {

class TTimerEngine;
class TShowDocument;
class TRemoteServer;
class TOscReceiver;
class TTimecodeFollower;
struct TTimecodeSettings;
struct TMidiSettings;

// The remote control as the program runs it: the HTTP and WebSocket server and the OSC receiver
// as the settings ask, fed with every change of the engine and of the show. It reaches the
// engine and the show document only, never a window. UI thread only.
class TRemoteControl : public QObject {
    Q_OBJECT
public:
    // `show`: the program's show document, which must outlive this object; null for a remote
    // without shows.
    explicit TRemoteControl(TTimerEngine& engine, TShowDocument* show = nullptr,
                            QObject* parent = nullptr);
    ~TRemoteControl() override;

    // Stops what runs and starts what `settings` ask for. Returns why the remote could not
    // start, empty when it runs or is off; on an error nothing listens and the timer runs on.
    QString Apply(const TRemoteSettings& settings);
    const TRemoteSettings& Settings() const { return m_settings; }
    bool Running() const { return m_server != nullptr; }
    quint16 Port() const;
    TRemoteServer* Server() const { return m_server.get(); }
    TOscReceiver* Osc() const { return m_osc.get(); }

    // The addresses where the viewer opens: this machine's network addresses when the remote
    // listens on the network, the loopback address otherwise.
    static QStringList ViewerAddresses(const TRemoteSettings& settings);

    // The incoming timecode for the state, both owned by the program and outliving this object;
    // the clients hear of it when its status or its second changes, not with every frame.
    void SetTimecode(TTimecodeFollower* follower, const TTimecodeSettings* settings);
    // MIDI's settings for the state, owned by the program and outliving this object.
    void SetMidiSettings(const TMidiSettings* settings) { m_midiSettings = settings; }
    // Settings the state shows were changed in the program: the clients hear of them.
    void SettingsChanged() { EngineChanged(); }

    // What the offset timer does once a second while a show is open: the offset moves with the
    // clock while the count stands (paused, or stopped with a cue loaded), with no change of the
    // engine to publish it, so it is published when it differs from the last one read.
    void CheckOffset();
    const QTimer& OffsetTimer() const { return m_offsetTimer; }

private:
    void EngineChanged();
    void ShowChanged();

    TTimerEngine& m_engine;
    TShowDocument* m_show;
    const TTimecodeFollower* m_timecode = nullptr;
    const TTimecodeSettings* m_timecodeSettings = nullptr;
    const TMidiSettings* m_midiSettings = nullptr;
    // What the clients last heard of the timecode: its status, its second and its target.
    struct TTimecodeHeard {
        bool Running = false;
        std::optional<TTimecode> Second;
        std::optional<TTimecode> Target;
        bool operator==(const TTimecodeHeard&) const = default;
    };
    TTimecodeHeard m_timecodeHeard;
    TRemoteSettings m_settings;
    TRemoteGuard m_guard;
    std::unique_ptr<TRemoteServer> m_server;
    std::unique_ptr<TOscReceiver> m_osc;
    bool m_publishQueued = false;
    QTimer m_offsetTimer;
    std::optional<std::int64_t> m_offset;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvane
