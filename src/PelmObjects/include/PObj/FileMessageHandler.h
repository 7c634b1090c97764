// A message handler that writes every message and warning to a file.
#pragma once

#include <mutex>

#include "PObj/Object.h"

namespace PObj {

// Appends each message to the file, every line feed inside it written as CR LF and a CR LF behind
// it: a new or empty file gets the mark FF FE and UTF-16 little-endian text, and so does a file that
// begins with the mark; a file that already holds text without the mark goes on in UTF-8; a warning is written as its exception's text. The file is created when missing; a
// message that cannot be written raises the file exception. Answers messages as nobody asked (the
// style's default button).
class POBJ_API CFileMessageHandler : public CMessageHandler {
public:
    explicit CFileMessageHandler(const CUnicodeString& fileName);
    ~CFileMessageHandler() override;

    const CUnicodeString& GetFileName() const { return fileName; }
    int ShowMessage(HWND window, const CUnicodeString& text, const CUnicodeString& caption, UINT style) override;
    void ShowWarning(CException* exception) override;

private:
    void append(const CUnicodeString& text);

    CUnicodeString fileName;
    std::mutex lock;
};

}  // namespace PObj
