// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "RemoteAnswer.hpp"
#include "RemoteCommands.hpp"
#include "RemoteSettings.hpp"
#include "RemoteState.hpp"
#include "TRemoteGuard.hpp"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <deque>
#include <functional>
#include <optional>

class QTcpServer;
class QWebSocket;

namespace quorvane {

// The HTTP server with the WebSocket feed, on the UI thread's event loop: the viewer page,
// GET /api/state, the POST commands and /ws. Only the embedded page is served. UI thread only.
class TRemoteServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr qsizetype kLargestBody = 16 * 1024;
    static constexpr int kMostWebSocketClients = 256;
    // A WebSocket that sends more messages than this in a second is closed: commands are
    // limited to fewer still, and no controller sends so many.
    static constexpr int kMostFramesPerSecond = 100;
    // Open connections (HTTP and WebSocket): in all, well below the process's file descriptors,
    // and from any one other computer.
    static constexpr int kMostConnections = 512;
    static constexpr int kMostConnectionsPerAddress = 32;
    // A request must have come whole this long after its first byte (and a new connection must
    // have sent one), and a kept-alive connection with no request in flight closes after
    // kIdleMs: a host that sends a byte a minute holds no connection for long.
    static constexpr int kRequestMs = 10000;
    static constexpr int kIdleMs = 30000;

    // `target`: the engine, with the show document when the program has one.
    TRemoteServer(TRemoteTarget target, TRemoteGuard& guard, const TRemoteSettings& settings,
                  QObject* parent = nullptr);
    ~TRemoteServer() override;

    // Listens on the settings' port: the loopback addresses, or every address for "Network".
    // Returns why it could not, empty when it listens.
    QString Listen();
    quint16 Port() const { return m_port; }

    // Reads the engine's and the show's state; when it differs from the last one, the sequence
    // number grows and the changed fields go to every WebSocket client: in "changes", except
    // those of a show open before and after, which go in "showChanges".
    void Publish();
    // The last published state with its sequence number.
    QJsonObject State();
    qint64 Sequence() const { return m_sequence; }
    int WebSocketClients() const { return static_cast<int>(m_clients.size()); }
    // Open connections, HTTP and WebSocket, counted against the caps.
    int Connections() const { return m_connections; }

    // Shorter deadlines than kRequestMs and kIdleMs, for connections accepted from now on.
    void SetConnectionDeadlines(int requestMs, int idleMs) {
        m_requestMs = requestMs;
        m_idleMs = idleMs;
    }

    // Whether a command from `peer` may run, with the PIN it gave (null when it gave none): 200,
    // 401 or 403, for HTTP, WebSocket and OSC alike. `pinExempt`: OSC, which has no PIN, from a
    // source the operator allowed.
    TRemoteAnswer CommandAccess(const QHostAddress& peer, const QString* pin,
                                bool pinExempt = false);
    // A command from a client: access, the rate limit (429), then the command itself.
    TRemoteAnswer Command(const QHostAddress& peer, const QString* pin,
                          const TRemoteCommand& command, const QJsonObject& arguments,
                          bool pinExempt = false);

    // Whether `host` (a Host header, or an Origin's host) names this machine.
    bool IsOwnHost(const QString& host);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    static void Reply(const QHttpServerRequest& request, QTcpSocket* socket, int status,
                      const QByteArray& body,
                      const QByteArray& type = "application/json; charset=utf-8");
    static void ReplyError(const QHttpServerRequest& request, QTcpSocket* socket, int status,
                           const QString& error);
    void TakeWebSockets();
    bool Admit(QTcpSocket* socket);
    void WatchSize(QTcpSocket* socket);
    bool WithinFrameBudget(QWebSocket* client);
    void WebSocketMessage(QWebSocket* client, const QString& text);
    void Send(QWebSocket* client, const QByteArray& message);
    // A change message, framed once for every client.
    void SendFrame(QWebSocket* client, const QByteArray& frame);
    bool OriginAllowed(const QByteArray& origin);
    void AddInterfaceAddresses();
    qint64 Now() const { return m_clock.elapsed(); }

    const TRemoteTarget m_target;
    TRemoteGuard& m_guard;
    const TRemoteSettings m_settings;
    quint16 m_port = 0;
    QSet<QString> m_ownHosts;
    qint64 m_addressesRead = 0;
    QElapsedTimer m_clock;
    QJsonObject m_state;
    TCueListCache m_cues;
    qint64 m_sequence = 0;
    QList<QWebSocket*> m_clients;
    // Upgrades accepted whose connection has not arrived yet, by the time they were accepted.
    std::deque<qint64> m_upgrades;
    // The refusal of the request being handled, which missingHandler writes.
    std::optional<TRemoteAnswer> m_refusal;
    // Whether missingHandler closes the connection after that refusal, reading nothing more.
    bool m_closeAfterRefusal = false;
    // The messages each WebSocket sent in its current second.
    struct TFrames {
        qint64 Since = 0;
        int Count = 0;
        bool Cut = false;
    };
    QHash<QWebSocket*, TFrames> m_frames;
    // The connections handed to the WebSocket server, by their peer, until their WebSocket
    // comes; then each WebSocket's connection, for writing the feed's frames to it directly.
    QHash<QString, QPointer<QTcpSocket>> m_handedOver;
    QHash<QWebSocket*, QPointer<QTcpSocket>> m_sockets;
    int m_connections = 0;
    int m_requestMs = kRequestMs;
    int m_idleMs = kIdleMs;
    QHash<QString, int> m_connectionsFrom;
};

} // namespace quorvane
