// SPDX-License-Identifier: GPL-3.0-or-later

#include "TRemoteServer.hpp"

#include "RemoteCommands.hpp"
#include "RemoteReport.hpp"
#include "RemoteState.hpp"
#include "TimerEngine.hpp"

#include <QFile>
#include <QHostInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <sys/socket.h>

namespace quorvane {

namespace {

using Status = QHttpServerResponder::StatusCode;

// A client that reads too slowly to keep up with the feed is dropped rather than buffered.
constexpr qint64 kMostUnsentBytes = 1024 * 1024;
// A connection that has sent this much without completing a request is cut off.
constexpr qint64 kLargestRequest = 64 * 1024;
constexpr const char* kReceivedProperty = "quorvaneReceived";
constexpr int kLingerMs = 2000;
// How often the machine's addresses may be read again for a Host header not yet known.
constexpr qint64 kAddressRereadMs = 5000;
// An accepted upgrade whose connection never came is forgotten after this long.
constexpr qint64 kUpgradeWaitMs = 5000;
// Holds the largest WebSocket message whole, with room to spare.
constexpr qint64 kReadSlice = 64 * 1024;
constexpr const char* kDeadlineProperty = "quorvaneDeadline";

QByteArray JsonBytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray ErrorBody(const QString& error) {
    QJsonObject body;
    body[QLatin1String("error")] = error;
    return JsonBytes(body);
}

// The host part of a Host header: "[::1]:4610" gives "::1", "name:4610" gives "name".
QString HostPart(const QString& header) {
    QString host = header.trimmed().toLower();
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype end = host.indexOf(QLatin1Char(']'));
        return end < 0 ? QString() : host.mid(1, end - 1);
    }
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && host.indexOf(QLatin1Char(':')) == colon)
        host.truncate(colon);
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return host;
}

// A connection whose answer to a WebSocket upgrade is taken out of its header lines that have no
// place here: Qt's WebSocket server answers an upgrade with CORS headers, and this server sends
// none, ever.
class THttpSocket : public QTcpSocket {
public:
    using QTcpSocket::QTcpSocket;
    // The next header written (the 101 answer) loses its "Access-Control-" lines.
    void FilterNextHead() { m_filtering = true; }

protected:
    qint64 writeData(const char* data, qint64 length) override {
        if (!m_filtering)
            return QTcpSocket::writeData(data, length);
        m_head.append(data, length);
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0)
            return length;
        m_filtering = false;
        QByteArray out;
        for (const QByteArray& line : m_head.left(end).split('\n'))
            if (!line.toLower().startsWith("access-control-"))
                out += line + '\n';
        out.chop(1);
        out += m_head.mid(end);
        m_head.clear();
        const qint64 written = QTcpSocket::writeData(out.constData(), out.size());
        return written < 0 ? written : length;
    }

private:
    bool m_filtering = false;
    QByteArray m_head;
};

// Gives a connection's place back when its socket goes, however it goes. A child of the socket
// rather than a watcher of its signals: the HTTP server cuts every connection to a socket's
// signals as it hands the socket to a WebSocket.
class TConnectionPlace : public QObject {
public:
    TConnectionPlace(QTcpSocket* socket, std::function<void()> release)
        : QObject(socket)
        , m_release(std::move(release)) {}
    ~TConnectionPlace() override { m_release(); }

private:
    std::function<void()> m_release;
};

// Hands each connection to the HTTP server with a watch on its size already in place: the
// server's own reading, connected later, buffers a whole request before it is seen. A connection
// over the caps gets one refusal and is closed before anything of it is read.
class TWatchedTcpServer : public QTcpServer {
public:
    TWatchedTcpServer(std::function<bool(QTcpSocket*)> admit, QObject* parent)
        : QTcpServer(parent)
        , m_admit(std::move(admit)) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new THttpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // A command's answer and the change it makes go out as two small writes; waiting for the
        // first one's acknowledgement before sending the second (Nagle's rule, against the
        // client's delayed acknowledgement) held every change back by some 40 ms.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!m_admit(socket)) {
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                          "Connection: close\r\n\r\n");
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(kLingerMs, socket, [socket] { socket->abort(); });
            return;
        }
        addPendingConnection(socket);
    }

private:
    std::function<bool(QTcpSocket*)> m_admit;
};

