// Fixtures of engine objects made through the engine's own model.
#include "EngineTesting.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include "PObj/Archive.h"
#include "PObj/FileSystem.h"
#include "PObj/MemoryFile.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/ComGuid.h"

namespace EngineTesting {

namespace {
// Test programs read pages with the deterministic test reader (a page's text file); the reading
// tests turn it off to read page images.
struct CTestReaderByDefault {
    CTestReaderByDefault()
    {
        PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass")->SetAttribute(Engine::DEA_TestReader, true);
    }
} testReaderByDefault;

std::string Narrow(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}
void ArrayOf(const std::vector<std::wstring>& names, PObj::CArray<PObj::CUnicodeString>& array)
{
    for (const std::wstring& name : names)
        array.Add(PObj::CUnicodeString(name.c_str()));
}
}  // namespace

PObj::CPtr<IBatch> CreateMemoryBatch()
{
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    CBatchProcessingParams params;
    params.Flags = Engine::BPF_MemoryBatch;
    params.Mode = Engine::BPM_Memory;
    batch->SetProcessingParams(params);
    batch->Create(PObj::FileSystem::MergePath(PObj::FileSystem::GetVirtualRootDir(),
                                              L"Untitled." + COM::CGuid::CreateNewUniqueGuid().ToString()));
    return batch;
}

PObj::CPtr<IBatchPage> AddPage(IBatch* batch, const CPageFixture& fixture)
{
    auto* editor = PObj::CheckCast<IBatchPagesEditor>(batch->GetPages());
    CNewPageSpec spec;
    spec.Width = fixture.Width;
    spec.Height = fixture.Height;
    spec.ColorType = fixture.ColorType;
    spec.Resolution = fixture.Resolution;
    spec.Source = fixture.Source;
    spec.Preprocessing = fixture.Preprocessing;
    PObj::CPtr<IBatchPage> page = editor->AddPage(spec);
    auto* pageEditor = PObj::CheckCast<IBatchPageEditor>(page.Ptr());
    for (const CEventFixture& e : fixture.Events)
        pageEditor->SetEvent(e.Event, e.Text1.c_str(), e.Text2.c_str(), e.Text3.c_str(), e.Time);
    for (const CBatchPageWarning& w : fixture.Warnings)
        pageEditor->AddWarning(w);
    pageEditor->SetErrorText(fixture.ErrorText.c_str());
    pageEditor->SetSymbolCounts(fixture.Symbols, fixture.UncertainSymbols);
    return page;
}

CPageLocked::CPageLocked(IBatchPage* page) : page(page)
{
    page->GetBatch()->GetPages()->LockPage(page);
}

CPageLocked::~CPageLocked()
{
    page->GetBatch()->GetPages()->UnlockPage(page);
}

IBlock* AddBlock(IBlock* container, Engine::TBlockType type, const PObj::CRect& rect)
{
    PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
    PObj::CPtr<IBlock> block = support->CreateBlock(type);
    CRegionRects rects;
    rects.Add(rect);
    block->SetRegion(rects);
    IBlocks* blocks = PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
    blocks->Insert(block, blocks->Count());
    return block.Ptr();
}

void SetTableGrid(IBlock* table, int columns, int rows)
{
    CRegionRects rects;
    table->GetRegion(rects);
    PObj::CRect box = rects[0];
    auto* tableBlock = PObj::CheckCast<ITableBlock>(table);
    for (int c = 1; c < columns; c++)
        tableBlock->VSeparators()->Insert(box.left + box.Width() * c / columns);
    for (int r = 1; r < rows; r++)
        tableBlock->HSeparators()->Insert(box.top + box.Height() * r / rows);
}

std::vector<std::wstring> IdsOf(const CBlocksArray& blocks)
{
    std::vector<std::wstring> ids;
    for (int i = 0; i < blocks.Size(); i++)
        ids.push_back(blocks[i]->GetId().Ptr());
    return ids;
}

IText* AddText(IBatchPage* page, IBlock* block, const std::vector<std::wstring>& paragraphs)
{
    DocumentProcessing::CBlockId id;
    id.CreateFromString(block->GetId());
    PObj::CPtr<IPageElement> element = page->GetTextStorage()->AddPageElement(id, IPageElement::PEK_Text);
    IText* text = element->GetAsText();
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    IAbstractText* abstract = text->GetAsAbstract();
    for (const std::wstring& content : paragraphs) {
        IAbstractTextParagraph* paragraph = abstract->InsertParagraph(abstract->GetParagraphsCount());
        for (size_t i = 0; i < content.size(); i++)
            paragraph->InsertChar(static_cast<int>(i), content[i], params);
    }
    return text;
}

std::wstring TextOf(const IAbstractTextParagraph* paragraph)
{
    PObj::CUnicodeString text = paragraph->GetText();
    return std::wstring(text.Ptr(), static_cast<size_t>(text.Length()));
}

PObj::CPtr<ILanguageDatabase> CreateLanguageDatabase(const std::vector<CUserLanguage>& users)
{
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    PObj::CPtr<ILanguageDatabase> database = PObj::CreateObject<ILanguageDatabase>(session->GetLanguageDatabaseClassName());
    for (const CUserLanguage& user : users)
    {
        PObj::CArray<PObj::CUnicodeString> bases;
        ArrayOf(user.Bases, bases);
        database->AddUserLanguage(user.Internal.c_str(), user.External.c_str(), bases);
    }
    return database;
}

PObj::CPtr<IBatchRecognitionLanguage> MakeRecognitionLanguage(const std::vector<std::wstring>& names, uint32_t attribute)
{
    PObj::CPtr<IBatchRecognitionLanguage> language =
        PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
    PObj::CArray<PObj::CUnicodeString> array;
    ArrayOf(names, array);
    language->SetNames(array);
    language->SetAttribute(0, attribute);
    return language;
}

std::vector<std::wstring> NamesOf(const IBatchRecognitionLanguage* language)
{
    PObj::CArray<PObj::CUnicodeString> names;
    language->GetNames(names);
    std::vector<std::wstring> out;
    for (int i = 0; i < names.Size(); i++)
        out.push_back(names[i].Ptr());
    return out;
}

std::vector<unsigned char> ArchivedBytes(PObj::IObject* object)
{
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        object->Serialize(archive);
        archive.Close();
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(file.GetLength()));
    file.Seek(0, PObj::CBaseFile::begin);
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

void LoadFromBytes(PObj::IObject* object, const std::vector<unsigned char>& bytes, const wchar_t* name)
{
    PObj::CMemoryFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<int>(bytes.size()));
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&file, PObj::CArchive::load, PObj::CArchive::defaultBufferSize, name);
    object->Serialize(archive);
}

