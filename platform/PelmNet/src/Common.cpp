// Exceptions, memory blocks, the dispatcher table and the process's access token.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

#include "NetInternal.h"
#include "PelmNet/PelmNet.h"
#include "Toolset/Diagnostics/Log.h"

// POSIX leaves this declaration to the program. TakeAccessTokenFromEnvironment needs the array
// itself, because it overwrites a value where it lies.
extern char** environ;

namespace PelmNet {

CPelmNetException::CPelmNetException(int severityLevel, unsigned errorCode, const PObj::CUnicodeString& messageText,
                                     const PObj::CUnicodeString& diagnosticMessage)
    : severityLevel(severityLevel), errorCode(errorCode), messageText(messageText), diagnosticMessage(diagnosticMessage)
{
}

void CMemoryBlockFile::FreeBuffer()
{
    Attach(nullptr, 0, 0);
    Seek(0, begin);
}

// The closing Seek lets a reader start at the first byte instead of behind the last one written. A
// count of zero or less leaves the block empty, and bytes is then not read.
void CMemoryBlockFile::Assign(const unsigned char* bytes, int count)
{
    FreeBuffer();
    if (count > 0)
        Write(bytes, count);
    Seek(0, begin);
}

namespace {

struct CDispatcherTable {
    std::mutex lock;
    std::map<std::wstring, ICallDispatcher*> dispatchers;
};

CDispatcherTable& dispatcherTable()
{
    // Created on first use and never deleted, so calls made while static objects are built or
    // destroyed still find a live table.
    static CDispatcherTable* table = new CDispatcherTable;
    return *table;
}

struct CTokenStore {
    std::mutex lock;
    std::string token;
    // Once true, the token is settled: SetServerToken no longer replaces it.
    bool fromEnvironment = false;
};

CTokenStore& tokenStore()
{
    static CTokenStore* store = new CTokenStore;
    return *store;
}

}  // namespace

// The pointer is stored but never deleted here, so a dispatcher must outlive its registration.
// Registering an id again replaces the earlier dispatcher.
void IServerSideConnectionPrivate::RegisterClassDispatcher(const PObj::CUnicodeString& interfaceId,
                                                           ICallDispatcher* dispatcher)
{
    CDispatcherTable& table = dispatcherTable();
    std::lock_guard<std::mutex> guard(table.lock);
    table.dispatchers[std::wstring(interfaceId.Ptr())] = dispatcher;
}

void IServerSideConnectionPrivate::UnregisterClassDispatcher(const PObj::CUnicodeString& interfaceId)
{
    CDispatcherTable& table = dispatcherTable();
    std::lock_guard<std::mutex> guard(table.lock);
    table.dispatchers.erase(std::wstring(interfaceId.Ptr()));
}

ICallDispatcher* IServerSideConnectionPrivate::FindClassDispatcher(const PObj::CUnicodeString& interfaceId)
{
    CDispatcherTable& table = dispatcherTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.dispatchers.find(std::wstring(interfaceId.Ptr()));
    // The lock ends with this return and the caller uses the pointer without it. Unregistering
    // therefore does not wait for a call already running.
    return found == table.dispatchers.end() ? nullptr : found->second;
}

// The store's lock does not cover the environment itself, so no other thread may change that
// during the call.
void TakeAccessTokenFromEnvironment()
{
    CTokenStore& store = tokenStore();
    std::lock_guard<std::mutex> guard(store.lock);
    const char* name = CPelmNetServer::AccessTokenVariable;
    size_t nameLength = strlen(name);
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        // The check for '=' rejects longer names that merely begin with this one. Equal prefixes
        // guarantee that the index is still inside the entry.
        if (strncmp(*entry, name, nameLength) != 0 || (*entry)[nameLength] != '=')
            continue;
        char* value = *entry + nameLength + 1;
        // The copy has to come before the wipe below, which clears the only other text of the
        // value.
        if (!store.fromEnvironment) {
            store.token = value;
            store.fromEnvironment = true;
        }
        // Wiped in place, so that not even the process's initial environment keeps it.
        memset(value, 0, strlen(value));
        break;
    }
    unsetenv(name);
}

namespace NetInternal {

void SetServerToken(const std::string& token)
{
    CTokenStore& store = tokenStore();
    std::lock_guard<std::mutex> guard(store.lock);
    if (!store.fromEnvironment)
        store.token = token;
}

std::string GetClientToken()
{
    CTokenStore& store = tokenStore();
    std::lock_guard<std::mutex> guard(store.lock);
    return store.token;
}

// Differences are gathered with OR and there is no early exit. For "ab" and "abc" the result
// starts at 1 and stays nonzero. Two empty tokens count as unequal, so a missing token never
// matches.
bool TokensEqual(const std::string& a, const std::string& b)
{
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    size_t count = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < count; i++)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0 && !a.empty();
}

void Log(const PObj::CUnicodeString& text)
{
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    DebugTools::GetLog().FormatString(L"%s", (text + L"\n").Ptr());
}

}  // namespace NetInternal
}  // namespace PelmNet
