// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A WebSocket client written out byte by byte over a plain TCP socket: it can put several frames
// into one write, and it reads the server's answer to its upgrade as the bytes that came, where
// Qt's own client would hide a second answer or a refusal.
#include "Eventually.hpp"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <vector>

namespace quorvane::testing {

class TRawWebSocket {
public:
    // Connects and sends the upgrade; `extraHeaders` end in "\r\n" each.
    TRawWebSocket(quint16 port, const QByteArray& extraHeaders = {},
                  const QByteArray& host = "127.0.0.1",
                  const QHostAddress& to = QHostAddress(QHostAddress::LocalHost)) {
        m_socket.connectToHost(to, port);
        m_socket.waitForConnected(10000);
        m_socket.write("GET /ws HTTP/1.1\r\nHost: " + host + ':' + QByteArray::number(port) +
                       "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                       "Sec-WebSocket-Version: 13\r\n" +
                       extraHeaders + "\r\n");
        m_socket.flush();
    }

    // Waits for the answer's head; true when it is "101 Switching Protocols".
    bool Upgraded() {
        EXPECT_TRUE(Eventually([&] {
            Read();
            return !m_head.isEmpty() || m_socket.state() == QAbstractSocket::UnconnectedState;
        }));
        return m_head.startsWith("HTTP/1.1 101");
    }
    const QByteArray& Head() const { return m_head; }

    // Everything the server sent until it closed the connection.
    QByteArray ReadToEnd() {
        EXPECT_TRUE(Eventually([&] {
            m_all += m_socket.readAll();
            return m_socket.state() == QAbstractSocket::UnconnectedState;
        })) << "the server kept the connection open";
        m_all += m_socket.readAll();
        return m_all;
    }

    // The text frames of `texts`, masked as a client must, written to the socket at once.
    void SendTogether(const std::vector<QByteArray>& texts) {
        QByteArray bytes;
        for (const QByteArray& text : texts)
            bytes += Frame(text);
        m_socket.write(bytes);
        m_socket.flush();
    }

    // Waits until `count` text messages have come; returns them as JSON.
    std::vector<QJsonObject> Messages(std::size_t count) {
        EXPECT_TRUE(Eventually([&] {
            Read();
            return m_messages.size() >= count;
        })) << m_messages.size()
            << " of " << count;
        return m_messages;
    }

    // What has come so far, without waiting.
    const std::vector<QJsonObject>& Received() {
        Read();
        return m_messages;
    }
    // The answers to commands among them.
    std::vector<QJsonObject> Answers() {
        std::vector<QJsonObject> answers;
        for (const QJsonObject& message : Received())
            if (message.value(QLatin1String("type")) == QLatin1String("answer"))
                answers.push_back(message);
        return answers;
    }

    QTcpSocket& Socket() { return m_socket; }

private:
    static QByteArray Frame(const QByteArray& text) {
        QByteArray frame;
        frame += char(0x81);
        if (text.size() < 126) {
            frame += char(0x80 | text.size());
        } else {
            frame += char(0x80 | 126);
            frame += char((text.size() >> 8) & 0xff);
            frame += char(text.size() & 0xff);
        }
        const char mask[4] = {0x12, 0x34, 0x56, 0x78};
        frame.append(mask, 4);
        for (qsizetype i = 0; i < text.size(); ++i)
            frame += char(text[i] ^ mask[i % 4]);
        return frame;
    }

    void Read() {
        m_all += m_socket.readAll();
        if (m_head.isEmpty()) {
            const qsizetype end = m_all.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            m_head = m_all.left(end + 4);
            m_pending = m_all.mid(end + 4);
        } else {
            m_pending += m_all.mid(m_consumed);
        }
        m_consumed = m_all.size();
        // Server frames are not masked; the feed's messages are below 64 KiB.
        for (;;) {
            if (m_pending.size() < 2)
                return;
            qsizetype length = quint8(m_pending[1]) & 0x7f;
            qsizetype at = 2;
            if (length == 126) {
                if (m_pending.size() < 4)
                    return;
                length = (quint8(m_pending[2]) << 8) | quint8(m_pending[3]);
                at = 4;
            } else if (length == 127) {
                if (m_pending.size() < 10)
                    return;
                length = 0;
                for (int i = 2; i < 10; ++i)
                    length = (length << 8) | quint8(m_pending[i]);
                at = 10;
            }
            if (m_pending.size() < at + length)
                return;
            if ((quint8(m_pending[0]) & 0x0f) == 1)
                m_messages.push_back(QJsonDocument::fromJson(m_pending.mid(at, length)).object());
            m_pending.remove(0, at + length);
        }
    }

    QTcpSocket m_socket;
    QByteArray m_all;
    QByteArray m_head;
    QByteArray m_pending;
    qsizetype m_consumed = 0;
    std::vector<QJsonObject> m_messages;
};

} // namespace quorvane::testing
