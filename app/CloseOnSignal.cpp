// SPDX-License-Identifier: GPL-3.0-or-later

#include "CloseOnSignal.hpp"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends of the socket pair: the handler writes to [1] and the UI thread reads [0]. They stay
// -1 unless socketpair succeeds, which DeliverCloseSignals checks.
int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the UI thread reads the byte and does the rest.
void OnSignal(int /*signal*/) {
    const char byte = 1;
    // The socket is nonblocking, so a write into a full buffer fails instead of stalling the
    // handler; the bytes already waiting still wake the reader.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

void CatchCloseSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the handler resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

void DeliverCloseSignals(std::function<void()> onSignal) {
    if (g_signalPipe[0] < 0)
        return;
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [request = std::move(onSignal)] {
                         char bytes[16];
                         // Drains every waiting byte, so signals that arrived together give one
                         // call to request. The nonblocking read returns -1 once the socket is
                         // empty.
                         while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
                         }
                         request();
                     });
}

void CloseModalDialogs() {
    // Bounded: a dialog that refuses to close must not hold the program in this loop.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Closing one modal box can make another the active modal widget, so each round asks
        // again.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}
