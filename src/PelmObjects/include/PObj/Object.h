// Object base, exceptions, messages and errors, flag and integer tools, scope guards.
#pragma once

#include "PObj/Base.h"
#include "PObj/PortLayer.h"
#include "PObj/Strings.h"

namespace PObj {

class CArchive;

// Base of every interface and creatable class: a virtual table and a reference count that starts
// at 0; the first owning pointer makes it 1.
class POBJ_API IObject {
public:
    IObject() : refCount(0) {}
    IObject(const IObject&) : refCount(0) {}
    IObject& operator=(const IObject&) { return *this; }
    virtual void Serialize(CArchive& archive);
    virtual ~IObject() {}

    void addRef() const { InterlockedIncrement(&refCount); }
    void release() const
    {
        if (InterlockedDecrement(&refCount) == 0)
            delete this;
    }
    int RefCount() const { return __atomic_load_n(&refCount, __ATOMIC_ACQUIRE); }
    // Sets the count to 0 and answers the former count (taking an object out of its last pointer).
    LONG detachRef() const { return InterlockedExchange(&refCount, 0); }

private:
    mutable LONG refCount;
};

// Base of counted objects used by one thread at a time: the count changes with plain operations.
// Held by CPtr and CCopyOnWritePtr like IObject; a copy starts with a count of 0.
class POBJ_API CFastObject {
public:
    CFastObject() : refCount(0) {}
    CFastObject(const CFastObject&) : refCount(0) {}
    CFastObject& operator=(const CFastObject&) { return *this; }
    virtual ~CFastObject() {}