// The PIN a request gave in its header, which may be empty; none when it has no such header.
std::optional<QString> RequestPin(const QHttpServerRequest& request) {
    for (const auto& header : request.headers())
        if (header.first.toLower() == "x-quorvane-pin")
            return QString::fromUtf8(header.second);
    return std::nullopt;
}

bool HasHeader(const QHttpServerRequest& request, const QByteArray& lowerName) {
    for (const auto& header : request.headers())
        if (header.first.toLower() == lowerName)
            return true;
    return false;
}

QString AddressText(const QHostAddress& address) {
    QHostAddress plain = TRemoteGuard::Plain(address);
    plain.setScopeId(QString());
    return plain.toString().toLower();
}

QString PeerKey(const QHostAddress& address, quint16 port) {
    return AddressText(address) + QLatin1Char(' ') + QString::number(port);
}

// The share of connections an address counts against: an IPv6 host may pick any address of its
// /64, as the lock-out counts it too.
QString ConnectionGroup(const QHostAddress& plain) {
    if (plain.protocol() != QAbstractSocket::IPv6Protocol)
        return AddressText(plain);
    Q_IPV6ADDR bytes = plain.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

} // namespace

TRemoteServer::TRemoteServer(TRemoteTarget target, TRemoteGuard& guard,
                             const TRemoteSettings& settings, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_target(target)
    , m_guard(guard)
    , m_settings(settings) {
    m_clock.start();
    m_ownHosts.insert(QStringLiteral("localhost"));
    const QString name = QHostInfo::localHostName().toLower();
    if (!name.isEmpty()) {
        m_ownHosts.insert(name);
        m_ownHosts.insert(name + QStringLiteral(".local"));
        const QString domain = QHostInfo::localDomainName().toLower();
        if (!domain.isEmpty())
            m_ownHosts.insert(name + QLatin1Char('.') + domain);
    }
    AddInterfaceAddresses();
    m_ownHosts.insert(QStringLiteral("127.0.0.1"));
    m_ownHosts.insert(QStringLiteral("::1"));
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this,
            &TRemoteServer::TakeWebSockets);
    m_state = RemoteStateJson(m_target, &m_cues);
    m_state[QLatin1String("seq")] = m_sequence;
}

TRemoteServer::~TRemoteServer() {
    for (QWebSocket* client : std::as_const(m_clients)) {
        client->disconnect(this);
        client->abort();
        delete client;
    }
}

QString TRemoteServer::Listen() {
    const bool network = m_settings.Listen == RemoteListen::Network;
    const auto bindTo = [this](const QHostAddress& address, quint16 port, QString& error) {
        auto* tcp =
            new TWatchedTcpServer([this](QTcpSocket* socket) { return Admit(socket); }, this);
        if (!tcp->listen(address, port)) {
            error = tcp->errorString();
            delete tcp;
            return quint16(0);
        }
        const quint16 bound = tcp->serverPort();
        bind(tcp);
        return bound;
    };
    QString error;
    const quint16 wanted = static_cast<quint16>(m_settings.Port);
    m_port =
        bindTo(network ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost),
               wanted, error);
    if (m_port == 0)
        return QStringLiteral("The remote control cannot listen on port %1: %2.")
            .arg(m_settings.Port)
            .arg(error);
    if (!network) {
        // "localhost" may name the IPv6 loopback first; a machine without IPv6 does without.
        QString ignored;
        bindTo(QHostAddress(QHostAddress::LocalHostIPv6), m_port, ignored);
    }
    m_ownHosts.insert(AddressText(QHostAddress(QHostAddress::LocalHost)));
    return {};
}

void TRemoteServer::AddInterfaceAddresses() {
    m_addressesRead = Now();
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        m_ownHosts.insert(AddressText(address));
}

bool TRemoteServer::IsOwnHost(const QString& host) {
    const QString name = HostPart(host);
    if (m_ownHosts.contains(name))
        return true;
    // The machine may have been given a new address since; its interfaces are read again, at
    // most once a few seconds so that a stream of foreign names costs little.
    if (Now() - m_addressesRead < kAddressRereadMs)
        return false;
    AddInterfaceAddresses();
    return m_ownHosts.contains(name);
}

