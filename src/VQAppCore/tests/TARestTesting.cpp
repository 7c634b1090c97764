// Helpers of the save, send, mail and scenario-manager tests.
#include "TARestTesting.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "AutoTasks/MailOperations.h"
#include "PObj/Object.h"
#include "SendOut/SendOut.h"

namespace TARestTesting {

std::string Narrow(const PObj::CUnicodeString& text)
{
    // The length is passed explicitly, so the conversion covers the whole text, but the result is
    // built from a plain pointer and ends at the first null character. The temporary lives until
    // the end of the statement, long enough for the copy.
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str(), PObj::CP_UTF8);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps line ends as given, and an existing file is replaced. A missing folder is
    // not created: the stream then fails without raising, and nothing is written.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so callers cannot tell a missing file
    // from an empty one.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CTempFolder::CTempFolder(const std::string& prefix)
{
    // mkdtemp replaces the six X's in place, so the pattern must end in them and be a writable
    // string. The root is taken only after the call, when it holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    root = pattern;
}

CTempFolder::~CTempFolder()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(root, error);
}

CSendOutRecord& SendOutRecord()
{
    static CSendOutRecord record;
    return record;
}

namespace {

void failIfAsked()
{
    CSendOutRecord& record = SendOutRecord();
    if (record.failWith.empty())
        return;
    // The name is copied before the field is cleared, because the error is built from it. Clearing
    // comes before raising, so one setting fails one hand-over and the following one answers
    // normally.
    const std::wstring id = record.failWith;
    record.failWith.clear();
    PObj::GenerateCheck(PObj::CError(id.c_str()));
}

// Answers what the operations and the application core ask of the plug-in.
class CTestSendOut : public ISendOut {
public:
    static PObj::CPtr<PObj::IObject> create()
    {
        return PObj::CPtr<PObj::IObject>(static_cast<PObj::IObject*>(new CTestSendOut));
    }
    CTestSendOut() { SendOutRecord().created++; }
    bool IsDestinationAvailable(int destination) override
    {
        for (int available : SendOutRecord().availableDestinations)
            if (available == destination)
                return true;
        return false;
    }
    bool IsSendByMailAvailable() override { return SendOutRecord().mailAvailable; }
    int GetApplicationVersion(int) override { return 0; }
    int GetOfficeVersion() override { return 14; }
    int FormatFromDestination(int destination) const override
    {
        // Destination 1 gives DOCX and 2 gives XLSX; any other number, 0 included, gives PDF.
        return destination == 1 ? Engine::BEF_DOCX : destination == 2 ? Engine::BEF_XLSX : Engine::BEF_PDF;
    }
    bool Send(int, const PObj::CUnicodeString&, HWND) override { return false; }
    void InsertIntoCurrentWordDocument(IDispatch*, const PObj::CUnicodeString&) override {}
    uint32_t ExportAndSend(int destination, IBatchExporter* exporter, const CBatchPagesArray& pages,
                           IProcessingCallback*, HWND) override
    {
        CSendOutRecord& record = SendOutRecord();
        // Three pages for destination 2 are recorded as "send 2 3". Recording comes before the
        // possible failure, so a hand-over that raises still appears in the record.
        record.calls.push_back("send " + std::to_string(destination) + " " + std::to_string(pages.Size()));
        record.exporters.push_back(exporter);
        failIfAsked();
        return record.answer;
    }
    uint32_t ExportAndSendByMail(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                 const PObj::CUnicodeString& nameTemplate, IBatchExporter* exporter,
                                 const CBatchPagesArray& pages, IProcessingCallback*, HWND,
                                 const PObj::CUnicodeString& toList, bool showForm) override
    {
        CSendOutRecord& record = SendOutRecord();
        record.calls.push_back("mail document " + std::to_string(format) + " " + std::to_string(mode) + " " +
                               Narrow(nameTemplate) + " " + std::to_string(pages.Size()) + " " + Narrow(toList) +
                               " " + (showForm ? "form" : "no form"));
        record.exporters.push_back(exporter);
        failIfAsked();
        return record.answer;
    }
    uint32_t SendByMail(const PObj::CArray<PObj::CUnicodeString>& paths, HWND, const PObj::CUnicodeString&,
                        bool) override
    {
        CSendOutRecord& record = SendOutRecord();
        // Only the number of paths is kept, and no exporter is added, so the exporters can be
        // fewer than the calls.
        record.calls.push_back("mail files " + std::to_string(paths.Size()));
        failIfAsked();
        return record.answer;
    }
};
}  // namespace

CSendOutRegistration::CSendOutRegistration()
{
    // The record is reset by assignment, so references to it stay valid. It is not reset again on
    // unregistering, and a test can still read it afterwards.
    SendOutRecord() = CSendOutRecord();
    PObj::RegisterCreateObjectFunction(&CTestSendOut::create, typeid(CTestSendOut), L"SendOutClass");
}

CSendOutRegistration::~CSendOutRegistration()
{
    PObj::UnregisterCreateObjectFunction(typeid(CTestSendOut));
}
}  // namespace TARestTesting
