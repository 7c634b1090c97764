// The engine's check errors and small shared helpers.
#include <string>

#include "EngineInternal.h"

namespace EngineImpl {

namespace {
// Each error constant below is built through this function while static objects are initialized,
// so its text is registered under the same id that the CError carries. Initializers of static
// objects in other sources can't count on these constants, because the order between sources is
// not fixed.
PObj::CError Registered(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}
}  // namespace

// A const at namespace scope is local to its source by default; the extern declarations in
// EngineInternal.h are what let other sources link to these constants.
const PObj::CError ERR_EN_BAD_SAVED_OPTIONS_FILE =
    Registered(L"ERR_EN_BAD_SAVED_OPTIONS_FILE", L"The options file %0 is damaged or was written by another program.");
const PObj::CError ERR_EN_PAGE_DELETED = Registered(L"ERR_EN_PAGE_DELETED", L"Page %0 has been deleted.");
const PObj::CError ERR_EN_PAGE_NOT_LOCKED = Registered(L"ERR_EN_PAGE_NOT_LOCKED", L"Page %0 is not open for reading.");
const PObj::CError ERR_EN_PAGE_NOT_OPENED =
    Registered(L"ERR_EN_PAGE_NOT_OPENED", L"Page %0 was not opened through this document.");
const PObj::CError ERR_EN_PAGE_OF_OTHER_BATCH =
    Registered(L"ERR_EN_PAGE_OF_OTHER_BATCH", L"Page %0 belongs to another document.");
const PObj::CError ERR_EN_BATCH_NOT_OPEN = Registered(L"ERR_EN_BATCH_NOT_OPEN", L"The document is not open.");
const PObj::CError ERR_EN_BATCH_ALREADY_OPEN =
    Registered(L"ERR_EN_BATCH_ALREADY_OPEN", L"The document %0 is open already.");

const PObj::CError ERR_EN_BAD_IMAGE_FILE = Registered(L"ERR_EN_BAD_IMAGE_FILE", L"The image file %0 cannot be read.");
// The file is parameter 0 and the page parameter 1, though the text names the page first: "a.pdf"
// and "1" give "Page 1 of the file a.pdf takes...".
const PObj::CError ERR_EN_PAGE_TOO_SLOW =
    Registered(L"ERR_EN_PAGE_TOO_SLOW", L"Page %1 of the file %0 takes too long to draw; it was left out.");
const PObj::CError ERR_EN_PAGE_RENDER_STOPPED =
    Registered(L"ERR_EN_PAGE_RENDER_STOPPED", L"The drawing of page %1 of the file %0 was stopped.");
// %1 follows the full stop directly, so a detail passed there has to bring its own leading space.
const PObj::CError ERR_EN_NOT_A_BATCH = Registered(L"ERR_EN_NOT_A_BATCH", L"The folder %0 holds no document or its document is damaged.%1");
const PObj::CError ERR_EN_BATCH_EXISTS = Registered(L"ERR_EN_BATCH_EXISTS", L"The folder %0 holds a document already.");
const PObj::CError ERR_EN_OLD_BATCH_VERSION = Registered(L"ERR_EN_OLD_BATCH_VERSION", L"The document %0 was written by an older version and must be converted.");
const PObj::CError ERR_EN_NEWER_BATCH_VERSION = Registered(L"ERR_EN_NEWER_BATCH_VERSION", L"The document %0 was written by a newer version.");
const PObj::CError ERR_EN_PAGE_IN_USE = Registered(L"ERR_EN_PAGE_IN_USE", L"Page %0 is in use by %1.");
const PObj::CError ERR_EN_PAGE_DAMAGED = Registered(L"ERR_EN_PAGE_DAMAGED", L"Page %0 is damaged and cannot be opened.");
const PObj::CError ERR_EN_BAD_PAGE_IMAGE = Registered(L"ERR_EN_BAD_PAGE_IMAGE", L"The page image is not valid.");
const PObj::CError ERR_EN_BAD_RENUMBER = Registered(L"ERR_EN_BAD_RENUMBER", L"The new page numbers are not valid.");
const PObj::CError ERR_EN_BAD_BLOCKS_FILE =
    Registered(L"ERR_EN_BAD_BLOCKS_FILE", L"The blocks file %0 is damaged or was written by another program.");

std::string Utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    // The length counts UTF-8 bytes, not characters: "é" gives 2.
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.data(), static_cast<int>(text.size()), PObj::CP_UTF8);
}

// Runs neither function: the caller makes the change itself. The event calls undo first, then
// redo, in turn, so whatever they capture must stay valid as long as the event lives.
void RecordUndo(const IUndoable* owner, std::function<void()> undo, std::function<void()> redo)
{
    IUndoStack* stack = owner ? owner->GetUndoStack() : nullptr;
    // Without a stack both functions are dropped. During a replay nothing is recorded, so a change
    // made by an undo or redo function adds no event of its own.
    if (!stack || stack->IsReplaying())
        return;
    PObj::CPtr<IUndoEvent> event(new CLambdaUndoEvent(std::move(undo), std::move(redo)));
    stack->AddEvent(event);
}

}  // namespace EngineImpl
