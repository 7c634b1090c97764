// Text output of the console tools to standard output, with line breaks made uniform and an
// encoding chosen by what the output is: a terminal, a new file (UTF-16 with its mark) or anything
// else (8-bit text in the console's code page).
#pragma once

#include <cstdint>

#include "PObj/CriticalSection.h"
#include "PObj/PortConsole.h"
#include "PObj/Strings.h"

class CConsole {
public:
    // Standard output as the console writes to it, set up on first use.
    class CWriteStream {
    public:
        // Takes the standard output handle (an invalid one raises the last error) and its kind; a
        // disk file at position 0 is begun with the mark FF FE and written as UTF-16 little-endian.
        CWriteStream();
        CWriteStream(const CWriteStream&) = delete;
        CWriteStream& operator=(const CWriteStream&) = delete;

        // A terminal gets the text as it is, with every line break but a lone CR as CR LF; anything
        // else gets it with every line break as CR LF, encoded by the stream's code page. A failed
        // write raises the last error.
        void Write(const PObj::CUnicodeString& text);

        DWORD FileType() const { return fileType; }
        unsigned CodePage() const { return codePage; }

    private:
        void writeBytes(const void* data, int length);

        HANDLE handle;
        DWORD fileType;     // as GetFileType reports it, without FILE_TYPE_REMOTE
        unsigned codePage;  // of output that does not go to a terminal
    };

    CConsole() : stream(nullptr) {}
    ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Writes the text; an empty text writes nothing. Safe to call from several threads.
    void Write(const PObj::CUnicodeString& text);
    // The text, then CR LF, with no other thread's output between them.
    void WriteLine(const PObj::CUnicodeString& text = PObj::CUnicodeString());
    // printf-style ("%s" takes a wide string), then Write or WriteLine. A null format is an internal
    // error.
    void Printf(const wchar_t* format, ...);
    void PrintfLine(const wchar_t* format, ...);

    // Every line break (LF, VT, FF, CR, CR LF, U+2028, U+2029) as CR LF; in console mode a lone CR
    // stays as it is.
    static PObj::CUnicodeString preprocessNewlines(const PObj::CUnicodeString& text, bool consoleMode);

private:
    PObj::CCriticalSection section;
    CWriteStream* stream;
};

// The console of this module, from its start-up to its end.
extern CConsole TheConsole;
