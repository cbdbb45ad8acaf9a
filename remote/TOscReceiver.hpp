#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace quorvane {

class TRemoteServer;

// OSC over UDP with liblo, read on the UI thread: liblo's socket is watched by a QSocketNotifier
// and every waiting packet taken with lo_server_recv_noblock, so liblo runs no thread of its own.
// Commands go through the server's table and limits. UI thread only.
class TOscReceiver : public QObject {
    Q_OBJECT
public:
    // `fromNetwork`: packets from other computers are taken too (OSC has no PIN).
    TOscReceiver(TRemoteServer& server, bool fromNetwork, QObject* parent = nullptr);
    ~TOscReceiver() override;

    // Binds the UDP port; returns why it could not, empty when it listens.
    QString Listen(int port);

    // Packets that were no command: malformed, unknown addresses, wrong argument types, or from
    // another computer when those are not allowed.
    int Ignored() const { return m_ignored; }
    // Commands that were refused: disabled, out of range or over the rate limit.
    int Refused() const { return m_refused; }
    int Executed() const { return m_executed; }

    // One OSC message from liblo: its argument values and its lo_message.
    void Dispatch(const char* path, const char* types, void* const* argv, int argc, void* message);

private:
    struct TServer;
    void ReadAll();

    TRemoteServer& m_server;
    const bool m_fromNetwork;
    std::unique_ptr<TServer> m_lo;
    QSocketNotifier* m_notifier = nullptr;
    int m_ignored = 0;
    int m_refused = 0;
    int m_executed = 0;
};

} // namespace quorvane