    void addRef() const { ++refCount; }
    void release() const
    {
        if (--refCount == 0)
            delete this;
    }
    int RefCount() const { return refCount; }
    LONG detachRef() const
    {
        LONG former = refCount;
        refCount = 0;
        return former;
    }

private:
    mutable LONG refCount;
};

// A message of the message system, named by its id text ("ERR_BAD_ARCHIVE"). Its text comes from the
// message tables of the interface language; "%0" to "%9" in it are the parameters.
class POBJ_API CMessage {
public:
    CMessage() {}
    explicit CMessage(const wchar_t* id) : id(id) {}
    const CUnicodeString& Id() const { return id; }
    // The message's text in the interface language; the id when no table has it.
    CUnicodeString Text() const;
    // The text as Text gives it (UnicodeStr()), or in the given interface language
    // (GetMessageText of Messages.h).
    CUnicodeString UnicodeStr() const { return Text(); }
    CUnicodeString UnicodeStr(int language) const;
    // The text with "%0".."%9" replaced by the parameters.
    CUnicodeString Format(const CUnicodeString* params, int count) const;
    bool operator==(const CMessage& other) const { return id == other.id; }
    bool operator!=(const CMessage& other) const { return id != other.id; }

private:
    CUnicodeString id;
};

class POBJ_API CError : public CMessage {
public:
    CError() {}
    explicit CError(const wchar_t* id) : CMessage(id) {}
};

// Registers the English text of a message id; later message resources override it.
POBJ_API void RegisterMessageText(const wchar_t* id, const wchar_t* text);
// Replaces "%0".."%9" in the template by the parameters; a placeholder without a parameter becomes
// empty; "%%" stands for "%".
POBJ_API CUnicodeString SubstParam(const CUnicodeString& pattern, const CUnicodeString* params, int count);

POBJ_API extern const CError ERR_BAD_ARCHIVE;          // "%0 is corrupted."
POBJ_API extern const CError ERR_BAD_ARCHIVE_VERSION;  // "Invalid version of %0."
POBJ_API extern const CError ERR_FILE_SYSTEM;          // "%0: %1"
POBJ_API extern const CError ERR_SYSTEM;               // "System error %0."
POBJ_API extern const CMessage MSG_MEMORY_FILE;        // "Memory file"
POBJ_API extern const CMessage MSG_FAST_MEMORY_FILE;   // "Fast memory file"

// --- exceptions, thrown and caught by pointer and freed with Delete --------------------------
class POBJ_API CException {
public:
    virtual ~CException();
    void Delete() { delete this; }
    // The text shown to the user.
    virtual CUnicodeString MessageText() const = 0;
};

class POBJ_API CInternalError : public CException {
public:
    CInternalError(int type, const char* sourcePath, int line, uint32_t systemCode);
    CUnicodeString MessageText() const override;
    int Type() const { return type; }
    const char* SourcePath() const { return sourcePath; }
    int Line() const { return line; }
    uint32_t SystemCode() const { return systemCode; }

private:
    int type;
    const char* sourcePath;
    int line;
    uint32_t systemCode;
};

// A check error: a message id and up to three parameters.
class POBJ_API CCheckException : public CException {
public:
    CCheckException(const CError& error, const CUnicodeString& p1, const CUnicodeString& p2,
                    const CUnicodeString& p3);
    CUnicodeString MessageText() const override;
    const CError& Error() const { return error; }
    const CUnicodeString& Param(int i) const { return params[i]; }

private:
    CError error;
    CUnicodeString params[3];
};

class POBJ_API CFileException : public CException {
public:
    enum { badSeek = 9, endOfFile = 14 };
    CFileException(int errorType, const CUnicodeString& fileName) : errorType(errorType), fileName(fileName) {}
    CUnicodeString MessageText() const override;
    int ErrorType() const { return errorType; }
    // The operating system's (Windows) code the exception carries; the same number as ErrorType.
    int OsError() const { return errorType; }
    // The kind of failure in the classic numbering of file exceptions: 2 file not found, 3 bad path,
    // 5 access denied, 9 bad seek, 11 sharing violation (also a lock violation), 13 disk full,
    // 14 end of file, 1 any other.
    int Kind() const;
    const CUnicodeString& FileName() const { return fileName; }

private:
    int errorType;  // a Windows error code, or badSeek / endOfFile
    CUnicodeString fileName;
};

class POBJ_API CMemoryException : public CException {
public:
    CUnicodeString MessageText() const override;
};

// Raised to end an action the user cancelled; shows nothing.
class POBJ_API CUserException : public CException {
public:
    ~CUserException() override {}
    CUnicodeString MessageText() const override;
};

// Raises the check exception; never returns.
[[noreturn]] POBJ_API void GenerateCheck(const CError& error, const CUnicodeString& p1 = CUnicodeString(),
                                         const CUnicodeString& p2 = CUnicodeString(),
                                         const CUnicodeString& p3 = CUnicodeString());
// Raises the last port-layer error: code 8 as the memory exception, others as ERR_SYSTEM.
[[noreturn]] POBJ_API void GenerateCheckLastError();
[[noreturn]] POBJ_API void ThrowFileException(int errorType, const CUnicodeString& fileName);
[[noreturn]] POBJ_API void ThrowUserException();

// Shows a caught exception through the current message handler (the process log and stderr until a
// user interface installs its own).
POBJ_API void Warning(CException* exception);

inline void check(bool condition, const CError& error)
{
    if (!condition)
        GenerateCheck(error, CUnicodeString(), CUnicodeString(), CUnicodeString());
}
inline void check(bool condition, const CError& error, const CUnicodeString& p1,
                  const CUnicodeString& p2 = CUnicodeString(), const CUnicodeString& p3 = CUnicodeString())
{
    if (!condition)
        GenerateCheck(error, p1, p2, p3);
}
inline void checkLastFileError(bool condition, const CUnicodeString& fileName)
{
    if (!condition)
        ThrowFileException(static_cast<int>(GetLastError()), fileName);
}

// Shows messages and warnings; the core's default writes them to the log and stderr.
class POBJ_API CMessageHandler {
public:
    CMessageHandler() {}
    virtual ~CMessageHandler();
    virtual int ShowMessage(HWND window, const CUnicodeString& text, const CUnicodeString& caption, UINT style);
    virtual int ShowMessageWithIcon(HWND window, const CUnicodeString& text, const CUnicodeString& caption,
                                    UINT style, const CUnicodeString& iconName);
    virtual void ShowWarning(CException* exception);
    // The answer of a message box of the style when nobody is asked: its default button (IDOK,
    // IDCANCEL, IDABORT, ...), chosen by the button set and the default-button bits of the style.
    static int GetDefaultReturnValue(UINT style);
};

// Installs a message handler for its lifetime and restores the previous one.
class POBJ_API CMessageHandlerSwitcher {
public:
    explicit CMessageHandlerSwitcher(CMessageHandler* handler);
    // With activate false the handler is not made current (End then does nothing); with
    // ownsHandler true End deletes it.
    CMessageHandlerSwitcher(CMessageHandler* handler, bool activate, bool ownsHandler);
    ~CMessageHandlerSwitcher();
    bool IsActive() const { return active; }
    // Gives the handler that was current before back its place; the destructor does the same.
    void End();

private:
    CMessageHandler* previous;
    CMessageHandler* current;
    bool active;
    bool ownsHandler = false;
};

// --- flags ----------------------------------------------------------------------------------
inline bool HasFlag(uint32_t flags, uint32_t mask)
{
    return (flags & mask) != 0;
}
inline bool HasAnyFlag(uint32_t flags, uint32_t mask)
{
    return (flags & mask) != 0;
}
inline bool HasAllFlags(uint32_t flags, uint32_t mask)
{
    return (flags & mask) == mask;
}
inline bool IsSubset(uint32_t flags, uint32_t mask)
{
    return (flags & mask) == mask;
}
inline void SetFlagsGroup(uint32_t& flags, uint32_t mask, uint32_t values)
{
    flags = (flags & ~mask) | (mask & values);
}
inline void SetFlags(uint32_t& flags, uint32_t mask)
{
    flags |= mask;
}
inline void SetFlag(uint32_t& flags, uint32_t mask)
{
    flags |= mask;
}
inline void SetFlags(uint32_t& flags, uint32_t mask, bool on)
{
    SetFlagsGroup(flags, mask, on ? 0xFFFFFFFFu : 0u);
}
inline void SetFlag(uint32_t& flags, uint32_t mask, bool on)
{
    SetFlagsGroup(flags, mask, on ? 0xFFFFFFFFu : 0u);
}
inline void ClearFlags(uint32_t& flags, uint32_t mask)
{
    flags &= ~mask;
}

// --- integers (divisor positive) ------------------------------------------------------------
inline int min(int a, int b)
{
    return a < b ? a : b;
}
inline int max(int a, int b)
{
    return a > b ? a : b;
}
inline int Ceil(int a, int b)
{
    return a <= 0 ? a / b : (a + b - 1) / b;
}
inline int CeilTo(int a, int b)
{
    return b * Ceil(a, b);
}
inline int Round(int a, int b)
{
    return a <= 0 ? (a - b / 2) / b : (a + b / 2) / b;
}
template <typename T, typename U>
inline T to(U value)
{
    return static_cast<T>(value);
}

// --- scope guards ---------------------------------------------------------------------------
class CBoolLock {
public:
    explicit CBoolLock(bool& variable) : variable(&variable) { *this->variable = true; }
    ~CBoolLock() { *variable = false; }
    CBoolLock(const CBoolLock&) = delete;
    CBoolLock& operator=(const CBoolLock&) = delete;

private:
    bool* variable;
};

template <typename T>
class CStackLock {
public:
    CStackLock(T& variable, const T& newValue) : saved(variable), variable(&variable) { variable = newValue; }
    ~CStackLock() { *variable = saved; }
    CStackLock(const CStackLock&) = delete;
    CStackLock& operator=(const CStackLock&) = delete;

private:
    T saved;
    T* variable;
};

inline void DebugTrace(const wchar_t*, ...) {}

}  // namespace PObj