bool TRemoteServer::OriginAllowed(const QByteArray& origin) {
    // Clients that are no browser send no Origin; a browser's page must come from this server.
    if (origin.isEmpty())
        return true;
    const QUrl url(QString::fromUtf8(origin));
    if (!url.isValid() || url.scheme() != QLatin1String("http"))
        return false;
    QString host = url.host().toLower();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return IsOwnHost(host) && url.port(80) == m_port;
}

namespace {

// A WebSocket text frame of `payload`, final and unmasked, as a server sends it.
QByteArray TextFrame(const QByteArray& payload) {
    QByteArray frame;
    frame.reserve(payload.size() + 10);
    frame += char(0x81);
    const quint64 size = static_cast<quint64>(payload.size());
    if (size < 126) {
        frame += char(size);
    } else if (size < 65536) {
        frame += char(126);
        for (int shift = 8; shift >= 0; shift -= 8)
            frame += char((size >> shift) & 0xff);
    } else {
        frame += char(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += char((size >> shift) & 0xff);
    }
    return frame + payload;
}

// The payload of a frame TextFrame made.
QByteArray FramePayload(const QByteArray& frame) {
    const int length = quint8(frame[1]);
    return frame.mid(length < 126 ? 2 : length == 126 ? 4 : 10);
}

// The fields of `after` that differ from `before`, to be merged into it; none when a field of
// `before` is gone, which a merge cannot say.
std::optional<QJsonObject> ChangedFields(const QJsonObject& before, const QJsonObject& after) {
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            return std::nullopt;
    QJsonObject changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            changed[it.key()] = it.value();
    return changed;
}

void SendText(QWebSocket* client, const QString& text) {
    if (client->bytesToWrite() > kMostUnsentBytes) {
        client->abort();
        return;
    }
    client->sendTextMessage(text);
}

} // namespace

void TRemoteServer::Publish() {
    QJsonObject state = RemoteStateJson(m_target, &m_cues);
    QJsonObject changes;
    QJsonObject showChanges;
    const QLatin1String show("show");
    for (auto it = state.begin(); it != state.end(); ++it) {
        const QJsonValue before = m_state.value(it.key());
        // The offset of a paused cue moves every second; with a long show the cue list would go
        // to every viewer with it. Within a show that stays open only its changed fields go.
        // Such a show is compared field by field only, never as a whole: a QJsonObject compares
        // its arrays element by element even when they share their data, a QJsonValue holding
        // the array sees at once that the cached cue list is the one sent before.
        if (it.key() == show && before.isObject() && it->isObject()) {
            if (std::optional<QJsonObject> fields =
                    ChangedFields(before.toObject(), it->toObject())) {
                showChanges = *fields;
                continue;
            }
        } else if (before == it.value()) {
            continue;
        }
        changes[it.key()] = it.value();
    }
    if (changes.isEmpty() && showChanges.isEmpty())
        return;
    ++m_sequence;
    state[QLatin1String("seq")] = m_sequence;
    m_state = state;
    if (m_clients.isEmpty())
        return;
    QJsonObject message;
    message[QLatin1String("type")] = QLatin1String("change");
    message[QLatin1String("seq")] = m_sequence;
    // Always there, also empty: a client that knows no "showChanges" merges "changes" as ever
    // and never takes a part of the show for the whole of it.
    message[QLatin1String("changes")] = changes;
    if (!showChanges.isEmpty())
        message[QLatin1String("showChanges")] = showChanges;
    // One frame for all clients: the message is encoded once a change, not once a viewer.
    const QByteArray frame = TextFrame(JsonBytes(message));
    for (QWebSocket* client : QList<QWebSocket*>(m_clients))
        SendFrame(client, frame);
}

QJsonObject TRemoteServer::State() {
    Publish();
    return m_state;
}

void TRemoteServer::SendFrame(QWebSocket* client, const QByteArray& frame) {
    // The connection under the WebSocket: a server's frames are not masked, so the same bytes go
    // to every viewer. With nothing of the WebSocket's own waiting to be written, they are
    // written to the kernel at once; Qt would first arm the socket's write notifier and write
    // on its wake-up, and with many viewers those wake-ups cost more than the writes. What the
    // kernel does not take now goes after whatever waits, through the socket, in order.
    QTcpSocket* socket = m_sockets.value(client);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        SendText(client, QString::fromUtf8(FramePayload(frame)));
        return;
    }
    if (socket->bytesToWrite() > kMostUnsentBytes) {
        client->abort();
        return;
    }
    qsizetype written = 0;
    if (socket->bytesToWrite() == 0) {
        const ssize_t sent =
            ::send(static_cast<int>(socket->socketDescriptor()), frame.constData(),
                   static_cast<std::size_t>(frame.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        // A failed write leaves the failure to the socket's own reading, which sees it next.
        written = sent < 0 ? 0 : static_cast<qsizetype>(sent);
    }
    if (written < frame.size())
        socket->write(frame.constData() + written, frame.size() - written);
}

void TRemoteServer::Send(QWebSocket* client, const QByteArray& message) {
    SendText(client, QString::fromUtf8(message));
}

TRemoteAnswer TRemoteServer::CommandAccess(const QHostAddress& peer, const QString* pin,
                                           bool pinExempt) {
    if (m_guard.LockedOut(peer, Now()))
        return {403, QStringLiteral("too many wrong PINs from this address; try again later")};
    if (pinExempt || TRemoteGuard::Plain(peer).isLoopback())
        return {};
    if (m_settings.Listen != RemoteListen::Network)
        return {403, QStringLiteral("the timer takes commands from this computer only")};
    if (m_settings.PIN.empty())
        return {403, QStringLiteral("commands from other computers need a PIN set at the timer")};
    if (!pin)
        return {401, QStringLiteral("a PIN is needed")};
    // Checked before the PIN, so that guesses from many addresses learn nothing once it is spent.
    if (!m_guard.Trusted(peer, Now()) && m_guard.PinBudgetSpent(Now()))
        return {403, QStringLiteral("too many wrong PINs from other computers in the last minute; "
                                    "no PIN is taken until the minute has passed")};
    if (!TRemoteGuard::SamePin(pin->toStdString(), m_settings.PIN)) {
        m_guard.WrongPin(peer, Now());
        return {401, QStringLiteral("wrong PIN")};
    }
    m_guard.RightPin(peer, Now());
    return {};
}

TRemoteAnswer TRemoteServer::Command(const QHostAddress& peer, const QString* pin,
                                     const TRemoteCommand& command, const QJsonObject& arguments,
                                     bool pinExempt) {
    TRemoteAnswer access = CommandAccess(peer, pin, pinExempt);
    if (access.Status != 200)
        return access;
    if (!m_guard.TakeCommand(peer, Now()))
        return {429, QStringLiteral("too many commands a second")};
    TRemoteAnswer answer = RunRemoteCommand(m_target, command, arguments);
    Publish();
    return answer;
}

bool TRemoteServer::Admit(QTcpSocket* socket) {
    // Other computers get a share each; this machine's own clients (viewers on a confidence
    // monitor's browser, a benchmark) only the whole.
    const QHostAddress peer = TRemoteGuard::Plain(socket->peerAddress());
    const QString key = peer.isLoopback() ? QString() : ConnectionGroup(peer);
    if (m_connections >= kMostConnections ||
        (!key.isEmpty() && m_connectionsFrom.value(key) >= kMostConnectionsPerAddress))
        return false;
    ++m_connections;
    if (!key.isEmpty())
        ++m_connectionsFrom[key];
    // The socket goes with its connection, also once a WebSocket has taken it over; the server
    // may have gone first, as it ends.
    new TConnectionPlace(socket, [server = QPointer<TRemoteServer>(this), key] {
        if (!server)
            return;
        --server->m_connections;
        if (!key.isEmpty() && --server->m_connectionsFrom[key] <= 0)
            server->m_connectionsFrom.remove(key);
    });
    // What one pass of the event loop reads from a connection: a flood of small requests or
    // frames is taken a slice at a time, with the timer's ticks and the windows' paints between.
    socket->setReadBufferSize(kReadSlice);
    WatchSize(socket);
    return true;
}

void TRemoteServer::WatchSize(QTcpSocket* socket) {
    socket->setProperty(kReceivedProperty, qint64(0));
    auto* deadline = new QTimer(socket);
    deadline->setObjectName(QLatin1String(kDeadlineProperty));
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] {
        if (socket->property(kReceivedProperty).toLongLong() > 0) {
            // Too slow a request: answered, then closed.
            QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
            socket->write("HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\n"
                          "Connection: close\r\n\r\n");
            socket->disconnectFromHost();
            QTimer::singleShot(kLingerMs, socket, [socket] { socket->abort(); });
        } else {
            socket->disconnectFromHost();
        }
    });
    deadline->start(m_requestMs);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, deadline] {
        const qint64 before = socket->property(kReceivedProperty).toLongLong();
        const qint64 received = before + socket->bytesAvailable();
        socket->setProperty(kReceivedProperty, received);
        // The first byte of a request after an idle spell starts the request's own time.
        if (before == 0 && received > 0)
            deadline->start(m_requestMs);
        // A read buffer filled whole holds a request far larger than any the server takes; the
        // server would wait for its end, which cannot come in.
        if (received <= kLargestRequest && socket->bytesAvailable() < kReadSlice)
            return;
        // Far past any request the server takes: answered, and the rest read and dropped until
        // the connection is cut, so that the client sees the answer rather than a reset.
        deadline->stop();
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\n"
                      "Connection: close\r\n\r\n");
        connect(socket, &QTcpSocket::readyRead, socket,
                [socket] { socket->skip(socket->bytesAvailable()); });
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
        });
        QTimer::singleShot(kLingerMs, socket, [socket] { socket->abort(); });
    });
}

