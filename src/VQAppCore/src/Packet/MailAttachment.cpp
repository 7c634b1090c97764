// The mailed document's attachment name: the document title, which outside data can set, is kept
// to one name inside the batch's temporary folder and never replaces an existing file.
#include "VQAppCore/MailAttachment.h"

#include <filesystem>
#include <system_error>

#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "PObj/TextForms.h"

using PObj::CUnicodeString;

namespace MailAttachment {

namespace {

// Turns a free-form title and an extension into a path that names no existing entry in a given
// folder. MakeAttachmentPath checks the folder, takes a cleaned base name from
// MakeFileNameComponent, then tries that name and numbered variants until entryExists finds no
// entry. Lengths are counted in UTF-8 bytes, because the limit below is in bytes while the strings
// hold wide characters. An empty string is the answer when no path can be given.
const int nameLimitBytes = 255;
const int maxAttempts = 1000;

int utf8Length(wchar_t ch)
{
    // For example, 0xE9 takes 2 bytes and 0x20AC takes 3.
    const uint32_t code = static_cast<uint32_t>(ch);
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

int utf8Length(const CUnicodeString& text)
{
    int length = 0;
    for (int i = 0; i < text.Length(); i++)
        length += utf8Length(text[i]);
    return length;
}

// The text cut between characters to at most the number of UTF-8 bytes.
CUnicodeString cutToBytes(const CUnicodeString& text, int bytes)
{
    int used = 0;
    int count = 0;
    for (; count < text.Length(); count++) {
        const int next = utf8Length(text[count]);
        if (used + next > bytes)
            break;
        used += next;
    }
    return text.Left(count);
}

std::filesystem::path fsPath(const CUnicodeString& path)
{
    return std::filesystem::path(std::string(PObj::WideToUtf8(path.Ptr(), path.Length()).Ptr()));
}

bool entryExists(const CUnicodeString& path)
{
    // symlink_status looks at the entry itself and does not follow a link, so a link whose target
    // is gone still counts as taken.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(fsPath(path), error));
}

}  // namespace

CUnicodeString MakeFileNameComponent(const CUnicodeString& title, const CUnicodeString& extension)
{
    CUnicodeString name;
    for (int i = 0; i < title.Length(); i++) {
        const wchar_t ch = title[i];
        if (ch == L'/' || ch == 0)
            name += L'_';
        else if (ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0))
            name += ch;
    }
    // Tested after the filtering, because dropped characters can leave nothing or a dot name: a
    // dot, a tab and a dot become "..".
    if (name.IsEmpty() || name == CUnicodeString(L".") || name == CUnicodeString(L".."))
        name = PObj::CMessage(L"MSG_SH_UNTITLED_BATCH_NAME").Text();
    // The dot and the extension share the limit: with "pdf" the name gets 255 - 4 = 251 bytes.
    const int room = nameLimitBytes - (extension.IsEmpty() ? 0 : 1 + utf8Length(extension));
    return cutToBytes(name, room < 1 ? 1 : room);
}

CUnicodeString MakeAttachmentPath(const CUnicodeString& folder, const CUnicodeString& title,
                                  const CUnicodeString& extension)
{
    if (folder.IsEmpty() || !PObj::FileSystem::AccessDir(folder))
        return CUnicodeString();
    const CUnicodeString canonicalFolder = PObj::FileSystem::CanonicalizePath(folder);
    const CUnicodeString suffix = extension.IsEmpty() ? CUnicodeString() : CUnicodeString(L".") + extension;
    const CUnicodeString base = MakeFileNameComponent(title, extension);
    for (int attempt = 1; attempt <= maxAttempts; attempt++) {
        CUnicodeString name = base;
        if (attempt > 1) {
            const CUnicodeString number = CUnicodeString(L" (") + PObj::UnicodeStr(attempt) + L")";
            // The base is cut again to make room for the number: with ".pdf" and " (2)" it keeps
            // 255 - 4 - 4 = 247 bytes.
            name = cutToBytes(base, nameLimitBytes - utf8Length(suffix) - utf8Length(number)) + number;
        }
        const CUnicodeString path = PObj::FileSystem::Merge(canonicalFolder, name + suffix);
        // The name must stay one entry directly inside the folder.
        const CUnicodeString parent = PObj::FileSystem::CanonicalizePath(PObj::FileSystem::GetDrivePath(path));
        // MakeFileNameComponent filters the title but not the extension, so a slash in the
        // extension is caught here.
        if (PObj::FileSystem::CanonicalizePath(parent + L"/") != PObj::FileSystem::CanonicalizePath(canonicalFolder + L"/"))
            return CUnicodeString();
        if (!entryExists(path))
            return path;
    }
    return CUnicodeString();
}

}  // namespace MailAttachment
