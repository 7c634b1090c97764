// The HTTP request task: its archive inside the executor's frame, and the request it makes,
// checked by a loopback server that keeps the bytes it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HttpTesting.h"
#include "PObj/Archive.h"
#include "PObj/MemoryFile.h"
#include "PObjTesting.h"
#include "PelmUI/HttpRequestSenderTask.h"
#include "SendOutTesting.h"
#include "Toolset/Objects/BufferedObject.h"

namespace {

using HttpTesting::SetBytes;
using HttpTesting::Narrow;
using HttpTesting::Text;
using PObjTesting::CheckErrorOf;
using PObjTesting::RaisesInternalError;

PObj::CPtr<CHttpRequestSenderTask> MakeTask(const CHttpRequestOptions& options)
{
    PObj::CPtr<CHttpRequestSenderTask> task = PObj::CreateObject<CHttpRequestSenderTask>(HttpRequestSenderTaskClassName);
    task->SetParams(options);
    return task;
}

CHttpRequestOptions Options(const std::string& url, const std::string& body)
{
    CHttpRequestOptions options;
    options.URL = PObj::CUnicodeString(url.c_str());
    options.Verb = L"PUT";
    options.Headers.Add(PObj::CUnicodeString(L"X-Caller: one"));
    SetBytes(options.Body, body);
    options.AcceptTypes.Add(PObj::CUnicodeString(L"text/html"));
    return options;
}

std::vector<unsigned char> Store(PObj::IObject* object)
{
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        object->Serialize(archive);
        archive.Close();
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

template <typename T>
PObj::CPtr<T> Load(const std::vector<unsigned char>& bytes, const wchar_t* className)
{
    PObj::CMemoryFile file;
    file.Write(bytes.data(), static_cast<int>(bytes.size()));
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&file, PObj::CArchive::load);
    PObj::CPtr<T> object = PObj::CreateObject<T>(className);
    object->Serialize(archive);
    return object;
}

void Append(std::vector<unsigned char>& bytes, std::initializer_list<unsigned char> more)
{
    bytes.insert(bytes.end(), more);
}

// A string as the archive keeps it: its length as a small value, then UTF-16 little-endian.
void AppendString(std::vector<unsigned char>& bytes, const std::string& ascii)
{
    bytes.push_back(static_cast<unsigned char>(ascii.size()));
    for (char c : ascii)
        Append(bytes, {static_cast<unsigned char>(c), 0});
}

TEST(HttpRequestTask, ArchiveInsideTheBufferedObjectFrame)
{
    CHttpRequestOptions options;
    options.URL = L"http://h/";
    options.Verb = L"POST";
    options.Headers.Add(PObj::CUnicodeString(L"A: b"));
    SetBytes(options.Body, "xy");
    options.AcceptTypes.Add(PObj::CUnicodeString(L"t/x"));
    PObj::CPtr<CHttpRequestSenderTask> task = MakeTask(options);
    PObj::CPtr<CBufferedObject> frame = PObj::CreateObject<CBufferedObject>(L"BE.BufferedObject");
    frame->WriteObjectToBuffer(task);

    std::vector<unsigned char> archive;
    Append(archive, {0});                           // state: created
    AppendString(archive, "http://h/");             // address
    AppendString(archive, "POST");                  // verb
    Append(archive, {1, 0, 0, 0});                  // header lines
    AppendString(archive, "A: b");
    Append(archive, {2, 0, 0, 0, 'x', 'y'});        // body
    Append(archive, {1, 0, 0, 0});                  // accept types
    AppendString(archive, "t/x");
    Append(archive, {0, 0, 0, 0});                  // result
    Append(archive, {0});                           // execute error
    Append(archive, {0});                           // reserved text
    std::vector<unsigned char> expected;
    const std::string name = "PelmUI.HttpRequestSenderTask";
    expected.push_back(static_cast<unsigned char>(name.size()));
    expected.insert(expected.end(), name.begin(), name.end());
    Append(expected, {static_cast<unsigned char>(archive.size()), 0, 0, 0});
    expected.insert(expected.end(), archive.begin(), archive.end());
    EXPECT_EQ(expected, Store(frame));

    // The frame unpacks into a task of the same class with the same fields.
    PObj::CPtr<CHttpRequestSenderTask> unpacked = frame->LoadObjectFromBuffer<CHttpRequestSenderTask>();
    EXPECT_EQ(archive, Store(unpacked));
}

// All nine fields come back: a task executed against a server that answers with a body and a
// second one whose request failed.
TEST(HttpRequestTask, StoredAndLoadedKeepsEveryField)
{
    SendOutTesting::CLoopbackServer server;
    server.body = "<reply/>";
    for (const std::string& url : {server.Url(), std::string("ftp://127.0.0.1/x")}) {
        PObj::CPtr<CHttpRequestSenderTask> task = MakeTask(Options(url, "<report/>"));
        task->Execute(nullptr, nullptr);
        const std::vector<unsigned char> bytes = Store(task);
        PObj::CPtr<CHttpRequestSenderTask> loaded = Load<CHttpRequestSenderTask>(bytes, HttpRequestSenderTaskClassName);
        EXPECT_EQ(GTS_Finished, loaded->GetState());
        const CHttpRequestOptions& got = loaded->GetParams();
        EXPECT_EQ(url, Narrow(got.URL));
        EXPECT_EQ("PUT", Narrow(got.Verb));
        ASSERT_EQ(1, got.Headers.Size());
        EXPECT_EQ("X-Caller: one", Narrow(got.Headers[0]));
        EXPECT_EQ("<report/>", Text(got.Body));
        ASSERT_EQ(1, got.AcceptTypes.Size());
        EXPECT_EQ("text/html", Narrow(got.AcceptTypes[0]));
        EXPECT_EQ(Text(task->GetRequestResult()), Text(loaded->GetRequestResult()));
        EXPECT_EQ(Narrow(task->GetExecuteError()), Narrow(loaded->GetExecuteError()));
        EXPECT_EQ(bytes, Store(loaded));
    }
}

// Damaged archives fail before anything is allocated for them.
TEST(HttpRequestTask, DamagedArchivesAreBadArchives)
{
    PObj::CPtr<CHttpRequestSenderTask> task = MakeTask(Options("http://h/", "b"));
    const std::vector<unsigned char> good = Store(task);
    // The header lines' count follows state (1 byte), address (1 + 18) and verb (1 + 6).
    const size_t countAt = 1 + 1 + 2 * 9 + 1 + 2 * 3;
    struct Case {
        const char* name;
        std::vector<unsigned char> count;
    };
    for (const Case& c : {Case{"negative", {0xFF, 0xFF, 0xFF, 0xFF}}, Case{"beyond the data", {0x00, 0x00, 0x00, 0x10}}}) {
        std::vector<unsigned char> bad = good;
        std::copy(c.count.begin(), c.count.end(), bad.begin() + static_cast<long>(countAt));
        EXPECT_EQ(L"ERR_BAD_ARCHIVE", CheckErrorOf([&] { Load<CHttpRequestSenderTask>(bad, HttpRequestSenderTaskClassName); }))
            << c.name;
    }
    std::vector<unsigned char> badState = good;
    badState[0] = 2;
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", CheckErrorOf([&] { Load<CHttpRequestSenderTask>(badState, HttpRequestSenderTaskClassName); }));
}

TEST(HttpRequestTask, StatesGuardTheOperations)
{
    PObj::CPtr<CHttpRequestSenderTask> task = MakeTask(Options("ftp://127.0.0.1/", ""));
    EXPECT_EQ(GTS_NotStarted, task->GetState());
    EXPECT_TRUE(RaisesInternalError([&] { task->GetExecuteError(); }));
    task->Execute(nullptr, nullptr);
    EXPECT_EQ(GTS_Finished, task->GetState());
    EXPECT_TRUE(RaisesInternalError([&] { task->Execute(nullptr, nullptr); }));
    EXPECT_TRUE(RaisesInternalError([&] { task->SetParams(CHttpRequestOptions()); }));
    EXPECT_EQ(GTS_Finished, task->GetState());
}

// Whatever the caller's verb, header lines and accept types, the request is a POST of the body
// exactly, as "text/xml", and the reply becomes the result.
TEST(HttpRequestTask, PostsTheBodyAsXmlAndKeepsTheReply)
{
    SendOutTesting::CLoopbackServer server;
    server.body = "accepted";
    std::string body = "XmlData=";
    for (int i = 0; i < 3000; i++)
        body += static_cast<char>('A' + i % 26);
    body += std::string("\0\r\n", 3);
    for (const std::string& sent : {body, std::string()}) {
        server.received.clear();
        PObj::CPtr<CHttpRequestSenderTask> task = MakeTask(Options(server.Url(), sent));
        task->Execute(nullptr, nullptr);
        EXPECT_EQ("", Narrow(task->GetExecuteError()));
        EXPECT_EQ("accepted", Text(task->GetRequestResult()));
        ASSERT_EQ(1u, server.received.size());
        const std::string& request = server.received[0];
        const size_t end = request.find("\r\n\r\n");
        ASSERT_NE(std::string::npos, end);
        const std::string head = request.substr(0, end + 2);
        EXPECT_EQ(0u, head.rfind("POST /services/Soap/u/20.0 HTTP/1.1\r\n", 0)) << head;
        EXPECT_NE(std::string::npos, head.find("\r\nContent-type: text/xml\r\n")) << head;
        EXPECT_EQ(std::string::npos, head.find("X-Caller")) << head;
        EXPECT_EQ(std::string::npos, head.find("text/html")) << head;
        EXPECT_EQ(std::string::npos, head.find("PUT")) << head;
        EXPECT_EQ(sent, request.substr(end + 4));
    }
}

// Failures of the exchange become the execute error; the task still ends executed.
TEST(HttpRequestTask, FailuresBecomeTheExecuteError)
{
    struct Case {
        const char* name;
        std::string answer;  // raw bytes; empty: the server hangs up
        const char* url;     // instead of the server's
        std::string error;   // a part of the execute error
    };
    const std::vector<Case> cases = {
        {"server error", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", nullptr, "status 500"},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno", nullptr, "status 404"},
        {"hang-up before a reply", "", nullptr, "The HTTP request failed: "},
        {"garbage", "this is no HTTP at all\r\n\r\n", nullptr, "The HTTP request failed: "},
        {"closed mid-reply", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nonly a part", nullptr,
         "The HTTP request failed: "},
        {"remote plain http", "", "http://192.0.2.1/stats", "The HTTP request failed: only https"},
        {"another scheme", "", "ftp://127.0.0.1/x", "The HTTP request failed: only https"},
        {"no address", "", "", "The HTTP request failed: "},
    };
    for (const Case& c : cases) {
        SendOutTesting::CLoopbackServer server;
        server.rawRespond = [&c](const std::string&) { return c.answer; };
        PObj::CPtr<CHttpRequestSenderTask> task = MakeTask(Options(c.url ? c.url : server.Url(), "<r/>"));
        task->Execute(nullptr, nullptr);
        EXPECT_EQ(GTS_Finished, task->GetState()) << c.name;
        const std::string error = Narrow(task->GetExecuteError());
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.name << ": " << error;
        // Neither the address nor the body shows in the text.
        EXPECT_EQ(std::string::npos, error.find("<r/>")) << c.name;
        EXPECT_EQ(std::string::npos, error.find("/stats")) << c.name;
        EXPECT_EQ(0, task->GetRequestResult().Size()) << c.name;
    }
}

// The certificate is checked: a server whose certificate no authority signed gets no request.
TEST(HttpRequestTask, AServerWithASelfMadeCertificateIsRefused)
{
    SendOutTesting::CSelfSignedTlsServer server;
    ASSERT_TRUE(server.IsListening());
    PObj::CPtr<CHttpRequestSenderTask> task = MakeTask(Options(server.Url("/statistics"), "<report/>"));
    task->Execute(nullptr, nullptr);
    const std::string error = Narrow(task->GetExecuteError());
    EXPECT_EQ(0u, error.rfind("The HTTP request failed: ", 0)) << error;
    EXPECT_NE(std::string::npos, error.find("certificate")) << error;
}

}  // namespace