bool TRemoteServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // A whole request has been read; the size watch starts again for the next one, and the
    // connection may stay open, idle, for a while.
    socket->setProperty(kReceivedProperty, qint64(0));
    auto* deadline = socket->findChild<QTimer*>(QLatin1String(kDeadlineProperty));
    if (deadline)
        deadline->start(m_idleMs);
    // Every refusal is written by missingHandler: for an upgrade, Qt hands the connection to its
    // WebSocket server whenever this returns true, also after an answer has been written.
    m_refusal.reset();
    m_closeAfterRefusal = false;
    const auto Refuse = [this](int status, const QString& error) {
        m_refusal = TRemoteAnswer{status, error};
        return false;
    };
    const QHostAddress peer = socket->peerAddress();
    if (m_guard.LockedOut(peer, Now())) {
        return Refuse(403,
                      QStringLiteral("too many wrong PINs from this address; try again later"));
    }
    // A page of another site whose name was rebound to this address still sends its own name.
    if (!IsOwnHost(QString::fromUtf8(request.value("Host")))) {
        return Refuse(403, QStringLiteral("unknown host name"));
    }
    // A length and chunks together disagree on where the body ends, and so on where the next
    // request begins: a proxy in front may have read it the other way, and what follows on the
    // connection could be a request smuggled past it. Refused, and the connection closed.
    if (HasHeader(request, "transfer-encoding") && HasHeader(request, "content-length")) {
        m_closeAfterRefusal = true;
        return Refuse(400, QStringLiteral("a body has a length or chunks, not both"));
    }
    const QString path = request.url().path();
    const auto method = request.method();
    if (path == QLatin1String("/ws")) {
        if (method != QHttpServerRequest::Method::Get) {
            return Refuse(405, QStringLiteral("only GET upgrades to a WebSocket"));
        }
        bool upgrade = false;
        for (const QByteArray& token : request.value("Connection").split(','))
            upgrade = upgrade || token.trimmed().toLower() == "upgrade";
        if (!upgrade || request.value("Upgrade").toLower() != "websocket") {
            return Refuse(400, QStringLiteral("a WebSocket upgrade is expected"));
        }
        if (!OriginAllowed(request.value("Origin"))) {
            return Refuse(403, QStringLiteral("pages of other sites are refused"));
        }
        while (!m_upgrades.empty() && m_upgrades.front() < Now() - kUpgradeWaitMs)
            m_upgrades.pop_front();
        // Connections whose handshake failed went without a WebSocket.
        m_handedOver.removeIf([](const auto& entry) { return entry.value().isNull(); });
        if (m_clients.size() + static_cast<qsizetype>(m_upgrades.size()) >= kMostWebSocketClients) {
            return Refuse(503, QStringLiteral("too many viewers"));
        }
        // Writing nothing and answering true lets the server upgrade the connection; the
        // WebSocket then limits its own messages and its handshake's time.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        delete deadline;
        if (auto* http = dynamic_cast<THttpSocket*>(socket))
            http->FilterNextHead();
        m_upgrades.push_back(Now());
        m_handedOver.insert(PeerKey(socket->peerAddress(), socket->peerPort()), socket);
        return true;
    }
    if (request.body().size() > kLargestBody ||
        request.value("Content-Length").toLongLong() > kLargestBody) {
        return Refuse(413, QStringLiteral("the body is larger than 16 KiB"));
    }
    if (path == QLatin1String("/") || path == QLatin1String("/index.html")) {
        if (method != QHttpServerRequest::Method::Get) {
            return Refuse(405, QStringLiteral("only GET"));
        }
        QFile page(QStringLiteral(":/remote/viewer.html"));
        if (!page.open(QIODevice::ReadOnly)) {
            return Refuse(500, QStringLiteral("the viewer is missing"));
        }
        Reply(request, socket, 200, page.readAll(), "text/html; charset=utf-8");
        return true;
    }
    if (path == QLatin1String("/api/state")) {
        if (method != QHttpServerRequest::Method::Get)
            return Refuse(405, QStringLiteral("only GET"));
        Reply(request, socket, 200, JsonBytes(State()));
        return true;
    }
    if (path == QLatin1String("/api/report")) {
        if (method != QHttpServerRequest::Method::Get)
            return Refuse(405, QStringLiteral("only GET"));
        // The log says who spoke when and for how long: another computer gives the PIN for it,
        // as for a command.
        const std::optional<QString> pin = RequestPin(request);
        const TRemoteAnswer access = CommandAccess(peer, pin ? &*pin : nullptr);
        if (access.Status != 200)
            return Refuse(access.Status, access.Error);
        // Made from the log on this thread, a report counts as a command: a flood of them must
        // not hold the display.
        if (!m_guard.TakeCommand(peer, Now()))
            return Refuse(429, QStringLiteral("too many requests a second"));
        const TRemoteReportAnswer report =
            RemoteReport(m_target.OpenShow(), QUrlQuery(request.url()));
        if (report.Answer.Status != 200)
            return Refuse(report.Answer.Status, report.Answer.Error);
        Reply(request, socket, 200, report.Body, report.Type);
        return true;
    }
    const QByteArray pathBytes = path.toUtf8();
    const TRemoteCommand* command =
        RemoteCommandAtPath(std::string_view(pathBytes.constData(), pathBytes.size()));
    if (!command) {
        return Refuse(404, QStringLiteral("no such address"));
    }
    if (method != QHttpServerRequest::Method::Post) {
        return Refuse(405, QStringLiteral("commands are sent by POST"));
    }
    // A form of another site cannot send this type without asking first, and it is never
    // allowed to.
    const QByteArray type = request.value("Content-Type").split(';').first().trimmed().toLower();
    if (type != "application/json") {
        return Refuse(415, QStringLiteral("the body must be application/json"));
    }
    if (!OriginAllowed(request.value("Origin"))) {
        return Refuse(403, QStringLiteral("pages of other sites are refused"));
    }
    QJsonObject arguments;
    if (!request.body().trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(request.body(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            return Refuse(400, QStringLiteral("the body must be a JSON object"));
        }
        arguments = document.object();
    }
    const QByteArray pinHeader = request.value("X-Quorvane-PIN");
    const QString pin = QString::fromUtf8(pinHeader);
    bool hasPin = false;
    for (const auto& header : request.headers())
        hasPin = hasPin || header.first.toLower() == "x-quorvane-pin";
    const TRemoteAnswer result = Command(peer, hasPin ? &pin : nullptr, *command, arguments);
    if (result.Status != 200)
        return Refuse(result.Status, result.Error);
    Reply(request, socket, 200, JsonBytes(m_state));
    return true;
}

