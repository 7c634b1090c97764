// Exceptions, internal errors, the static part, messages and the message handler.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <vector>

#include "PObj/Core.h"
#include "PObj/CurrentMessageHandler.h"
#include "PObj/WarningState.h"
#include "PObj/MessageBox.h"
#include "PObj/MemoryManagers.h"
#include "PObj/Messages.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Object.h"
#include "PObj/PortSync.h"
#include "PObj/PortSystem.h"
#include "PObj/Rational.h"
#include "../messages/CoreMessages.h"

namespace PObj {

namespace {

// Raises, words and shows the errors of the library. An internal error is echoed and handed to an
// observer, and then the static-part state and the policy decide whether it is thrown. Exceptions
// are thrown as pointers, and most build their text only when asked, from a message looked up in
// the language libraries first and in a shared table second. Warnings and message boxes go to one
// current handler for the process, which a switcher replaces and later puts back.
std::atomic<bool> insideStaticPart{true};
// Remembers that an internal error came up in the static part, where it isn't thrown; it stays set
// until it is cleared by a call.
std::atomic<bool> staticPartError{false};
std::atomic<TInternalErrorPolicy> errorPolicy{IEP_Throw};
std::atomic<bool> errorEcho{true};
// Guards function and context as a pair, so that a reader can't get a new function with an old
// context.
std::mutex observerLock;
TInternalErrorObserver errorObserver = nullptr;
void* errorObserverContext = nullptr;

struct MessageTable {
    std::mutex lock;
    std::map<std::wstring, std::wstring> texts;
    // Ids asked for that no library and no registration had a text for.
    std::set<std::wstring> missing;
};
MessageTable& Messages()
{
    // Made on first use, so constants of other source files can register texts during static
    // initialization, in whatever order that runs.
    static MessageTable* table = new MessageTable;  // lives as long as any module may ask
    return *table;
}

// Lets a constant register its text in the expression that initializes it. The reference may point
// to a temporary, which lives just until that expression ends, so the result must be copied there.
const CError& RegisteredError(const CError& error, const wchar_t* text)
{
    RegisterMessageText(error.Id().Ptr(), text);
    return error;
}

void WriteStderr(const CUnicodeString& text)
{
    CString utf8 = text.CreateString(CP_UTF8);
    fprintf(stderr, "%s\n", utf8.Ptr());
}

class CDefaultMessageHandler : public CMessageHandler {
};
CDefaultMessageHandler defaultHandler;
// Never null: a switcher given null puts the default handler here, so users call through it
// without a check.
std::atomic<CMessageHandler*> currentHandler{&defaultHandler};

}  // namespace

const CError ERR_BAD_ARCHIVE = RegisteredError(CError(L"ERR_BAD_ARCHIVE"), L"%0 is corrupted.");
const CError ERR_BAD_ARCHIVE_VERSION = RegisteredError(CError(L"ERR_BAD_ARCHIVE_VERSION"), L"Invalid version of %0.");
const CError ERR_DIVIDE_ZERO = RegisteredError(CError(L"ERR_DIVIDE_ZERO"), L"Division by zero.");
const CError ERR_RATIONAL_OVERFLOW =
    RegisteredError(CError(L"ERR_RATIONAL_OVERFLOW"), L"The fraction is out of range.");
// The marks are parameter numbers from 0: "echo" and "refused" give "echo: refused". File
// exceptions use the same pattern with the file name and the reason.
const CError ERR_FILE_SYSTEM = RegisteredError(CError(L"ERR_FILE_SYSTEM"), L"%0: %1");
const CError ERR_SYSTEM = RegisteredError(CError(L"ERR_SYSTEM"), L"System error %0.");
const CMessage MSG_MEMORY_FILE = RegisteredError(CError(L"MSG_MEMORY_FILE"), L"Memory file");
const CMessage MSG_FAST_MEMORY_FILE = RegisteredError(CError(L"MSG_FAST_MEMORY_FILE"), L"Fast memory file");

// --- static part and internal errors ---------------------------------------------------------

bool IsInsideStaticPart()
{
    return insideStaticPart.load();
}
void BeginStaticPart()
{
    insideStaticPart.store(true);
}
void EndStaticPart()
{
    insideStaticPart.store(false);
}
bool HasStaticPartError()
{
    return staticPartError.load();
}
void ClearStaticPartError()
{
    staticPartError.store(false);
}

void SetInternalErrorObserver(TInternalErrorObserver observer, void* context)
{
    std::lock_guard<std::mutex> guard(observerLock);
    errorObserver = observer;
    errorObserverContext = context;
}
void GetInternalErrorObserver(TInternalErrorObserver* observer, void** context)
{
    std::lock_guard<std::mutex> guard(observerLock);
    *observer = errorObserver;
    *context = errorObserverContext;
}
TInternalErrorPolicy SetInternalErrorPolicy(TInternalErrorPolicy policy)
{
    // Gives back the former policy, so a caller can restore it afterwards.
    return errorPolicy.exchange(policy);
}
void SetInternalErrorEcho(bool on)
{
    errorEcho.store(on);
}

void GenerateInternalError(int type, const char* sourcePath, int line, uint32_t systemCode)
{
    // Read once, so that the echo, the observer and the outcome agree even if another thread ends
    // the static part meanwhile.
    const bool inside = insideStaticPart.load();
    // A null path becomes an empty text here, because the print below and the exception both use
    // it.
    CInternalErrorInfo info{type, sourcePath ? sourcePath : "", line, systemCode, inside};
    if (errorEcho.load())
        fprintf(stderr, "Internal error %d at %s:%d (code %u)%s\n", type, info.sourcePath, line, systemCode,
                inside ? " in the static part" : "");
    TInternalErrorObserver observer;
    void* context;
    // Copied under the lock but called after it is released, so an observer may itself set or ask
    // for the observer without blocking on the lock.
    GetInternalErrorObserver(&observer, &context);
    if (observer)
        observer(info, context);
    if (inside) {
        // An exception leaving a static initializer would end the process, so the error is only
        // noted. The caller gets control back and must cope with going on.
        staticPartError.store(true);
        return;
    }
    // Under this policy the call returns as well, so code after it can run in spite of the error.
    if (errorPolicy.load() == IEP_ReportAndReturn)
        return;
    throw new CInternalError(type, info.sourcePath, line, systemCode);
}

// --- exceptions -------------------------------------------------------------------------------

CException::~CException() {}

CInternalError::CInternalError(int type, const char* sourcePath, int line, uint32_t systemCode)
    : type(type), sourcePath(sourcePath), line(line), systemCode(systemCode)
{
}

CUnicodeString CInternalError::MessageText() const
{
    return CUnicodeString::Formatted(L"Internal program error (%S, line %d, code %u).", sourcePath, line,
                                     systemCode);
}

CCheckException::CCheckException(const CError& error, const CUnicodeString& p1, const CUnicodeString& p2,
                                 const CUnicodeString& p3)
    : error(error)
{
    params[0] = p1;
    params[1] = p2;
    params[2] = p3;
}

CUnicodeString CCheckException::MessageText() const
{
    // The text is looked up now, not when the exception was made, so it follows the language of
    // the thread that asks.
    return error.Format(params, 3);
}

// Folds system codes into a small set of kinds; the class's own two codes pass unchanged. A code
// without a case gives 1, even ERROR_ALREADY_EXISTS, which has words of its own in MessageText.
int CFileException::Kind() const
{
    switch (errorType) {
    case badSeek:
    case endOfFile:
        return errorType;
    case ERROR_FILE_NOT_FOUND:
        return 2;
    case ERROR_PATH_NOT_FOUND:
        return 3;
    case ERROR_ACCESS_DENIED:
        return 5;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return 11;
    case ERROR_DISK_FULL:
        return 13;
    default:
        return 1;
    }
}

CUnicodeString CFileException::MessageText() const
{
    CUnicodeString reason;
    switch (errorType) {
    case badSeek:
        reason = L"The position is outside the file.";
        break;
    case endOfFile:
        reason = L"Unexpected end of file.";
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        reason = L"The file was not found.";
        break;
    case ERROR_ACCESS_DENIED:
        reason = L"Access denied.";
        break;
    case ERROR_ALREADY_EXISTS:
        reason = L"The file already exists.";
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
        reason = L"Not enough memory.";
        break;
    default:
        // A system code without a Windows twin carries the customer bit: the system says it in words.
        if ((static_cast<unsigned>(errorType) & 0xE0000000u) == 0x20000000u) {
            char buffer[256];
            // The top three bits were 001, and the lower 29 are the system's error number:
            // 0x20000005 gives 5, which Linux words as "Input/output error".
            const int code = static_cast<int>(static_cast<unsigned>(errorType) & 0x1FFFFFFFu);
            // This form of strerror_r returns the text, which may lie outside the buffer, so the
            // result is used and not the buffer.
            const char* text = strerror_r(code, buffer, sizeof(buffer));
            reason = CUnicodeString(text, CP_UTF8) + L".";
        } else {
            reason = CUnicodeString::Formatted(L"File error %d.", errorType);
        }
        break;
    }
    CUnicodeString params[2] = {fileName, reason};
    return ERR_FILE_SYSTEM.Format(params, 2);
}

CUnicodeString CMemoryException::MessageText() const
{
    return CUnicodeString(L"Not enough memory.");
}

CUnicodeString CUserException::MessageText() const
{
    // The empty text makes ShowWarning print nothing for this exception.
    return CUnicodeString();
}

void GenerateCheck(const CError& error, const CUnicodeString& p1, const CUnicodeString& p2,
                   const CUnicodeString& p3)
{
    throw new CCheckException(error, p1, p2, p3);
}

void GenerateCheckLastError()
{
    // Read before anything else, since a later system call could replace the code.
    DWORD code = GetLastError();
    // Raised as its own type, so handlers for lack of memory catch it; this call doesn't return.
    if (code == ERROR_NOT_ENOUGH_MEMORY)
        ThrowMemoryException();
    GenerateCheck(ERR_SYSTEM, CUnicodeString::Formatted(L"%u", code));
}

void ThrowFileException(int errorType, const CUnicodeString& fileName)
{
    throw new CFileException(errorType, fileName);
}

void ThrowUserException()
{
    throw new CUserException;
}

void ThrowMemoryException()
{
    throw new CMemoryException;
}

// --- messages ---------------------------------------------------------------------------------

void RegisterMessageText(const wchar_t* id, const wchar_t* text)
{
    MessageTable& table = Messages();
    std::lock_guard<std::mutex> guard(table.lock);
    // A later registration of the same id replaces the earlier text.
    table.texts[id] = text;
}

CUnicodeString CMessage::Text() const
{
    return GetMessageText(*this, GetCurrentThreadLanguageCode());
}

CUnicodeString CMessage::UnicodeStr(int language) const
{
    return GetMessageText(*this, language);
}

CUnicodeString GetMessageText(const CMessage& message, int language)
{
    const CUnicodeString& id = message.Id();
    CUnicodeString resourceText;
    // Asked before the table's lock is taken, so the lock isn't held during the library search.
    if (FindResourceMessageText(id, language, &resourceText))  // the libraries of the language
        return resourceText;
    MessageTable& table = Messages();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.texts.find(id.Ptr());
    if (found == table.texts.end()) {
        if (!id.IsEmpty()) {
            CMemoryManagerSwitcher defaultManager(nullptr);  // the table outlives any caller's manager
            // A set, so an id asked for many times is kept once.
            table.missing.insert(id.Ptr());
        }
        // An unknown message shows its id, so the reader sees something that can be traced.
        return id;
    }
    // Built while the lock is held, because a new registration could change the stored text.
    return CUnicodeString(found->second.c_str(), static_cast<int>(found->second.size()));
}

void CollectCoreMessageIds(std::map<std::wstring, std::wstring>& ids)
{
    MessageTable& table = Messages();
    std::lock_guard<std::mutex> guard(table.lock);
    // Registered texts go in before the missing ids, and emplace keeps what is already there. So
    // an id that was missed first and registered later keeps its text, and entries the caller
    // brought along aren't replaced.
    for (const auto& entry : table.texts)
        ids.emplace(entry.first, entry.second);
    for (const std::wstring& id : table.missing)
        ids.emplace(id, std::wstring());
}

CUnicodeString CMessage::Format(const CUnicodeString* params, int count) const
{
    return SubstParam(Text(), params, count);
}

CUnicodeString SubstParam(const CUnicodeString& pattern, const CUnicodeString* params, int count)
{
    // A negative count gives an empty list; converted directly, -1 would become an enormous size.
    // The pointers are borrowed from params and serve only for this call.
    std::vector<const wchar_t*> texts(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; i++)
        texts[static_cast<size_t>(i)] = params[i].Ptr();
    return pattern.SubstParam(texts.data(), count);
}

// --- message handler --------------------------------------------------------------------------

CMessageHandler::~CMessageHandler() {}

int CMessageHandler::ShowMessage(HWND, const CUnicodeString& text, const CUnicodeString& caption, UINT)
{
    // Nothing waits for the user: the text goes to stderr, as "caption: text" when there is a
    // caption, and the caller is answered as if OK had been chosen.
    WriteStderr(caption.IsEmpty() ? text : caption + L": " + text);
    return 1;  // IDOK
}

int CMessageHandler::ShowMessageWithIcon(HWND window, const CUnicodeString& text, const CUnicodeString& caption,
                                         UINT style, const CUnicodeString&)
{
    return ShowMessage(window, text, caption, style);
}

void CMessageHandler::ShowWarning(CException* exception)
{
    if (!exception)
        return;
    // The exception is only read here, not released; that stays with the caller.
    CUnicodeString text = exception->MessageText();
    if (!text.IsEmpty())
        WriteStderr(L"Warning: " + text);
}

// Takes effect for the whole process, not just this thread. Nested switchers must end in reverse
// order: if the outer one ended first, the inner one would later put the outer one's handler back.
CMessageHandlerSwitcher::CMessageHandlerSwitcher(CMessageHandler* handler)
    : previous(currentHandler.exchange(handler ? handler : &defaultHandler)), current(handler), active(true)
{
}

// Without activation the current handler stays as it is, and the object merely holds the given
// handler, deleting it at the end if it owns it.
CMessageHandlerSwitcher::CMessageHandlerSwitcher(CMessageHandler* handler, bool activate, bool ownsHandler)
    : previous(nullptr), current(handler), active(false), ownsHandler(ownsHandler)
{
    if (activate) {
        previous = currentHandler.exchange(handler ? handler : &defaultHandler);
        active = true;
    }
}

CMessageHandlerSwitcher::~CMessageHandlerSwitcher()
{
    End();
}

// May be called before the destructor; the cleared flags make a second call do nothing.
void CMessageHandlerSwitcher::End()
{
    if (active) {
        currentHandler.store(previous);
        active = false;
    }
    // Comes after the former handler is back, so that a new lookup can't find the handler being
    // deleted.
    if (ownsHandler) {
        ownsHandler = false;
        delete current;
    }
}

CMessageHandler* GetCurrentMessageHandler()
{
    return currentHandler.load();
}

namespace {
// Warnings being shown on this thread (a handler may show one while another is up).
thread_local int warningsShown = 0;
}  // namespace

void Warning(CException* exception)
{
    // The destructor lowers the count even when the handler throws. A count rather than a flag
    // keeps a warning shown inside another right: 1, 2, then 1 again.
    struct CShowing {
        CShowing() { warningsShown++; }
        ~CShowing() { warningsShown--; }
    } showing;
    currentHandler.load()->ShowWarning(exception);
}

// Answers for the calling thread only; a warning on another thread doesn't count.
bool IsInsideWarning() { return warningsShown > 0; }

}  // namespace PObj

namespace PObj {

void ThrowCOMException(int code, IErrorInfo*, bool)
{
    // The code is shown as eight hexadecimal digits: -2147467259 gives "System error 0x80004005."
    // with the registered text. The other two arguments have no effect.
    GenerateCheck(ERR_SYSTEM, CUnicodeString::Formatted(L"0x%08X", static_cast<unsigned>(code)));
}

}  // namespace PObj

namespace PObj {

// A message box shown through the current message handler.
int MessageBoxW(HWND window, const wchar_t* text, const wchar_t* caption, UINT style)
{
    // Null text or caption is passed on as empty, and the handler's answer is returned unchanged.
    return currentHandler.load()->ShowMessage(window, CUnicodeString(text ? text : L""),
                                              CUnicodeString(caption ? caption : L""), style);
}

}  // namespace PObj
