// The send-to library's tests: a private desktop (XDG folders with MIME associations that name a
// recording program, a dummy display for xdg-open) made before anything asks the desktop, and an
// exporter that records what it is asked.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "Engine/Batch.h"
#include "PObj/Object.h"

namespace SendOutTesting {

// The folder of the private desktop; "full" names handlers for mail, PDF, DOCX and ODT, "empty"
// (SENDOUT_DESKTOP=empty) names none.
const std::string& Root();
bool EmptyDesktop();
// What the recording program was started with, one argument a line, each start headed by "--".
std::vector<std::string> Recorded();
void ClearRecorded();
// Waits until the recording program has been started n times (it runs detached).
std::vector<std::string> WaitForRecorded(size_t lines, int seconds = 10);
// The cause text of the SOAP exception the action raises, or "" when it raises none.
std::string SoapCauseOf(const std::function<void()>& action);
// A fresh empty folder under the root.
std::string NewFolder(const std::string& name);
std::vector<std::string> FilesIn(const std::string& folder);

// Forwards to a real exporter; records each export's format and can answer a result instead.
class CRecordingExporter : public IBatchExporter {
public:
    explicit CRecordingExporter(IBatchExporter* real) : real(real) {}
    uint32_t Export(Engine::TBatchExportFormat format, Engine::TFileExportMode mode, const CBatchPagesArray& pages,
                    const PObj::CUnicodeString& target, IProcessingCallback* callback,
                    const IBatchOptions* options) override;
    void GetExportedFiles(Engine::TBatchExportFormat format, Engine::TFileExportMode mode, const CBatchPagesArray& pages,
                          const PObj::CUnicodeString& target, PObj::CArray<PObj::CUnicodeString>& files,
                          PObj::CArray<PObj::CUnicodeString>& second) override;
    uint32_t SaveImages(Engine::TShellImageSaveFormat, const CBatchPagesArray&, const PObj::CUnicodeString&, int,
                        IProcessingCallback*) override
    {
        return 1;
    }
    void GetImageFiles(Engine::TShellImageSaveFormat, const CBatchPagesArray&, const PObj::CUnicodeString&, int,
                       PObj::CArray<PObj::CUnicodeString>&) override
    {
    }

    std::vector<int> formats;
    std::vector<std::string> targets;
    int failFormat = -1;
    uint32_t failResult = 1;

private:
    PObj::CPtr<IBatchExporter> real;
};

// Answers every connection with one canned HTTP response and keeps what it received.
class CLoopbackServer {
public:
    CLoopbackServer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        listen(listener, 4);
        worker = std::thread([this] { serve(); });
    }
    ~CLoopbackServer()
    {
        stopping = true;
        shutdown(listener, SHUT_RDWR);
        close(listener);
        worker.join();
    }
    int Port() const { return port; }
    std::string Url(const std::string& scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(port) + "/services/Soap/u/20.0";
    }

    std::string status = "200 OK";
    std::string body;
    // When set, answers each request with a status and a body in place of the two above.
    std::function<std::pair<std::string, std::string>(const std::string& request)> respond;
    std::vector<std::string> received;
    // When set, answers every request (any method) with exactly these bytes; an empty answer
    // closes the connection without a reply.
    std::function<std::string(const std::string& request)> rawRespond;

private:
    void serve()
    {
        while (!stopping) {
            const int connection = accept(listener, nullptr, nullptr);
            if (connection < 0)
                return;
            std::string request;
            char buffer[4096];
            size_t expected = std::string::npos;
            for (;;) {
                const ssize_t n = read(connection, buffer, sizeof(buffer));
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
                // A TLS handshake record: this server speaks no TLS and hangs up.
                if (static_cast<unsigned char>(request[0]) == 0x16)
                    break;
                const size_t end = request.find("\r\n\r\n");
                if (end != std::string::npos && expected == std::string::npos) {
                    const size_t field = request.find("Content-Length: ");
                    expected = end + 4 + (field < end ? std::stoul(request.substr(field + 16)) : 0);
                }
                if (request.size() >= expected)
                    break;
            }
            received.push_back(request);
            if (rawRespond) {
                const std::string answer = rawRespond(request);
                ssize_t written = write(connection, answer.data(), answer.size());
                (void)written;
            } else if (request.rfind("POST ", 0) == 0) {
                std::string answerStatus = status, answerBody = body;
                if (respond)
                    std::tie(answerStatus, answerBody) = respond(request);
                const std::string answer = "HTTP/1.1 " + answerStatus + "\r\nContent-Type: text/xml; charset=utf-8\r\n"
                                           "Content-Length: " + std::to_string(answerBody.size()) +
                                           "\r\nConnection: close\r\n\r\n" + answerBody;
                ssize_t written = write(connection, answer.data(), answer.size());
                (void)written;
            }
            close(connection);
        }
    }

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

// Runs a program with an argument vector and waits for it; its exit status. With started given, the
// program is left running and its process id stored there (0 answered).
inline int RunProgram(const std::vector<std::string>& argv, pid_t* started = nullptr)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    if (started) {
        *started = pid;
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A TLS server (openssl s_server) on 127.0.0.1 with a certificate made for 127.0.0.1 by the test
// itself, which no authority signed.
class CSelfSignedTlsServer {
public:
    CSelfSignedTlsServer()
    {
        char pattern[] = "/tmp/sendout-tls-XXXXXX";
        folder = mkdtemp(pattern);
        if (RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", folder + "/key.pem", "-out",
                        folder + "/cert.pem", "-subj", "/CN=127.0.0.1", "-days", "1"}) != 0)
            return;
        {
            CLoopbackServer probe;
            port = probe.Port();
        }
        if (RunProgram({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                        folder + "/cert.pem", "-key", folder + "/key.pem", "-www", "-quiet"},
                       &server) != 0)
            return;
        // Wait until it listens.
        for (int i = 0; i < 100 && !listening; i++) {
            const int probe = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port));
            listening = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
            close(probe);
            if (!listening)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~CSelfSignedTlsServer()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    CSelfSignedTlsServer(const CSelfSignedTlsServer&) = delete;
    CSelfSignedTlsServer& operator=(const CSelfSignedTlsServer&) = delete;

    bool IsListening() const { return listening; }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

private:
    std::string folder;
    int port = 0;
    pid_t server = 0;
    bool listening = false;
};

}  // namespace SendOutTesting