void TRemoteServer::Reply(const QHttpServerRequest& request, QTcpSocket* socket, int status,
                          const QByteArray& body, const QByteArray& type) {
    // No CORS header is ever sent: a page from another site may not read or drive the timer.
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(body,
                    {{"Content-Type", type},
                     {"Cache-Control", "no-store"},
                     {"X-Content-Type-Options", "nosniff"}},
                    static_cast<Status>(status));
}

void TRemoteServer::ReplyError(const QHttpServerRequest& request, QTcpSocket* socket, int status,
                               const QString& error) {
    Reply(request, socket, status, ErrorBody(error));
}

void TRemoteServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    const TRemoteAnswer refusal =
        m_refusal.value_or(TRemoteAnswer{404, QStringLiteral("no such address")});
    m_refusal.reset();
    ReplyError(request, socket, refusal.Status, refusal.Error);
    if (!m_closeAfterRefusal)
        return;
    m_closeAfterRefusal = false;
    // Nothing more of this connection is read: what it sent after is dropped unparsed.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->skip(socket->bytesAvailable());
    connect(socket, &QTcpSocket::readyRead, socket,
            [socket] { socket->skip(socket->bytesAvailable()); });
    socket->disconnectFromHost();
    QTimer::singleShot(kLingerMs, socket, [socket] { socket->abort(); });
}

