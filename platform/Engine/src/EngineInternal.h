// Helpers shared by the engine's sources.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Engine/Engine.h"
#include "PObj/Object.h"
#include "Toolset/Interfaces/NotifyImpl.h"
#include "Toolset/Tools/ComGuid.h"

// A member the engine does not provide yet: the internal error (see README.md).
#define ENGINE_NOT_YET() POBJ_INTERNAL_ERROR()

namespace EngineImpl {

// The engine's check errors.
extern const PObj::CError ERR_EN_BAD_SAVED_OPTIONS_FILE;
extern const PObj::CError ERR_EN_PAGE_DELETED;
extern const PObj::CError ERR_EN_PAGE_NOT_LOCKED;
extern const PObj::CError ERR_EN_PAGE_NOT_OPENED;
extern const PObj::CError ERR_EN_PAGE_OF_OTHER_BATCH;
extern const PObj::CError ERR_EN_BATCH_NOT_OPEN;
extern const PObj::CError ERR_EN_BATCH_ALREADY_OPEN;
extern const PObj::CError ERR_EN_BAD_IMAGE_FILE;
extern const PObj::CError ERR_EN_PAGE_TOO_SLOW;
extern const PObj::CError ERR_EN_PAGE_RENDER_STOPPED;
extern const PObj::CError ERR_EN_NOT_A_BATCH;
extern const PObj::CError ERR_EN_BATCH_EXISTS;
extern const PObj::CError ERR_EN_OLD_BATCH_VERSION;
extern const PObj::CError ERR_EN_NEWER_BATCH_VERSION;
extern const PObj::CError ERR_EN_PAGE_IN_USE;
extern const PObj::CError ERR_EN_PAGE_DAMAGED;
extern const PObj::CError ERR_EN_BAD_PAGE_IMAGE;
extern const PObj::CError ERR_EN_BAD_RENUMBER;
extern const PObj::CError ERR_EN_BAD_BLOCKS_FILE;

// Notification sources: CNotifySourceImpl of the toolset's NotifyImpl.h.
using ::CNotifySourceImpl;

// An attribute word.
class CAttributeWord : public virtual IBinaryAttributes {
public:
    uint32_t GetAllAttributes() const override { return word; }
    void ChangeAttributes(uint32_t clear, uint32_t set) override
    {
        uint32_t next = (word & ~clear) | set;
        if (next == word)
            return;
        word = next;
        OnAttributesChanged();
    }

protected:
    virtual void OnAttributesChanged() {}
    uint32_t word = 0;
};

// An undo event made of two functions: undo, then redo, then undo...
class CLambdaUndoEvent : public IUndoEvent {
public:
    CLambdaUndoEvent(std::function<void()> undo, std::function<void()> redo) : undo(std::move(undo)), redo(std::move(redo)) {}
    void Undo() override
    {
        if (undone)
            redo();
        else
            undo();
        undone = !undone;
    }
    bool MergeWithNext(IUndoEvent*) override { return false; }

private:
    std::function<void()> undo, redo;
    bool undone = false;
};

// Records an undo event on the stack of the undoable object, if it has one.
void RecordUndo(const IUndoable* owner, std::function<void()> undo, std::function<void()> redo);

std::string Utf8(const PObj::CUnicodeString& text);

// Arrays of the object library do not copy: these do.
template <typename T>
std::vector<T> VectorOf(const PObj::CArray<T>& array)
{
    std::vector<T> out;
    for (int i = 0; i < array.Size(); i++)
        out.push_back(array[i]);
    return out;
}
template <typename T>
void FillArray(PObj::CArray<T>& array, const std::vector<T>& values)
{
    array.DeleteAll();
    for (const T& value : values)
        array.Add(value);
}
PObj::CUnicodeString Wide(const std::string& text);

// The file of a page of a PDF with text of its own: the page alone as a PDF, kept while the page's
// image stays as it came (its text is taken from it, and PDF exports keep its content). Empty for
// other pages.
PObj::CUnicodeString OwnContentFileOf(const IBatchPage* page);
// The JPEG file a page's image was decoded from as it stands, kept while the image is unchanged;
// empty when it has none.
PObj::CUnicodeString SourceJpegFileOf(const IBatchPage* page);

}  // namespace EngineImpl
