// The engine's check errors and small shared helpers.
#include <string>

#include "EngineInternal.h"

namespace EngineImpl {

namespace {
PObj::CError Registered(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}
}  // namespace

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

std::string Utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.data(), static_cast<int>(text.size()), PObj::CP_UTF8);
}

void RecordUndo(const IUndoable* owner, std::function<void()> undo, std::function<void()> redo)
{
    IUndoStack* stack = owner ? owner->GetUndoStack() : nullptr;
    if (!stack || stack->IsReplaying())
        return;
    PObj::CPtr<IUndoEvent> event(new CLambdaUndoEvent(std::move(undo), std::move(redo)));
    stack->AddEvent(event);
}

}  // namespace EngineImpl
