// SPDX-License-Identifier: GPL-3.0-or-later

// The remote under a flood from this machine: while the real timer counts at a 100 ms interval,
// a loopback sender floods it with OSC packets, then HTTP requests, then WebSocket frames, each
// for a window of seconds, after a quiet window for reference. Figures per window:
//   lateness  how much later than 100 ms each time change reached a WebSocket viewer (the time
//             between two successive changes it received, less 100 ms): the largest and the 99th
//             percentile. A display that froze for the flood shows here as one long gap.
//   handled   the share of the flood the timer dealt with: OSC packets not dropped by the kernel
//             for a full socket buffer (/proc/net/udp), HTTP requests and WebSocket command
//             frames answered.
// and the timer's memory (PSS, /proc/PID/smaps_rollup) before the HTTP flood and after 100,000
// HTTP requests.
//
//   RemoteFloodBench [--seconds N] [--requests N] [--http-connections N]
//                    [--websocket-connections N] [<quorvane executable>]
//
// The timer runs headless (offscreen, no sound card, no session bus) from a settings file of its
// own with the remote and OSC on. The viewer and each sender run on threads of their own with
// blocking sockets, so that a busy sender never delays the viewer's clock. On a machine with
// fewer cores than senders plus the timer, the senders share a core with the timer: compare
// figures of one machine.
#include <lo/lo.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kIntervalMs = 100;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A TCP connection to the timer on the loopback address, with time-outs so that a timer that
// stops answering cannot hang a thread.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        // A timer that reads nothing for the send time-out is waited for: a flood waits on it.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one HTTP response; `pending` keeps what came after it. Returns the status, 0 on a
// closed or failed connection.
int ReadResponse(int fd, std::string& pending) {
    char chunk[16384];
    std::size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return 0;
        pending.append(chunk, static_cast<std::size_t>(n));
    }
    const std::string head = pending.substr(0, headEnd);
    std::size_t length = 0;
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (const std::size_t at = lower.find("content-length:"); at != std::string::npos)
        length = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
    const std::size_t total = headEnd + 4 + length;
    while (pending.size() < total) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return 0;
        pending.append(chunk, static_cast<std::size_t>(n));
    }
    const int status = head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
    pending.erase(0, total);
    return status;
}

std::string Request(int port, const std::string& method, const std::string& path,
                    const std::string& body = {}) {
    std::string text =
        method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    if (method == "POST")
        text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n";
    return text + "\r\n" + body;
}

// One whole request on a connection of its own; the status, 0 when there was no answer.
int Ask(int port, const std::string& method, const std::string& path,
        const std::string& body = {}) {
    const int fd = Connect(port);
    if (fd < 0)
        return 0;
    std::string pending;
    const int status =
        WriteAll(fd, Request(port, method, path, body)) ? ReadResponse(fd, pending) : 0;
    ::close(fd);
    return status;
}

