// An X server of a test's own (Xvfb), which the test can take away. The server picks a free display
// number itself (-displayfd), so tests that start servers side by side never race for a number, and
// Start answers once the server accepts connections, not after a guessed time.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class CPrivateXServer {
public:
    explicit CPrivateXServer(std::string screen = "640x480x24") : screen(std::move(screen)) {}
    ~CPrivateXServer() { Stop(); }
    CPrivateXServer(const CPrivateXServer&) = delete;
    CPrivateXServer& operator=(const CPrivateXServer&) = delete;

    // Starts the server and waits until it is ready (or has failed, or `seconds` have passed, which
    // only a server that hangs reaches).
    bool Start(double seconds = 120)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return false;
        server = fork();
        if (server == 0) {
            close(ready[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        if (server < 0) {
            close(ready[0]);
            return false;
        }
        // The server writes its display number and a line end once it takes connections.
        std::string number;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (number.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd wait = {ready[0], POLLIN, 0};
            const int polled = poll(&wait, 1, static_cast<int>(left.count()));
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled <= 0)
                break;
            char bytes[32];
            const ssize_t got = read(ready[0], bytes, sizeof bytes);
            if (got <= 0)
                break;  // the server ended without a number
            number.append(bytes, static_cast<size_t>(got));
        }
        close(ready[0]);
        if (number.find('\n') == std::string::npos) {
            Stop();
            return false;
        }
        display = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    // Takes the display away (the server ends).
    void Stop()
    {
        if (server <= 0)
            return;
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        server = -1;
    }

    // ":N" once started.
    const std::string& Display() const { return display; }
    pid_t Pid() const { return server; }

private:
    std::string screen;
    std::string display;
    pid_t server = -1;
};
