// Fixtures for tests that need engine objects: memory batches with pages, blocks and texts, and
// language databases, all made through the engine's own model; and recording sinks.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Engine/Engine.h"
#include "Toolset/Interfaces/NotifyImpl.h"

namespace EngineTesting {

// A new memory batch, open, in the virtual root.
PObj::CPtr<IBatch> CreateMemoryBatch();

struct CEventFixture {
    int Event;  // IBatchPageEditor::TEvent
    std::wstring Text1, Text2, Text3;
    int64_t Time = 0;
};

struct CPageFixture {
    int Width = 1000;
    int Height = 1400;
    Image::TImageInternalFormat ColorType = Image::IIF_Color;
    int Resolution = 300;
    std::vector<CEventFixture> Events;
    std::vector<CBatchPageWarning> Warnings;
    std::wstring ErrorText;
    CBatchPageImageSource Source;
    CBatchPagePreprocessingInfo Preprocessing;
    int Symbols = 0, UncertainSymbols = 0;
};

// A new page at the end of the batch.
PObj::CPtr<IBatchPage> AddPage(IBatch* batch, const CPageFixture& fixture = CPageFixture());

// Locks the page for the life of the object.
class CPageLocked {
public:
    explicit CPageLocked(IBatchPage* page);
    ~CPageLocked();
    CPageLocked(const CPageLocked&) = delete;
    CPageLocked& operator=(const CPageLocked&) = delete;

private:
    PObj::CPtr<IBatchPage> page;
};

// A new block of the type with one rectangle, appended to the container.
IBlock* AddBlock(IBlock* container, Engine::TBlockType type, const PObj::CRect& rect);
// Lays a plain grid of columns x rows equal cells over a table block.
void SetTableGrid(IBlock* table, int columns, int rows);
// The ids of the blocks.
std::vector<std::wstring> IdsOf(const CBlocksArray& blocks);

// A new text of the block in the page's text storage, one paragraph per string, every character
// with default parameters. The page must be locked.
IText* AddText(IBatchPage* page, IBlock* block, const std::vector<std::wstring>& paragraphs);
std::wstring TextOf(const IAbstractTextParagraph* paragraph);

// A new empty database of the session's class, with the user languages {internal, external, bases}.
struct CUserLanguage {
    std::wstring Internal, External;
    std::vector<std::wstring> Bases;
};
PObj::CPtr<ILanguageDatabase> CreateLanguageDatabase(const std::vector<CUserLanguage>& users = {});
PObj::CPtr<IBatchRecognitionLanguage> MakeRecognitionLanguage(const std::vector<std::wstring>& names,
                                                              uint32_t attribute = 0);
std::vector<std::wstring> NamesOf(const IBatchRecognitionLanguage* language);

// The archived form of an object (its own Serialize data).
std::vector<unsigned char> ArchivedBytes(PObj::IObject* object);
// Loads the object from bytes.
void LoadFromBytes(PObj::IObject* object, const std::vector<unsigned char>& bytes, const wchar_t* name = L"test data");

// A generic sink that writes "<name>" into a shared log on every after-change.
class CGenericSinkRecorder : public IGenericNotifySink {
public:
    CGenericSinkRecorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void NotifyAfterChange(PObj::IObject* source) override { log.push_back(name); }

private:
    std::vector<std::string>& log;
    std::string name;
};

// A block sink that logs each notification as text.
class CBlockSinkRecorder : public IBlockNotification {
public:
    explicit CBlockSinkRecorder(std::vector<std::string>& log) : log(log) {}
    int GetNotificationVersion() const override { return 0; }
    void NotifyBlockRegionChanged(IBlock* block, const CRegionRects& rects) override;
    void NotifyBeforeBlockAttributesChange(IBlock* block, uint32_t mask) override;
    void NotifyAfterBlockAttributesChange(IBlock* block, uint32_t mask) override;
    void NotifyBeforeBlockStructureChange(IBlock* block) override { log.push_back("before structure"); }
    void NotifyAfterBlockStructureChange(IBlock* block) override { log.push_back("after structure"); }
    void NotifyAfterBlockStateChange(IBlock* block) override { log.push_back("state"); }

private:
    std::vector<std::string>& log;
};

// Names of blocks for logs; a block without a name shows as "?".
typedef std::map<const IBlock*, std::string> CBlockNames;
std::string NameOf(const CBlockNames& names, const IBlock* block);

// A block-list sink that logs each notification with its own name, e.g. "s0 added C [1]",
// "s0 before C [0 2] in=3" (children the container holds), "s0 deleted C [0 2] A D detached".
class CBlocksSinkRecorder final : public IBlocksNotification {
public:
    CBlocksSinkRecorder(std::vector<std::string>& log, std::string name, const CBlockNames& names)
        : log(log), name(std::move(name)), names(names)
    {
    }
    void NotifyBlocksAdded(IBlock* container, const PObj::CArray<int>& indices) override;
    void NotifyBeforeBlocksDeleted(IBlock* container, const PObj::CArray<int>& indices) override;
    void NotifyBlocksDeleted(IBlock* container, const PObj::CArray<int>& indices, const CBlocksArray& deleted) override;
    void NotifyBlocksRenumbered(IBlock* container, const PObj::CArray<int>& newIndices) override;
    // Called first on every notification (a sink may advise or unadvise others here).
    std::function<void()> OnCall;

private:
    std::vector<std::string>& log;
    std::string name;
    const CBlockNames& names;
};

// A text sink that logs "replace p start oldEnd newEnd", "change p start end", "insert i n",
// "delete i n" (after the change; "before ..." for the before notifications).
class CTextSinkRecorder : public ITextNotification {
public:
    explicit CTextSinkRecorder(std::vector<std::string>& log, bool withBefore = false)
        : log(log), withBefore(withBefore)
    {
    }
    void NotifyBeforeParagraphsInsert(IAbstractText* text, int index, int count) override;
    void NotifyAfterParagraphsInsert(IAbstractText* text, int index, int count) override;
    void NotifyBeforeParagraphsDelete(IAbstractText* text, int index, int count) override;
    void NotifyAfterParagraphsDelete(IAbstractText* text, int index, int count) override;
    void NotifyBeforeParagraphRangeReplace(IAbstractText* text, int paragraph, int start, int oldEnd, int newEnd) override;
    void NotifyAfterParagraphRangeReplace(IAbstractText* text, int paragraph, int start, int oldEnd, int newEnd) override;
    void NotifyAfterParagraphRangeChange(IAbstractText* text, int paragraph, int start, int end) override;

private:
    std::vector<std::string>& log;
    bool withBefore;
};

// The page's XML as its file would hold it now.
std::string PageXml(IBatchPage* page);

// A user-interface callback that logs what reaches it.
class CUICallbackRecorder : public IUICallback {
public:
    void MessagePending(bool flag) override { log.push_back("pending"); }
    void BeginLongOperation(const PObj::CUnicodeString& text) override;
    void EndLongOperation() override { log.push_back("end"); active--; }
    bool HasActiveLongOperation() const override { return active > 0; }
    void RestoreWaitCursorIfNeeded() override { log.push_back("cursor"); }
    PObj::CPtr<ISimpleProgressDialog> CreateSimpleProgressDialog(const PObj::CUnicodeString& caption) override;

    std::vector<std::string> log;
    int active = 0;
};

}  // namespace EngineTesting

namespace EngineTesting {
// The UTF-8 form of a text.
std::string Utf8Of(const PObj::CUnicodeString& text);
// The bytes of a file (empty when it cannot be read); writes bytes as a file, false on failure.
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Runs the function in a forked child process; answers the child's exit code: the function's result,
// 101 when it raised a core exception, -1 when the child did not exit normally.
int RunInChild(const std::function<int()>& run);
}  // namespace EngineTesting
