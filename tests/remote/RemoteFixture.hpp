// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The remote as the program holds it, over the show world: the show document there from the
// start, no show open until a test opens one, the server on a port of the system's choosing.
// And raw HTTP through a real socket, for the bytes a browser or an attacker would send.

#include "TRemoteControl.hpp"

#include "remote/ShowWorld.hpp"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvane::testing {

struct RemoteShow {
    ShowWorld world;
    TRemoteControl remote{world.engine, &world.document};
    quint16 port = 0;

    // Switches the remote on with `settings` on a free port.
    void Start(TRemoteSettings settings = {}) {
        settings.Enabled = true;
        settings.Port = 0;
        ASSERT_EQ(remote.Apply(settings), QString());
        port = remote.Port();
        ASSERT_NE(port, 0);
    }
};

// The fixture of the server's tests: a count of five seconds, warning at two.
class RemoteShowTest : public ::testing::Test, protected RemoteShow {
protected:
    void SetUp() override { world.Prepare(0, 5, 2); }
};

inline constexpr int kHttpWait = 10000;

struct THttpReply {
    int Status = 0;
    QByteArray Head;
    QByteArray Body;
    QJsonObject Json() const { return QJsonDocument::fromJson(Body).object(); }
};

// One request as its bytes over a fresh connection; the reply read whole.
inline THttpReply Exchange(quint16 port, const QByteArray& request,
                           const QHostAddress& to = QHostAddress(QHostAddress::LocalHost)) {
    QTcpSocket socket;
    socket.connectToHost(to, port);
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                                kHttpWait));
    socket.write(request);
    QByteArray data;
    THttpReply reply;
    const auto complete = [&] {
        data += socket.readAll();
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        reply.Head = data.left(end);
        const qsizetype at = reply.Head.toLower().indexOf("content-length:");
        const qsizetype length =
            at < 0 ? 0 : reply.Head.mid(at + 15).split('\r').first().trimmed().toLongLong();
        if (data.size() < end + 4 + length)
            return false;
        reply.Body = data.mid(end + 4, length);
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(complete, kHttpWait)) << request.left(60).toStdString();
    reply.Status = reply.Head.mid(9, 3).toInt();
    return reply;
}

inline QByteArray Request(const QByteArray& method, const QByteArray& path, quint16 port,
                          const QByteArray& body = {},
                          const QByteArray& extraHeaders = "Content-Type: application/json\r\n",
                          QByteArray host = {}) {
    if (host.isEmpty())
        host = "127.0.0.1:" + QByteArray::number(port);
    return method + ' ' + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace quorvane::testing