// A WebSocket client over a plain socket: the upgrade, masked text frames out, frames in.
class TWebSocket {
public:
    bool Open(int port) {
        m_fd = Connect(port);
        if (m_fd < 0)
            return false;
        const std::string upgrade = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                    "Sec-WebSocket-Version: 13\r\n\r\n";
        if (!WriteAll(m_fd, upgrade))
            return false;
        char c;
        std::string head;
        while (head.find("\r\n\r\n") == std::string::npos) {
            if (::recv(m_fd, &c, 1, 0) != 1)
                return false;
            head += c;
        }
        return head.compare(0, 12, "HTTP/1.1 101") == 0;
    }
    ~TWebSocket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The socket stays open for a reading thread; this ends its wait.
    void Shutdown() {
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
    }
    bool SendText(const std::string& text) {
        std::string frame;
        frame += static_cast<char>(0x81);
        if (text.size() < 126) {
            frame += static_cast<char>(0x80 | text.size());
        } else {
            frame += static_cast<char>(0x80 | 126);
            frame += static_cast<char>((text.size() >> 8) & 0xFF);
            frame += static_cast<char>(text.size() & 0xFF);
        }
        const char mask[4] = {0x12, 0x34, 0x56, 0x78};
        frame.append(mask, 4);
        for (std::size_t i = 0; i < text.size(); ++i)
            frame += static_cast<char>(text[i] ^ mask[i % 4]);
        return WriteAll(m_fd, frame);
    }
    // The next text frame's payload; false when the connection ends.
    bool ReadText(std::string& text) {
        for (;;) {
            unsigned char head[2];
            if (!ReadExactly(head, 2))
                return false;
            std::uint64_t length = head[1] & 0x7F;
            if (length == 126 || length == 127) {
                unsigned char more[8];
                const std::size_t bytes = length == 126 ? 2 : 8;
                if (!ReadExactly(more, bytes))
                    return false;
                length = 0;
                for (std::size_t i = 0; i < bytes; ++i)
                    length = (length << 8) | more[i];
            }
            text.resize(length);
            if (length > 0 && !ReadExactly(reinterpret_cast<unsigned char*>(text.data()), length))
                return false;
            const int opcode = head[0] & 0x0F;
            if (opcode == 0x8)
                return false;
            if (opcode == 0x1)
                return true;
        }
    }

private:
    bool ReadExactly(unsigned char* into, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::recv(m_fd, into + done, size - done, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    int m_fd = -1;
};

// The viewer: the time of each change of the shown time, on its own thread.
class TViewer {
public:
    bool Start(int port) {
        if (!m_socket.Open(port))
            return false;
        m_thread = std::thread([this] {
            std::string text;
            while (m_socket.ReadText(text)) {
                const auto at = Clock::now();
                if (text.find("\"type\":\"change\"") == std::string::npos ||
                    text.find("\"time\":") == std::string::npos)
                    continue;
                const std::lock_guard lock(m_mutex);
                m_changes.push_back(at);
            }
        });
        return true;
    }
    void Stop() {
        m_socket.Shutdown();
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<Clock::time_point> Changes() {
        const std::lock_guard lock(m_mutex);
        return m_changes;
    }

private:
    TWebSocket m_socket;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_changes;
};

struct TLateness {
    double Largest = 0;
    double P99 = 0;
    std::size_t Changes = 0;
};

// The gaps between successive changes that overlap [from, to], less the interval; `until` is
// the end of what the viewer was watching, so that a freeze lasting past the window counts whole.
TLateness Lateness(const std::vector<Clock::time_point>& changes, Clock::time_point from,
                   Clock::time_point to, Clock::time_point until) {
    std::vector<double> late;
    TLateness result;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        if (changes[i] <= from || changes[i - 1] >= to)
            continue;
        late.push_back(
            std::chrono::duration<double, std::milli>(changes[i] - changes[i - 1]).count() -
            kIntervalMs);
        if (changes[i] >= from && changes[i] <= to)
            ++result.Changes;
    }
    // No change since the last one up to the end of watching: the display is still frozen.
    if (!changes.empty() && changes.back() < to)
        late.push_back(std::chrono::duration<double, std::milli>(until - changes.back()).count() -
                       kIntervalMs);
    if (changes.empty())
        late.push_back(std::chrono::duration<double, std::milli>(until - from).count());
    std::sort(late.begin(), late.end());
    result.Largest = late.back();
    // Nearest rank: the smallest value with at least 99 % of the gaps at or below it.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(late.size())));
    result.P99 = late[std::clamp<std::size_t>(rank, 1, late.size()) - 1];
    return result;
}

long PssKiB(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    while (file >> key) {
        if (key == "Pss:") {
            file >> value;
            return value;
        }
        file.ignore(1 << 20, '\n');
    }
    return -1;
}

// Packets the kernel dropped for a full buffer on the UDP sockets bound to `port`.
long long UdpDrops(int port) {
    long long drops = 0;
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream file(table);
        std::string line;
        std::getline(file, line);
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string slot, local;
            fields >> slot >> local;
            const std::size_t colon = local.rfind(':');
            if (colon == std::string::npos ||
                std::stoi(local.substr(colon + 1), nullptr, 16) != port)
                continue;
            std::string field, last;
            while (fields >> field)
                last = field;
            drops += std::atoll(last.c_str());
        }
    }
    return drops;
}

int FreePort() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(tcp, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::getsockname(tcp, reinterpret_cast<sockaddr*>(&address), &size);
        // OSC takes the same number over UDP.
        const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
        const bool free =
            ::bind(udp, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(udp);
        ::close(tcp);
        if (free)
            return ntohs(address.sin_port);
    }
    return 0;
}

struct TOptions {
    double Seconds = 10;
    long Requests = 100000;
    int HttpConnections = 4;
    int WebSocketConnections = 2;
    std::string Program;
};

// Runs `flood` on `threads` threads for the window and a recovery after it; returns the
// window's start and end.
std::pair<Clock::time_point, Clock::time_point>
Flood(int threads, double seconds, const std::function<void(int, std::atomic<bool>&)>& flood) {
    std::atomic<bool> stop{false};
    const auto start = Clock::now();
    std::vector<std::thread> senders;
    for (int i = 0; i < threads; ++i)
        senders.emplace_back([&flood, &stop, i] { flood(i, stop); });
    Sleep(seconds);
    stop = true;
    const auto end = Clock::now();
    for (std::thread& sender : senders)
        sender.join();
    return {start, end};
}

