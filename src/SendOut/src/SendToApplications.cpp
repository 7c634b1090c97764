// The destination base and the desktop applications (codes 1 to 9).
#include <sys/stat.h>

#include "PObj/RegistryKey.h"
#include "PObj/Setup.h"
#include "SendToDestinations.h"
#include "SendToTools.h"

namespace SendTo {

// --- the base --------------------------------------------------------------------------------------

CSendToDestination::CSendToDestination(IBatchExporter* exporter, const CBatchPagesArray& pages)
{
    // When either test fails, nothing is stored, so the exporter stays null and
    // checkExporterAndPages reports the object again before an export can run.
    if (exporter == nullptr || !IsAllPagesRecognized(pages)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The parameters hide the members of the same name, so "this->" is what makes these two lines
    // write to the object.
    pages.CopyTo(this->pages);
    this->exporter = exporter;
}

CSendToDestination::~CSendToDestination() {}

// Repeats the constructor's test on the stored members. ExportAndSend calls it first, because the
// pages are asked for their state at that moment and not only at construction.
void CSendToDestination::checkExporterAndPages() const
{
    if (exporter == nullptr || !IsAllPagesRecognized(pages))
        POBJ_INTERNAL_ERROR();
}

uint32_t CSendToDestination::exportTo(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                      const PObj::CUnicodeString& target, IProcessingCallback* callback,
                                      const IBatchOptions* options, bool oneFile)
{
    // The exporter's own code goes back unchanged. It must be tested before the file is, since a
    // failed export need not have left one.
    const uint32_t result = exporter->Export(format, mode, pages, target, callback, options);
    if (result != 0)
        return result;
    if (oneFile) {
        // A completed export that left no file is the exporter's fault; nothing is opened.
        struct stat info;
        // stat follows links, so a link to a regular file passes, while a folder or a missing path
        // is an error.
        if (stat(Utf8(target).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            POBJ_INTERNAL_ERROR();
    }
    return 0;
}

// Callers change settings for one export, so they work on a new object and the batch keeps its
// own. Only the first page's batch is read: pages of another batch are exported with the same
// options.
PObj::CPtr<IBatchOptions> CSendToDestination::copyOptions() const
{
    PObj::CPtr<IBatchOptions> copy = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    // The order matters: the size is tested before pages[0] is touched. On failure the caller gets
    // the pointer as it stands, which is null when no object could be created.
    if (copy == nullptr || pages.Size() == 0 || pages[0]->GetBatch() == nullptr) {
        POBJ_INTERNAL_ERROR();
        return copy;
    }
    PObj::CopyObject(pages[0]->GetBatch()->GetOptions(), copy.Ptr());
    return copy;
}

// --- the desktop applications -------------------------------------------------------------------

namespace {

// The RTF export mode of the options copy: 3 stays, anything else becomes 0.
void KeepRtfModeOrPlain(IBatchOptions* options)
{
    IRTFExportOptions* rtf = options->ExportOptions()->RTFExportOptions();
    rtf->SetPageFormat(rtf->GetPageFormat() == 3 ? 3 : 0);
}

// The major version of a version text: the number before the first point, -1 when there is none.
int MajorVersion(const PObj::CUnicodeString& version)
{
    // "4.1.2" has its first point at 1, so Left(1) gives "4" and the result is 4. A text without a
    // point is converted whole.
    const int point = version.Find(L'.');
    int number = -1;
    if (!(point >= 0 ? version.Left(point) : version).Value(number, 10))
        return -1;
    return number;
}

// The sub-key names of a key; false when it does not open.
bool SubKeys(HKEY root, const PObj::CUnicodeString& path, std::vector<PObj::CUnicodeString>& names)
{
    PObj::CRegistryKey key;
    if (key.Open(root, path, 0, 0) != ERROR_SUCCESS)
        return false;
    // False also covers a key that opens but whose names cannot be read.
    return key.GetSubKeyNames(names) == ERROR_SUCCESS;
}

const wchar_t* const openOfficeKey = L"SOFTWARE\\OpenOffice.org\\OpenOffice.org";

}  // namespace

CSendToApplication::CSendToApplication(int destination, IBatchExporter* exporter, const CBatchPagesArray& pages)
    : CSendToDestination(exporter, pages), destination(destination)
{
    if (destination < STD_MSWord || destination > STD_ProMT)
        POBJ_INTERNAL_ERROR();
}

int CSendToApplication::GetWordVersion()
{
    return GetApplicationVersionNumber(L"Word.Document");
}

int CSendToApplication::GetExcelVersion()
{
    return GetApplicationVersionNumber(L"Excel.Sheet");
}

int CSendToApplication::GetPowerPointVersion()
{
    return GetApplicationVersionNumber(L"PowerPoint.Application");
}

int CSendToApplication::GetWordProVersion()
{
    return GetApplicationVersionNumber(L"WordPro.Application");
}

int CSendToApplication::GetWordPerfectVersion()
{
    // A script version above 7 is returned as it is. Anything lower, 7 included, has to be
    // confirmed by an application file below.
    const int script = GetApplicationVersionNumber(L"WordPerfect.PerfectScript");
    if (script > 7)
        return script;
    // Tries the document classes WP9Doc, WP8Doc and WP7Doc, newest first, so with both 8 and 7
    // installed the result is 8. Without a match the result is 0, not -1 as for OpenOffice.
    for (int version : {9, 8, 7}) {
        if (FileExists(GetApplicationPath(PObj::CUnicodeString::Formatted(L"WP%dDoc", version))))
            return version;
    }
    return 0;
}

int CSendToApplication::GetOpenOfficeVersion()
{
    std::vector<PObj::CUnicodeString> keys;
    HKEY root = HKEY_CURRENT_USER;
    int type = PObj::ST_UserAbsolute;
    // The machine's key is tried only when the user's key cannot be read. A user key that is
    // readable but holds no versions ends in -1 without a look at the machine's. The root and the
    // setting type must change together, or the names would come from one place and the values
    // from the other.
    if (!SubKeys(root, openOfficeKey, keys)) {
        root = HKEY_LOCAL_MACHINE;
        type = PObj::ST_MachineAbsolute;
        if (!SubKeys(root, openOfficeKey, keys))
            return -1;
    }
    int best = -1;
    for (const PObj::CUnicodeString& k : keys) {
        const PObj::CUnicodeString path = PObj::CUnicodeString(openOfficeKey) + L"\\" + k;
        std::vector<PObj::CUnicodeString> versions;
        // An unreadable sub-key is reported and passed over; the others still count.
        if (!SubKeys(root, path, versions)) {
            POBJ_INTERNAL_ERROR();
            continue;
        }
        for (const PObj::CUnicodeString& j : versions) {
            // The highest major version wins: "3.4" and "4.1" give 4. An unreadable version yields
            // -1, which never exceeds the starting value.
            const int major = MajorVersion(ReadSetting(path + L"\\" + j, L"ProductVersion", type));
            if (major > best)
                best = major;
        }
    }
    return best;
}

int CSendToApplication::GetApplicationVersion(int destination)
{
    switch (destination) {
    case STD_MSWord:
        return GetWordVersion();
    case STD_MSExcel:
        return GetExcelVersion();
    case STD_PowerPoint:
        return GetPowerPointVersion();
    case STD_OpenOffice:
        return GetOpenOfficeVersion();
    case STD_WordPerfect:
        return GetWordPerfectVersion();
    case STD_WordPro:
        return GetWordProVersion();
    // Only the six applications above have a version lookup; the remaining codes are an error
    // here, even those that are valid destinations.
    default:
        POBJ_INTERNAL_ERROR();
        return 0;
    }
}

Engine::TBatchExportFormat CSendToApplication::GetExportFormat(int destination)
{
    switch (destination) {
    case STD_Clipboard:
    case STD_MSWord:
        // Version 12 is the boundary: 11 gives DOC, 12 gives DOCX. GetExtension draws the same
        // line with "< 12", and the two must change together, because the file is written by this
        // format but opened by its extension.
        return GetWordVersion() > 11 ? Engine::BEF_DOCX : Engine::BEF_DOC;
    case STD_MSExcel:
        return GetExcelVersion() > 11 ? Engine::BEF_XLSX : Engine::BEF_XLS;
    case STD_PowerPoint:
        return Engine::BEF_PPTX;
    case STD_Acrobat:
        return Engine::BEF_PDF;
    case STD_WebBrowser:
        return Engine::BEF_HTML;
    case STD_OpenOffice:
        return Engine::BEF_ODT;
    case STD_WordPerfect:
    case STD_WordPro:
    case STD_ProMT:
        return Engine::BEF_RTF;
    default:
        POBJ_INTERNAL_ERROR();
        return static_cast<Engine::TBatchExportFormat>(0);
    }
}

PObj::CUnicodeString CSendToApplication::GetExtension(int destination)
{
    switch (destination) {
    case STD_MSWord:
        return GetWordVersion() < 12 ? L".doc" : L".docx";
    case STD_MSExcel:
        return GetExcelVersion() < 12 ? L".xls" : L".xlsx";
    case STD_PowerPoint:
        return L".pptx";
    case STD_Acrobat:
        return L".pdf";
    case STD_WebBrowser:
        return L".htm";
    case STD_OpenOffice:
        return L".odt";
    // Serves the three applications for which GetExportFormat answers RTF. Unlike there, an
    // unknown code raises no error.
    default:
        return L".rtf";
    }
}

bool CSendToApplication::IsDestinationAvailable(int destination)
{
    if (destination < STD_MSWord || destination > STD_ProMT) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    // WordPerfect, WordPro and ProMT are driven by automation this desktop does not have.
    if (destination >= STD_WordPerfect)
        return false;
    // From here the extension alone decides. For Word and Excel it depends on the version found,
    // so the question is asked for the very type that would be exported.
    return HasDesktopApplicationFor(GetExtension(destination));
}

uint32_t CSendToApplication::ExportAndSend(IProcessingCallback* callback)
{
    checkExporterAndPages();
    if (!IsDestinationAvailable(destination))
        POBJ_INTERNAL_ERROR();
    const PObj::CUnicodeString target = NewFileInSendToWorkFolder(GetExtension(destination));
    PObj::CPtr<IBatchOptions> options;
    // Only these two destinations get a copy of the batch's options; for the others the exporter
    // receives a null options pointer.
    if (destination == STD_OpenOffice || destination == STD_WordPro) {
        options = copyOptions();
        if (destination == STD_WordPro)
            KeepRtfModeOrPlain(options.Ptr());
    }
    // The exporter's failure code is returned before the hand-over, so a failed export opens
    // nothing. A non-zero result therefore comes from the exporter alone; trouble in the hand-over
    // is raised through the check and error calls.
    const uint32_t result =
        exportTo(GetExportFormat(destination), Engine::FEM_SingleFile, target, callback, options.Ptr(), true);
    if (result != 0)
        return result;
    if (destination >= STD_WordPerfect) {
        // The hand-over runs the application's own automation, which this platform does not have.
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    if (!Send(destination, target))
        POBJ_INTERNAL_ERROR();
    return 0;
}

bool CSendToApplication::Send(int destination, const PObj::CUnicodeString& file)
{
    if (destination == STD_WordPerfect) {
        PObj::CSetup<PObj::CUnicodeString>(L"Software\\Zarvo\\Temp\\Export\\Word Perfect", L"ExportFileName",
                                           PObj::CUnicodeString(), PObj::ST_UserAbsolute)
            .Set(file);
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (destination == STD_WordPro || destination == STD_ProMT) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (OpenWithDesktopApplication(file))
        return true;
    // Reached only when the desktop did not open the file; the destination now just selects the
    // message. The cases have neither break nor return, so they rely on GenerateCheck leaving the
    // function, and a new case must do the same.
    switch (destination) {
    case STD_Acrobat:
        PObj::GenerateCheck(SendOutMessages::ERR_ST_SENDING_TO_ACROBAT);
    case STD_WebBrowser:
        PObj::GenerateCheck(SendOutMessages::ERR_ST_SENDING_TO_BROWSER);
    case STD_OpenOffice:
        PObj::GenerateCheck(SendOutMessages::ERR_ST_EXECUTE_OPEN_OFFICE);
    default:
        PObj::GenerateCheck(SendOutMessages::ERR_ST_SEND_TARGET_NOT_AVAILABLE);
    }
}

PObj::CUnicodeString CSendToApplication::GetStartingApplicationMessage(int destination)
{
    // The destination code is the index, so the order must follow the codes: 2 picks the Excel
    // message. Entry 0 is the clipboard, which is why 0 passes the range test here but not in the
    // constructor.
    static const wchar_t* const ids[] = {L"MSG_ST_SEND_TO_CLIPBOARD",    L"MSG_ST_SEND_TO_WORD",
                                         L"MSG_ST_SEND_TO_EXCEL",        L"MSG_ST_SEND_TO_POWER_POINT",
                                         L"MSG_ST_SEND_TO_ACROBAT",      L"MSG_ST_SEND_TO_BROWSER",
                                         L"MSG_ST_SEND_TO_OPEN_OFFICE",  L"MSG_ST_SEND_TO_WORD_PERFECT",
                                         L"MSG_ST_SEND_TO_WORD_PRO",     L"MSG_ST_SEND_TO_PROMT"};
    if (destination < 0 || destination > STD_ProMT) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    return SendOutMessages::Text(ids[destination]);
}

}  // namespace SendTo
