// The request sender through real worker processes, against a loopback server.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HttpOutprocRequestSenderImpl.h"
#include "HttpTesting.h"
#include "PObjTesting.h"
#include "PelmUI/HttpOutprocRequestSender.h"
#include "SendOutTesting.h"

namespace {

using HttpTesting::SetBytes;
using HttpTesting::LiveWorkers;
using HttpTesting::Narrow;
using HttpTesting::RunUntil;
using HttpTesting::Text;
using PObjTesting::RaisesInternalError;

PObj::CPtr<IHttpOutprocRequestSender> MakeSender()
{
    return PObj::CreateObject<IHttpOutprocRequestSender>(HttpOutprocRequestSenderClassName);
}

CHttpRequestOptions Post(const std::string& url, const std::string& body)
{
    CHttpRequestOptions options;
    options.URL = PObj::CUnicodeString(url.c_str());
    SetBytes(options.Body, body);
    return options;
}

bool UpdateUntilDone(IHttpOutprocRequestSender& sender, int milliseconds = 30000)
{
    return RunUntil([&] { return sender.Update(); }, milliseconds);
}

// A server that holds each request until the test lets it go (or its wait runs out). It serves
// one connection at a time.
class CHoldingServer {
public:
    CHoldingServer()
    {
        server.rawRespond = [this](const std::string&) {
            std::unique_lock<std::mutex> guard(lock);
            const int index = arrived++;
            changed.notify_all();
            changed.wait_for(guard, std::chrono::seconds(30), [&] { return released || index < letGo; });
            return std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        };
    }
    ~CHoldingServer() { Release(); }
    bool WaitForArrivals(int count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return arrived >= count; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    }
    // Lets the first count requests go.
    void LetGo(int count)
    {
        std::lock_guard<std::mutex> guard(lock);
        letGo = count;
        changed.notify_all();
    }
    std::string Url() const { return server.Url(); }

private:
    std::mutex lock;
    std::condition_variable changed;
    int arrived = 0;
    int letGo = 0;
    bool released = false;
    SendOutTesting::CLoopbackServer server;
};

TEST(HttpSender, ANewSenderHasNothingToDo)
{
    PObj::CPtr<IHttpOutprocRequestSender> sender = MakeSender();
    EXPECT_FALSE(sender->HasPendingRequests());
    EXPECT_TRUE(sender->Update());
    EXPECT_EQ("", Narrow(sender->GetErrorText()));
    EXPECT_TRUE(sender->Cancel());
    EXPECT_FALSE(sender->IsCancelledByTimeout());
    EXPECT_TRUE(LiveWorkers().empty());
    PObj::CArray<unsigned char> bytes;
    EXPECT_TRUE(RaisesInternalError([&] { sender->GetDownloadedData(0, bytes); }));
}

// Two requests through a worker: ids 0 and 1, the server sees each POST as XML with the body
// exactly and none of the caller's header lines; the replies come back; the worker is released.
TEST(HttpSender, RequestsRunInAWorker)
{
    SendOutTesting::CLoopbackServer server;
    server.respond = [](const std::string& request) {
        return std::make_pair(std::string("200 OK"), "got " + std::to_string(request.size()));
    };
    PObj::CPtr<IHttpOutprocRequestSender> sender = MakeSender();
    const std::string body = "XmlData=PHJlcG9ydC8+";
    PObj::CArray<unsigned char> bytes;
    SetBytes(bytes, body);
    EXPECT_EQ(0, sender->PostStatisticsRequest(PObj::CUnicodeString(server.Url().c_str()), bytes));
    EXPECT_EQ(1, sender->SendRequest(Post(server.Url(), "<second/>")));
    ASSERT_TRUE(UpdateUntilDone(*sender));
    EXPECT_EQ("", Narrow(sender->GetErrorText()));
    EXPECT_TRUE(RunUntil([] { return LiveWorkers().empty(); }, 5000));
    ASSERT_EQ(2u, server.received.size());
    const std::string& first = server.received[0];
    const size_t end = first.find("\r\n\r\n");
    ASSERT_NE(std::string::npos, end);
    EXPECT_EQ(0u, first.rfind("POST ", 0));
    EXPECT_NE(std::string::npos, first.find("\r\nContent-type: text/xml\r\n"));
    EXPECT_EQ(std::string::npos, first.find("text/html")) << first;
    EXPECT_EQ(body, first.substr(end + 4));
    EXPECT_EQ("<second/>", server.received[1].substr(server.received[1].find("\r\n\r\n") + 4));
    for (int id = 0; id < 2; id++) {
        PObj::CArray<unsigned char> reply;
        sender->GetDownloadedData(id, reply);
        EXPECT_EQ("got " + std::to_string(server.received[static_cast<size_t>(id)].size()), Text(reply));
    }
    PObj::CArray<unsigned char> none;
    EXPECT_TRUE(RaisesInternalError([&] { sender->GetDownloadedData(2, none); }));
    // Released workers start again for the next request, which gets the next id.
    EXPECT_EQ(2, sender->SendRequest(Post(server.Url(), "<third/>")));
    ASSERT_TRUE(UpdateUntilDone(*sender));
    EXPECT_EQ(3u, server.received.size());
}

// Errors of the exchange come back as the requests' error texts, and the worker lives on.
TEST(HttpSender, ExchangeErrorsBecomeErrorTexts)
{
    SendOutTesting::CLoopbackServer server;
    server.rawRespond = [](const std::string& request) {
        if (request.find("garbage") != std::string::npos)
            return std::string("no HTTP here\r\n\r\n");
        if (request.find("hang-up") != std::string::npos)
            return std::string("HTTP/1.1 200 OK\r\nContent-Length: 9999\r\n\r\npart");
        return std::string("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    };
    PObj::CPtr<IHttpOutprocRequestSender> sender = MakeSender();
    sender->SendRequest(Post(server.Url(), "garbage"));
    sender->SendRequest(Post(server.Url(), "hang-up"));
    sender->SendRequest(Post(server.Url(), "busy"));
    sender->SendRequest(Post("http://192.0.2.1/remote", "plain"));
    // All four run in the one worker, one after the other: the worker lives through them.
    ASSERT_TRUE(RunUntil([] { return !LiveWorkers().empty(); }));
    const std::vector<int> first = LiveWorkers();
    ASSERT_TRUE(RunUntil([&] { return server.received.size() >= 3; }));
    EXPECT_EQ(first, LiveWorkers());
    ASSERT_TRUE(UpdateUntilDone(*sender));
    EXPECT_EQ(1u, first.size());
    const std::string errors = Narrow(sender->GetErrorText());
    EXPECT_NE(std::string::npos, errors.find("status 503")) << errors;
    EXPECT_NE(std::string::npos, errors.find("only https")) << errors;
    EXPECT_EQ(std::string::npos, errors.find("Background process")) << errors;
    EXPECT_EQ(std::string::npos, errors.find("192.0.2.1/remote")) << errors;
    size_t count = 0;
    for (size_t at = 0; (at = errors.find("The HTTP request failed", at)) != std::string::npos; at++)
        count++;
    EXPECT_EQ(3u, count) << errors;
}

// Workers killed while their requests wait at the server: each request fails with the executor's
// text (the exit code of a signal is 128 + its number), newer texts first ("A, B, C").
TEST(HttpSender, KilledWorkersFailTheirRequests)
{
    CHoldingServer server;
    PObj::CPtr<IHttpOutprocRequestSender> sender = MakeSender();
    sender->SendRequest(Post(server.Url(), "zero"));
    ASSERT_TRUE(server.WaitForArrivals(1));
    std::vector<int> workers = LiveWorkers();
    ASSERT_EQ(1u, workers.size());
    kill(workers[0], SIGUSR1);
    server.LetGo(1);
    ASSERT_TRUE(UpdateUntilDone(*sender));
    EXPECT_EQ("Background process was terminated with code 0x8A", Narrow(sender->GetErrorText()));

    sender->SendRequest(Post(server.Url(), "one"));
    sender->SendRequest(Post(server.Url(), "two"));
    ASSERT_TRUE(server.WaitForArrivals(2));
    workers = LiveWorkers();
    ASSERT_EQ(1u, workers.size());
    kill(workers[0], SIGUSR2);
    server.LetGo(2);
    // The pool starts a new worker, which takes the next request.
    ASSERT_TRUE(server.WaitForArrivals(3));
    std::vector<int> second = LiveWorkers();
    ASSERT_EQ(1u, second.size());
    EXPECT_NE(workers[0], second[0]);
    kill(second[0], SIGKILL);
    server.LetGo(3);
    ASSERT_TRUE(UpdateUntilDone(*sender));
    // The two new texts stand in the order the executor handed them out, before the older one.
    const std::string newer = "Background process was terminated with code 0x8C, Background process was terminated with code 0x89";
    const std::string newerTheOtherWay =
        "Background process was terminated with code 0x89, Background process was terminated with code 0x8C";
    const std::string errors = Narrow(sender->GetErrorText());
    EXPECT_TRUE(errors == newer + ", Background process was terminated with code 0x8A" ||
                errors == newerTheOtherWay + ", Background process was terminated with code 0x8A")
        << errors;
    EXPECT_TRUE(RunUntil([] { return LiveWorkers().empty(); }, 5000));
}

// A server that never answers: the time-out cancels the request and releases the worker.
TEST(HttpSender, TimeOutCancelsAndReleasesTheWorker)
{
    CHoldingServer server;
    PObj::CPtr<IHttpOutprocRequestSender> sender = MakeSender();
    sender->SetTimeout(500);
    const auto start = std::chrono::steady_clock::now();
    sender->SendRequest(Post(server.Url(), "silence"));
    ASSERT_TRUE(RunUntil([&] { return sender->IsCancelledByTimeout(); }, 20000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(sender->Update());
    EXPECT_TRUE(RunUntil([] { return LiveWorkers().empty(); }, 5000));
    server.Release();
}

// Cancel with a request outstanding stops it and releases the worker; it is no time-out.
TEST(HttpSender, CancelStopsWhatIsOutstanding)
{
    CHoldingServer server;
    PObj::CPtr<IHttpOutprocRequestSender> sender = MakeSender();
    sender->SendRequest(Post(server.Url(), "held"));
    ASSERT_TRUE(server.WaitForArrivals(1));
    EXPECT_FALSE(sender->Cancel());
    EXPECT_FALSE(sender->IsCancelledByTimeout());
    EXPECT_TRUE(RunUntil([] { return LiveWorkers().empty(); }, 5000));
    EXPECT_TRUE(sender->Update());
    EXPECT_TRUE(sender->Cancel());
    server.Release();
}

// Time-outs set and changed: the same value changes nothing, 0 disarms, and a time-out set
// before any request waits for one.
TEST(HttpSender, TimeOutSettings)
{
    CHttpOutprocRequestSender sender;
    sender.SetTimeout(300);
    EXPECT_FALSE(sender.IsTimerActive());
    CHoldingServer server;
    sender.SendRequest(Post(server.Url(), "held"));
    EXPECT_TRUE(sender.IsTimerActive());
    sender.SetTimeout(300);
    EXPECT_TRUE(sender.IsTimerActive());
    sender.SetTimeout(0);
    EXPECT_FALSE(sender.IsTimerActive());
    ASSERT_TRUE(server.WaitForArrivals(1));
    server.Release();
    ASSERT_TRUE(UpdateUntilDone(sender));
    EXPECT_FALSE(sender.IsCancelledByTimeout());
    EXPECT_EQ("", Narrow(sender.GetErrorText()));
}

}  // namespace
