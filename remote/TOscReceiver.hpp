// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

class QHostAddress;
class QSocketNotifier;

namespace quorvane {

class TRemoteServer;

// OSC over UDP, read on the UI thread: our own socket is watched by a QSocketNotifier and each
// datagram is taken apart with liblo's message reader, so liblo runs no thread and opens no
// socket of its own. Binding the socket ourselves lets it listen on the loopback address only
// (liblo 0.31 binds every address) and lets the source address be checked before any parsing.
// Commands go through the server's table and limits. UI thread only.
class TOscReceiver : public QObject {
    Q_OBJECT
public:
    // Datagrams read on one wake-up of the notifier. The notifier is level-triggered, so what is
    // left wakes it again on the next turn of the event loop; a flood then shares the UI thread
    // with the display's timers instead of holding it until the sender stops.
    static constexpr int kPacketsPerWake = 32;

    // `fromNetwork`: packets from other computers are taken too (OSC has no PIN), and the socket
    // listens on every address; otherwise it listens on the loopback address only.
    TOscReceiver(TRemoteServer& server, bool fromNetwork, QObject* parent = nullptr);
    ~TOscReceiver() override;

    // Binds the UDP port; returns why it could not, empty when it listens.
    QString Listen(int port);
    // The bound socket, -1 before Listen succeeds.
    int SocketDescriptor() const { return m_socket; }

    // Packets that were no command: malformed, unknown addresses, wrong argument types, or from
    // another computer when those are not allowed. A bundle counts each message it holds.
    int Ignored() const { return m_ignored; }
    // Commands that were refused: disabled, out of range or over the rate limit.
    int Refused() const { return m_refused; }
    int Executed() const { return m_executed; }

private:
    void ReadPending();
    void TakePacket(const QHostAddress& peer, char* data, std::size_t size, int depth);
    // One OSC message: `message` is the lo_message liblo read from the packet.
    void Execute(const QHostAddress& peer, const char* path, void* message);

    TRemoteServer& m_server;
    const bool m_fromNetwork;
    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<char> m_buffer;
    int m_ignored = 0;
    int m_refused = 0;
    int m_executed = 0;
};

} // namespace quorvane
