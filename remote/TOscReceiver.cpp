// SPDX-License-Identifier: GPL-3.0-or-later

#include "TOscReceiver.hpp"

#include "RemoteCommands.hpp"
#include "TRemoteServer.hpp"

#include <QHostAddress>
#include <QJsonObject>
#include <QJsonValue>
#include <QSocketNotifier>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <lo/lo.h>
#include <netinet/in.h>
#include <span>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane {

namespace {

// Holds the largest UDP datagram, so none is cut short.
constexpr std::size_t kLargestDatagram = 65536;
// Bundles inside bundles deeper than this are no command a controller sends; a packet crafted
// that way is ignored instead of being followed down.
constexpr int kDeepestBundle = 8;

// The OSC argument as the command's JSON argument; undefined when its type is not the one the
// argument takes. A flag comes as OSC's true and false, or as an integer (many controllers send
// only numbers): 0 and 1 are false and true, any other stays a number for the command to refuse.
QJsonValue OscValue(TRemoteArgument::Kind kind, char type, const lo_arg* value) {
    using Kind = TRemoteArgument::Kind;
    switch (kind) {
    case Kind::Text:
    case Kind::Name:
        return type == LO_STRING ? QJsonValue(QString::fromUtf8(&value->s))
                                 : QJsonValue(QJsonValue::Undefined);
    case Kind::Seconds:
    case Kind::Number:
        return type == LO_INT32 ? QJsonValue(value->i) : QJsonValue(QJsonValue::Undefined);
    case Kind::Flag:
        if (type == LO_TRUE || type == LO_FALSE)
            return type == LO_TRUE;
        if (type != LO_INT32)
            return QJsonValue(QJsonValue::Undefined);
        if (value->i == 0 || value->i == 1)
            return value->i == 1;
        return value->i;
    }
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

TOscReceiver::TOscReceiver(TRemoteServer& server, bool fromNetwork, QObject* parent)
    : QObject(parent)
    , m_server(server)
    , m_fromNetwork(fromNetwork) {}

TOscReceiver::~TOscReceiver() {
    // The notifier must not outlive the descriptor it watches.
    m_notifier.reset();
    if (m_socket >= 0)
        ::close(m_socket);
}

QString TOscReceiver::Listen(int port) {
    const auto failed = [port](int error) {
        return QStringLiteral("The remote control cannot take OSC on UDP port %1: %2.")
            .arg(port)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    };
    // IPv4 only, as before: liblo as Debian builds it sends and listens on IPv4, and so do the
    // controllers that were set up against this receiver.
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return failed(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(m_fromNetwork ? INADDR_ANY : INADDR_LOOPBACK);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        const int error = errno;
        ::close(socket);
        return failed(error);
    }
    m_socket = socket;
    m_buffer.resize(kLargestDatagram);
    m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TOscReceiver::ReadPending);
    return {};
}

void TOscReceiver::ReadPending() {
    // Off while a command runs: a command that processes pending events must not start another
    // read, which would overwrite the buffer a bundle is still being read from. What arrives
    // meanwhile stays in the socket and wakes the notifier once it is on again.
    m_notifier->setEnabled(false);
    for (int i = 0; i < kPacketsPerWake; ++i) {
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t bytes = ::recvfrom(m_socket, m_buffer.data(), m_buffer.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (bytes < 0) {
            if (errno == EINTR)
                continue;
            break; // EAGAIN: nothing is waiting
        }
        // Checked before anything is parsed. Bound to the loopback address, only this machine
        // gets here, but a sender on one of its network addresses still counts as another
        // computer, as it does for HTTP.
        const QHostAddress peer(reinterpret_cast<const sockaddr*>(&from));
        if (!m_fromNetwork && !peer.isLoopback()) {
            ++m_ignored;
            continue;
        }
        TakePacket(peer, m_buffer.data(), static_cast<std::size_t>(bytes), 0);
    }
    m_notifier->setEnabled(true);
}

void TOscReceiver::TakePacket(const QHostAddress& peer, char* data, std::size_t size, int depth) {
    constexpr char kBundle[] = "#bundle";
    if (size >= sizeof kBundle && std::memcmp(data, kBundle, sizeof kBundle) == 0) {
        // "#bundle", a time tag, then each element led by its length. The time tag is not
        // waited for: the commands run as the bundle arrives, in their order.
        constexpr std::size_t kHead = sizeof kBundle + 8;
        if (size < kHead || depth >= kDeepestBundle) {
            ++m_ignored;
            return;
        }
        std::size_t at = kHead;
        while (at < size) {
            std::uint32_t length = 0;
            if (size - at < sizeof length) {
                ++m_ignored;
                return;
            }
            std::memcpy(&length, data + at, sizeof length);
            length = ntohl(length);
            at += sizeof length;
            if (length == 0 || length % 4 != 0 || length > size - at) {
                ++m_ignored;
                return;
            }
            TakePacket(peer, data + at, length, depth + 1);
            at += length;
        }
        return;
    }
    int result = 0;
    const lo_message message = lo_message_deserialise(data, size, &result);
    if (!message) {
        ++m_ignored;
        return;
    }
    // The reader checked that the packet starts with a terminated address.
    Execute(peer, data, message);
    lo_message_free(message);
}

void TOscReceiver::Execute(const QHostAddress& peer, const char* path, void* message) {
    const auto oscMessage = static_cast<lo_message>(message);
    const char* types = lo_message_get_types(oscMessage);
    const int argc = lo_message_get_argc(oscMessage);
    lo_arg** argv = lo_message_get_argv(oscMessage);
    const TRemoteCommand* command = RemoteCommandAtOscAddress(path);
    // A command that takes one of its arguments takes one OSC argument, whichever its type names;
    // any other takes its arguments by position.
    if (!command || (command->OneOf ? std::size_t{1} : command->OscArguments.size()) !=
                        static_cast<std::size_t>(argc)) {
        ++m_ignored;
        return;
    }
    QJsonObject arguments;
    for (int i = 0; i < argc; ++i) {
        const std::span<const std::string_view> candidates =
            command->OneOf ? command->OscArguments
                           : command->OscArguments.subspan(static_cast<std::size_t>(i), 1);
        std::string_view name;
        QJsonValue value(QJsonValue::Undefined);
        for (const std::string_view candidate : candidates)
            for (const TRemoteArgument& a : command->Arguments)
                if (a.Name == candidate && value.isUndefined()) {
                    value = OscValue(a.Type, types[i], argv[i]);
                    name = candidate;
                }
        if (value.isUndefined()) {
            ++m_ignored;
            return;
        }
        arguments[QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))] = value;
    }
    // OSC has no PIN: a packet from another computer comes here only when the operator allowed
    // it.
    const TRemoteAnswer result =
        m_server.Command(peer, nullptr, *command, arguments, /*pinExempt=*/true);
    if (result.Status == 200)
        ++m_executed;
    else
        ++m_refused;
}

} // namespace quorvane