void TRemoteServer::TakeWebSockets() {
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> next = nextPendingWebSocketConnection();
        if (!next)
            break;
        if (!m_upgrades.empty())
            m_upgrades.pop_front();
        QWebSocket* client = next.release();
        m_sockets.insert(client,
                         m_handedOver.take(PeerKey(client->peerAddress(), client->peerPort())));
        client->setParent(this);
        client->setMaxAllowedIncomingMessageSize(kLargestBody);
        client->setMaxAllowedIncomingFrameSize(kLargestBody);
        // The whole state first: a change published now reaches the clients there are already,
        // and this one only after its state.
        QJsonObject hello;
        hello[QLatin1String("type")] = QLatin1String("state");
        const QJsonObject state = State();
        hello[QLatin1String("seq")] = state.value(QLatin1String("seq"));
        hello[QLatin1String("state")] = state;
        Send(client, JsonBytes(hello));
        m_clients.append(client);
        connect(client, &QWebSocket::textMessageReceived, this,
                [this, client](const QString& text) { WebSocketMessage(client, text); });
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            m_clients.removeOne(client);
            m_frames.remove(client);
            m_sockets.remove(client);
            client->deleteLater();
        });
    }
}

bool TRemoteServer::WithinFrameBudget(QWebSocket* client) {
    TFrames& frames = m_frames[client];
    if (frames.Cut)
        return false;
    const qint64 now = Now();
    if (now - frames.Since >= 1000) {
        frames.Since = now;
        frames.Count = 0;
    }
    if (++frames.Count <= kMostFramesPerSecond)
        return true;
    // Far more than any controller sends: a flood. The rest of what it sent is dropped unread
    // (one read may hold thousands of frames, each a command to parse and answer on the UI
    // thread) and the connection is closed.
    frames.Cut = true;
    client->close(QWebSocketProtocol::CloseCodePolicyViolated,
                  QStringLiteral("too many messages a second"));
    QTimer::singleShot(kLingerMs, client, [client] { client->abort(); });
    return false;
}

