#include "TOscReceiver.hpp"

#include "RemoteCommands.hpp"
#include "TRemoteServer.hpp"

#include <QHostAddress>
#include <QJsonObject>
#include <QJsonValue>
#include <QSocketNotifier>
#include <lo/lo.h>
#include <string>

namespace quorvane {

namespace {

// liblo reports errors through a handler without a user pointer; every receiver reads on the UI
// thread, one packet at a time, so a count that moves during a read belongs to that read.
thread_local std::string t_lastError;
thread_local int t_errors = 0;

int Handle(const char* path, const char* types, lo_arg** argv, int argc, lo_message message,
           void* self) {
    static_cast<TOscReceiver*>(self)->Dispatch(path, types, reinterpret_cast<void* const*>(argv),
                                               argc, message);
    return 0;
}

void ErrorHandler(int /*number*/, const char* message, const char* /*where*/) {
    t_lastError = message ? message : "";
    ++t_errors;
}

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

struct TOscReceiver::TServer {
    lo_server Server = nullptr;
    ~TServer() {
        if (Server)
            lo_server_free(Server);
    }
};

TOscReceiver::TOscReceiver(TRemoteServer& server, bool fromNetwork, QObject* parent)
    : QObject(parent)
    , m_server(server)
    , m_fromNetwork(fromNetwork)
    , m_lo(std::make_unique<TServer>()) {}

TOscReceiver::~TOscReceiver() = default;

QString TOscReceiver::Listen(int port) {
    t_lastError.clear();
    const std::string service = std::to_string(port);
    m_lo->Server = lo_server_new_with_proto(service.c_str(), LO_UDP, ErrorHandler);
    if (!m_lo->Server)
        return QStringLiteral("The remote control cannot take OSC on UDP port %1: %2.")
            .arg(port)
            .arg(QString::fromStdString(t_lastError));
    lo_server_add_method(m_lo->Server, nullptr, nullptr, Handle, this);
    m_notifier =
        new QSocketNotifier(lo_server_get_socket_fd(m_lo->Server), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TOscReceiver::ReadAll);
    return {};
}

void TOscReceiver::ReadAll() {
    for (;;) {
        const int errorsBefore = t_errors;
        const int bytes = lo_server_recv_noblock(m_lo->Server, 0);
        // A packet liblo could not read is reported to the error handler.
        if (t_errors != errorsBefore)
            ++m_ignored;
        if (bytes <= 0 && t_errors == errorsBefore)
            break;
    }
}

void TOscReceiver::Dispatch(const char* path, const char* types, void* const* argv, int argc,
                            void* message) {
    const lo_address source = lo_message_get_source(static_cast<lo_message>(message));
    const char* host = source ? lo_address_get_hostname(source) : nullptr;
    const QHostAddress peer(QString::fromUtf8(host ? host : ""));
    if (!TRemoteGuard::Plain(peer).isLoopback() && !m_fromNetwork) {
        ++m_ignored;
        return;
    }
    const TRemoteCommand* command = RemoteCommandAtOscAddress(path ? path : "");
    if (!command || command->OscArguments.size() != static_cast<std::size_t>(argc)) {
        ++m_ignored;
        return;
    }
    QJsonObject arguments;
    for (int i = 0; i < argc; ++i) {
        const std::string_view name = command->OscArguments[static_cast<std::size_t>(i)];
        const TRemoteArgument* argument = nullptr;
        for (const TRemoteArgument& a : command->Arguments)
            if (a.Name == name)
                argument = &a;
        const QJsonValue value =
            argument ? OscValue(argument->Type, types[i], static_cast<const lo_arg*>(argv[i]))
                     : QJsonValue(QJsonValue::Undefined);
        if (value.isUndefined()) {
            ++m_ignored;
            return;
        }
        arguments[QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))] = value;
    }
    // OSC has no PIN: a packet from another computer comes here only when the operator allowed
    // it.
    const TRemoteServer::TResult result =
        m_server.Command(peer, nullptr, *command, arguments, /*pinExempt=*/true);
    if (result.Status == 200)
        ++m_executed;
    else
        ++m_refused;
}

} // namespace quorvane