void PrintLateness(const char* what, const TLateness& lateness, double seconds) {
    std::printf("%-16s lateness of the tick: largest %7.1f ms, p99 %7.1f ms; %zu changes seen of "
                "%.0f\n",
                what, lateness.Largest, lateness.P99, lateness.Changes,
                seconds * 1000 / kIntervalMs);
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (argument == "--seconds")
            options.Seconds = std::atof(next().c_str());
        else if (argument == "--requests")
            options.Requests = std::atol(next().c_str());
        else if (argument == "--http-connections")
            options.HttpConnections = std::atoi(next().c_str());
        else if (argument == "--websocket-connections")
            options.WebSocketConnections = std::atoi(next().c_str());
        else if (!argument.starts_with("--"))
            options.Program = argument;
        else {
            std::fprintf(stderr, "unknown option %s\n", argument.c_str());
            return 2;
        }
    }
    if (options.Program.empty())
        options.Program = QUORVANE_EXECUTABLE;

    namespace fs = std::filesystem;
    char folderTemplate[] = "/tmp/quorvane-flood-XXXXXX";
    if (!::mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = folderTemplate;
    const int port = FreePort();
    const fs::path ini = folder / "quorvane.ini";
    {
        std::ofstream file(ini);
        file << "[Times]\r\nCounter Interval=" << kIntervalMs
             << "\r\nStart Time=36000\r\n[Options]\r\nCounter Mode=0\r\n[Remote]\r\nEnabled=1\r\n"
             << "Port=" << port << "\r\nListen=Local\r\nOSC=1\r\n";
    }

    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string home = folder.string();
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string bus = "unix:path=" + home + "/no-bus";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
        const int log = ::open((home + "/quorvane.log").c_str(), O_WRONLY | O_CREAT, 0600);
        ::dup2(log, 1);
        ::dup2(log, 2);
        const std::string settings = ini.string();
        ::execl(options.Program.c_str(), options.Program.c_str(), settings.c_str(), nullptr);
        std::perror("exec");
        ::_exit(127);
    }
    int exitCode = 1;
    const auto finish = [&] {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return exitCode;
    };

    const auto started = Clock::now();
    while (Ask(port, "GET", "/api/state") != 200) {
        if (SecondsSince(started) > 30 || ::waitpid(pid, nullptr, WNOHANG) != 0) {
            std::fprintf(stderr, "the timer did not start: %s\n", options.Program.c_str());
            return finish();
        }
        Sleep(0.1);
    }
    if (Ask(port, "POST", "/api/run", "{}") != 200) {
        std::fprintf(stderr, "the timer did not take Run\n");
        return finish();
    }
    TViewer viewer;
    if (!viewer.Start(port)) {
        std::fprintf(stderr, "the viewer could not connect\n");
        return finish();
    }
    const double recovery = 3;
    Sleep(2);
    std::printf("flood of the remote from this machine: %.0f s windows, a tick every %d ms\n",
                options.Seconds, kIntervalMs);

    // Quiet, for reference.
    const auto [quietFrom, quietTo] = Flood(0, options.Seconds, {});
    Sleep(recovery);
    PrintLateness("quiet", Lateness(viewer.Changes(), quietFrom, quietTo, Clock::now()),
                  options.Seconds);

    // OSC: one sender, as fast as liblo sends, a command that changes nothing (the time fit is
    // off, and it is switched off), so that each packet is parsed, checked and run.
    std::atomic<long long> oscSent{0};
    const long long dropsBefore = UdpDrops(port);
    const auto [oscFrom, oscTo] = Flood(1, options.Seconds, [&](int, std::atomic<bool>& stop) {
        const lo_address target = lo_address_new("127.0.0.1", std::to_string(port).c_str());
        lo_message message = lo_message_new();
        lo_message_add_int32(message, 0);
        long long sent = 0;
        while (!stop)
            if (lo_send_message(target, "/quorvane/fittime", message) > 0)
                ++sent;
        lo_message_free(message);
        lo_address_free(target);
        oscSent += sent;
    });
    Sleep(recovery);
    const long long drops = UdpDrops(port) - dropsBefore;
    PrintLateness("OSC", Lateness(viewer.Changes(), oscFrom, oscTo, Clock::now()), options.Seconds);
    std::printf("                 %lld packets sent (%.0f/s), %lld dropped unread: %.1f %% "
                "handled\n",
                oscSent.load(), static_cast<double>(oscSent) / options.Seconds, drops,
                oscSent > 0
                    ? 100.0 * static_cast<double>(oscSent - drops) / static_cast<double>(oscSent)
                    : 0.0);

    // HTTP: state requests on keep-alive connections, each sent as soon as the last is answered,
    // a hundred to a connection. The window's figures, then on until the requests are counted.
    const long pssBefore = PssKiB(pid);
    std::atomic<long> httpSent{0}, httpAnswered{0}, httpRefused{0}, httpFailed{0};
    const auto httpSender = [&](std::atomic<bool>& stop, long until) {
        while (!stop && httpAnswered < until) {
            const int fd = Connect(port);
            if (fd < 0) {
                ++httpFailed;
                Sleep(0.001);
                continue;
            }
            std::string pending;
            const std::string request = Request(port, "GET", "/api/state");
            for (int i = 0; i < 100 && !stop && httpAnswered < until; ++i) {
                ++httpSent;
                const int status = WriteAll(fd, request) ? ReadResponse(fd, pending) : 0;
                if (status == 0) {
                    ++httpFailed;
                    break;
                }
                ++httpAnswered;
                if (status != 200)
                    ++httpRefused;
            }
            ::close(fd);
        }
    };
    const auto [httpFrom, httpTo] =
        Flood(options.HttpConnections, options.Seconds, [&](int, std::atomic<bool>& stop) {
            httpSender(stop, std::numeric_limits<long>::max());
        });
    const long windowSent = httpSent, windowAnswered = httpAnswered, windowRefused = httpRefused,
               windowFailed = httpFailed;
    {
        std::atomic<bool> never{false};
        std::vector<std::thread> senders;
        for (int i = 0; i < options.HttpConnections; ++i)
            senders.emplace_back([&] { httpSender(never, options.Requests); });
        for (std::thread& sender : senders)
            sender.join();
    }
    Sleep(recovery);
    const long pssAfter = PssKiB(pid);
    PrintLateness("HTTP", Lateness(viewer.Changes(), httpFrom, httpTo, Clock::now()),
                  options.Seconds);
    std::printf("                 %ld requests sent (%.0f/s), %ld answered (%ld refused), %ld "
                "failed: %.1f %% handled\n",
                windowSent, static_cast<double>(windowSent) / options.Seconds, windowAnswered,
                windowRefused, windowFailed,
                windowSent > 0
                    ? 100.0 * static_cast<double>(windowAnswered) / static_cast<double>(windowSent)
                    : 0.0);
    std::printf("                 memory: PSS %.1f MB before, %.1f MB after %ld requests "
                "(%+.1f MB)\n",
                static_cast<double>(pssBefore) / 1024, static_cast<double>(pssAfter) / 1024,
                httpAnswered.load(), static_cast<double>(pssAfter - pssBefore) / 1024);

    // WebSocket: command frames (the same command as over OSC) written as fast as the timer
    // takes them on a few connections, each frame answered by the timer; the answers are read on
    // threads of their own. A connection the timer ends is opened again, as a flood would.
    std::atomic<long> framesSent{0}, answers{0}, answersRefused{0}, frameConnections{0},
        frameConnectionsRefused{0};
    struct TConnection {
        std::unique_ptr<TWebSocket> Socket;
        std::thread Reader;
    };
    std::mutex connectionsMutex;
    std::vector<TConnection> connections;
    const std::string frame = R"({"command":"fittime","on":false})";
    const auto [wsFrom, wsTo] =
        Flood(options.WebSocketConnections, options.Seconds, [&](int, std::atomic<bool>& stop) {
            while (!stop) {
                auto socket = std::make_unique<TWebSocket>();
                if (!socket->Open(port)) {
                    ++frameConnectionsRefused;
                    Sleep(0.001);
                    continue;
                }
                ++frameConnections;
                TWebSocket* client = socket.get();
                std::thread reader([&, client] {
                    std::string text;
                    while (client->ReadText(text)) {
                        if (text.find("\"type\":\"answer\"") == std::string::npos)
                            continue;
                        ++answers;
                        if (text.find("\"status\":200") == std::string::npos)
                            ++answersRefused;
                    }
                });
                {
                    const std::lock_guard lock(connectionsMutex);
                    connections.push_back({std::move(socket), std::move(reader)});
                }
                while (!stop && client->SendText(frame))
                    ++framesSent;
            }
        });
    // The answers to frames still queued come during the recovery.
    long lastAnswers = -1;
    for (int i = 0; i < recovery * 10 && answers != framesSent && answers != lastAnswers; ++i) {
        lastAnswers = answers;
        Sleep(0.5);
    }
    Sleep(recovery);
    PrintLateness("WebSocket", Lateness(viewer.Changes(), wsFrom, wsTo, Clock::now()),
                  options.Seconds);
    std::printf("                 %ld frames sent (%.0f/s) on %ld connections (%ld more refused), "
                "%ld answered (%ld refused): %.1f %% handled\n",
                framesSent.load(), static_cast<double>(framesSent) / options.Seconds,
                frameConnections.load(), frameConnectionsRefused.load(), answers.load(),
                answersRefused.load(),
                framesSent > 0
                    ? 100.0 * static_cast<double>(answers) / static_cast<double>(framesSent)
                    : 0.0);
    for (TConnection& connection : connections) {
        connection.Socket->Shutdown();
        connection.Reader.join();
    }
    viewer.Stop();
    exitCode = 0;
    return finish();
}
