// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A JACK server of the test's own on the dummy back end, under a name no other test uses, made
// the default server of this process (JACK_DEFAULT_SERVER). It goes with the object, with the
// process that started it (a test that crashes leaves none behind), or at Stop.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <jack/jack.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvane::testing {

class JackServer {
public:
    JackServer() = default;
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;
    ~JackServer() { Stop(); }

    // Starts the server with `period` frames at 48 kHz and waits until it answers. Returns why
    // it does not, empty when it does.
    std::string Start(int period = 128) {
        static int started = 0;
        name = "quorvane-midi-" + std::to_string(::getpid()) + "-" + std::to_string(++started);
        log = "/tmp/" + name + ".log";
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        const std::string frames = std::to_string(period);
        std::vector<std::string> words{"jackd", "--no-realtime", "-n", name,  "-d", "dummy",
                                       "-r",    "48000",         "-p", frames};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid < 0)
            return "fork failed";
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            ::execvp("jackd", argv.data());
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return "jackd ended before it answered (status " + std::to_string(status) +
                       ", see " + log + ")";
            }
            if (Answers())
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Stop();
        return "jackd \"" + name + "\" did not answer within 20 seconds (see " + log + ")";
    }

    void Stop() {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::waitpid(pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid = -1;
        ::unlink(log.c_str());
    }

    std::string name;

private:
    static void Quiet(const char*) {}
    bool Answers() const {
        // libjack says on standard error each time the server is not up yet.
        jack_set_error_function(Quiet);
        jack_status_t status{};
        jack_client_t* client = jack_client_open("probe", JackNoStartServer, &status);
        if (!client)
            return false;
        jack_client_close(client);
        return true;
    }

    pid_t pid = -1;
    std::string log;
};

} // namespace quorvane::testing