void CBlockSinkRecorder::NotifyBlockRegionChanged(IBlock* block, const CRegionRects& rects)
{
    log.push_back("region " + std::to_string(rects.Size()));
}

void CBlockSinkRecorder::NotifyBeforeBlockAttributesChange(IBlock* block, uint32_t mask)
{
    log.push_back("before " + std::to_string(mask));
}

void CBlockSinkRecorder::NotifyAfterBlockAttributesChange(IBlock* block, uint32_t mask)
{
    log.push_back("after " + std::to_string(mask));
}

void CUICallbackRecorder::BeginLongOperation(const PObj::CUnicodeString& text)
{
    log.push_back("begin " + Narrow(text));
    active++;
}

namespace {
class CRecordedDialog : public ISimpleProgressDialog {
public:
    bool ProcessMessages() override { return true; }
    void SetSourceText(const PObj::CUnicodeString& text) override {}
    void SetComment(const PObj::CUnicodeString& text) override {}
    void SetPercentage(int percent) override {}
};
}  // namespace

PObj::CPtr<ISimpleProgressDialog> CUICallbackRecorder::CreateSimpleProgressDialog(const PObj::CUnicodeString& caption)
{
    log.push_back("dialog " + Narrow(caption));
    return PObj::CPtr<ISimpleProgressDialog>(new CRecordedDialog);
}

}  // namespace EngineTesting