void TRemoteServer::WebSocketMessage(QWebSocket* client, const QString& text) {
    if (!WithinFrameBudget(client))
        return;
    QJsonObject answer;
    answer[QLatin1String("type")] = QLatin1String("answer");
    const auto finish = [&](int status, const QString& error) {
        answer[QLatin1String("status")] = status;
        if (status == 200)
            answer[QLatin1String("state")] = m_state;
        else
            answer[QLatin1String("error")] = error;
        Send(client, JsonBytes(answer));
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return finish(400, QStringLiteral("a command is a JSON object"));
    QJsonObject arguments = document.object();
    if (arguments.contains(QLatin1String("id")))
        answer[QLatin1String("id")] = arguments.take(QLatin1String("id"));
    const QJsonValue name = arguments.take(QLatin1String("command"));
    answer[QLatin1String("command")] = name;
    const QByteArray nameBytes = name.toString().toUtf8();
    const TRemoteCommand* command =
        name.isString()
            ? RemoteCommandNamed(std::string_view(nameBytes.constData(), nameBytes.size()))
            : nullptr;
    if (!command)
        return finish(404, QStringLiteral("unknown command"));
    const QJsonValue pinValue = arguments.take(QLatin1String("pin"));
    // A number has lost any leading zeros of the PIN; refused without counting as a wrong one.
    if (!pinValue.isUndefined() && !pinValue.isNull() && !pinValue.isString())
        return finish(400, QStringLiteral("the PIN must be sent as a text"));
    const QString pin = pinValue.toString();
    const bool hasPin = pinValue.isString();
    const TRemoteAnswer result =
        Command(client->peerAddress(), hasPin ? &pin : nullptr, *command, arguments);
    finish(result.Status, result.Error);
}

} // namespace quorvane