namespace EngineTesting {
std::string Utf8Of(const PObj::CUnicodeString& text)
{
    return Narrow(text);
}
std::string NameOf(const CBlockNames& names, const IBlock* block)
{
    auto found = names.find(block);
    return found == names.end() ? std::string("?") : found->second;
}

namespace {
std::string IndexText(const PObj::CArray<int>& indices)
{
    std::string text = "[";
    for (int i = 0; i < indices.Size(); i++)
        text += (i ? " " : "") + std::to_string(indices[i]);
    return text + "]";
}
}  // namespace

void CBlocksSinkRecorder::NotifyBlocksAdded(IBlock* container, const PObj::CArray<int>& indices)
{
    if (OnCall)
        OnCall();
    log.push_back(name + " added " + NameOf(names, container) + " " + IndexText(indices) + " in=" +
                  std::to_string(PObj::CheckCast<IContainerBlock>(container)->GetBlocks()->Count()));
}

void CBlocksSinkRecorder::NotifyBeforeBlocksDeleted(IBlock* container, const PObj::CArray<int>& indices)
{
    if (OnCall)
        OnCall();
    log.push_back(name + " before " + NameOf(names, container) + " " + IndexText(indices) + " in=" +
                  std::to_string(PObj::CheckCast<IContainerBlock>(container)->GetBlocks()->Count()));
}

void CBlocksSinkRecorder::NotifyBlocksDeleted(IBlock* container, const PObj::CArray<int>& indices,
                                              const CBlocksArray& deleted)
{
    if (OnCall)
        OnCall();
    std::string text = name + " deleted " + NameOf(names, container) + " " + IndexText(indices);
    bool detached = true;
    for (int i = 0; i < deleted.Size(); i++) {
        text += " " + NameOf(names, deleted[i]);
        detached = detached && !deleted[i]->GetLayout() && !deleted[i]->GetOwnerBlock();
    }
    log.push_back(text + (detached ? " detached" : " attached"));
}

void CBlocksSinkRecorder::NotifyBlocksRenumbered(IBlock* container, const PObj::CArray<int>& newIndices)
{
    if (OnCall)
        OnCall();
    log.push_back(name + " renumbered " + NameOf(names, container) + " " + IndexText(newIndices));
}

void CTextSinkRecorder::NotifyBeforeParagraphsInsert(IAbstractText*, int index, int count)
{
    if (withBefore)
        log.push_back("before insert " + std::to_string(index) + " " + std::to_string(count));
}

void CTextSinkRecorder::NotifyAfterParagraphsInsert(IAbstractText*, int index, int count)
{
    log.push_back("insert " + std::to_string(index) + " " + std::to_string(count));
}

void CTextSinkRecorder::NotifyBeforeParagraphsDelete(IAbstractText*, int index, int count)
{
    if (withBefore)
        log.push_back("before delete " + std::to_string(index) + " " + std::to_string(count));
}

void CTextSinkRecorder::NotifyAfterParagraphsDelete(IAbstractText*, int index, int count)
{
    log.push_back("delete " + std::to_string(index) + " " + std::to_string(count));
}

void CTextSinkRecorder::NotifyBeforeParagraphRangeReplace(IAbstractText*, int paragraph, int start, int oldEnd, int newEnd)
{
    if (withBefore)
        log.push_back("before replace " + std::to_string(paragraph) + " " + std::to_string(start) + " " +
                      std::to_string(oldEnd) + " " + std::to_string(newEnd));
}

void CTextSinkRecorder::NotifyAfterParagraphRangeReplace(IAbstractText*, int paragraph, int start, int oldEnd, int newEnd)
{
    log.push_back("replace " + std::to_string(paragraph) + " " + std::to_string(start) + " " + std::to_string(oldEnd) +
                  " " + std::to_string(newEnd));
}

void CTextSinkRecorder::NotifyAfterParagraphRangeChange(IAbstractText*, int paragraph, int start, int end)
{
    log.push_back("change " + std::to_string(paragraph) + " " + std::to_string(start) + " " + std::to_string(end));
}

std::string PageXml(IBatchPage* page)
{
    return Utf8Of(PObj::CheckCast<IBatchPageXml>(page)->GetPageXml());
}

}  // namespace EngineTesting

namespace EngineTesting {

std::string ReadFileBytes(const std::string& path)
{
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

int RunInChild(const std::function<int()>& run)
{
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        int code = 100;
        try {
            code = run();
        } catch (PObj::CException* e) {
            e->Delete();
            code = 101;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace EngineTesting
