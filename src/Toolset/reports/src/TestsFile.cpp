#include "Toolset/Reports/TestsFile.h"

#include <cstdlib>
#include <filesystem>

#include "PObj/Environment.h"
#include "PObj/FileSystem.h"
#include "Toolset/Text/TextTools.h"
#include "Toolset/Xml/XMLDataExchange.h"

using PObj::CUnicodeString;

namespace DebugTools {

namespace {

const char TestsFileSource[] = "Src/TestsFile";

std::string Narrow(const CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

CUnicodeString Widen(const std::string& text)
{
    return PObj::Utf8ToWide(text.data(), static_cast<int>(text.size()));
}

// "%NAME%" replaced by the variable's value; names that are not set, and a lone "%", stay as
// they are.
CUnicodeString ExpandEnvironmentVariables(const CUnicodeString& text)
{
    return PObj::ExpandEnvironmentStringsW(text);
}

void CopyStrings(const PObj::CArray<CUnicodeString>& source, PObj::CArray<CUnicodeString>& target)
{
    source.CopyTo(target);
}

void AppendStrings(const PObj::CArray<CUnicodeString>& source, PObj::CArray<CUnicodeString>& target)
{
    for (int i = 0; i < source.Size(); i++)
        target.Add(source[i]);
}

// Reads the group attributes of the element into a fresh set and merges that into the target.
void ReadExternals(const XML::CXmlElement& element, CTestsFile::CExternals& target)
{
    CXMLDataExchange ddx(element.GetInterfacePtr(), IXMLDDXObject::modeRead);
    CTestsFile::CExternals read;
    XMLDDX_Attribute(ddx, L"dll", read.modules);
    XMLDDX_Attribute(ddx, L"res", read.resources);
    XMLDDX_Attribute(ddx, L"dlp", read.profiles);
    XMLDDX_Attribute(ddx, L"optional", read.optional);
    XMLDDX_Attribute(ddx, L"resetCache", read.resetCache);
    XMLDDX_Attribute(ddx, L"timeout", read.timeout);
    XMLDDX_Attribute(ddx, L"ReportUpdatePeriod", read.reportUpdatePeriod);
    target.Merge(read);
}

void StoreStrings(PObj::CArchive& archive, const PObj::CArray<CUnicodeString>& strings)
{
    archive << strings.Size();
    for (int i = 0; i < strings.Size(); i++)
        archive << strings[i];
}

}  // namespace

// --- externals ----------------------------------------------------------------------------------

CTestsFile::CExternals& CTestsFile::CExternals::operator=(const CExternals& other)
{
    if (this == &other)
        return *this;
    CopyStrings(other.modules, modules);
    CopyStrings(other.resources, resources);
    CopyStrings(other.profiles, profiles);
    reportUpdatePeriod = other.reportUpdatePeriod;
    timeout = other.timeout;
    optional = other.optional;
    resetCache = other.resetCache;
    return *this;
}

void CTestsFile::CExternals::Merge(const CExternals& other)
{
    AppendStrings(other.modules, modules);
    AppendStrings(other.resources, resources);
    AppendStrings(other.profiles, profiles);
    if (other.reportUpdatePeriod > reportUpdatePeriod)
        reportUpdatePeriod = other.reportUpdatePeriod;
    if (other.timeout > timeout)
        timeout = other.timeout;
    optional = optional || other.optional;
    resetCache = resetCache || other.resetCache;
}

// --- loading ------------------------------------------------------------------------------------

void CTestsFile::Load(const CUnicodeString& path)
{
    loadFile(path, CExternals());
}

void CTestsFile::Load(const XML::CXmlElement& element, const CExternals& externals)
{
    CExternals inner(externals);
    ReadExternals(element, inner);
    readChildren(element, inner);
}

void CTestsFile::Create(const CUnicodeString& className, const CUnicodeString& moduleName)
{
    items.DeleteAll();
    CItem item;
    item.className = className;
    item.modules.Add(moduleName);
    items.Add(item);
}

void CTestsFile::loadFile(const CUnicodeString& path, const CExternals& externals)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(Narrow(path), error);
    const CUnicodeString fullPath = error ? path : Widen(full.lexically_normal().string());
    PObj::CStackLock<CUnicodeString> folder(baseFolder, PObj::FileSystem::GetPath(fullPath));

    XML::CXmlDocument document;
    document.LoadFromString(TextTools::ReadTextFile(fullPath, 65001));
    readNode(document.GetRootElement(), externals);
}

void CTestsFile::readNode(const XML::CXmlElement& element, const CExternals& externals)
{
    const CUnicodeString name = element.GetName();
    if (name == L"tests")
        Load(element, externals);
    else if (name == L"include")
        readInclude(element, externals);
    else if (name == L"test")
        readTest(element, externals);
    else
        readChildren(element, externals);
}

void CTestsFile::readChildren(const XML::CXmlElement& element, const CExternals& externals)
{
    PObj::CArray<XML::CXmlElement> children;
    element.GetAllChildren(children);
    for (int i = 0; i < children.Size(); i++)
        readNode(children[i], externals);
}

void CTestsFile::readInclude(const XML::CXmlElement& element, const CExternals& externals)
{
    CXMLDataExchange ddx(element.GetInterfacePtr(), IXMLDDXObject::modeRead);
    CUnicodeString path;
    if (!ddx.DDX_Attribute(L"path", path)) {
        PObj::GenerateInternalError(0, TestsFileSource, 144, 0);
        return;
    }
    path = ExpandEnvironmentVariables(path);
    std::error_code error;
    const std::filesystem::path given(Narrow(path));
    if (given.is_relative() && !std::filesystem::exists(given, error) && !baseFolder.IsEmpty())
        path = PObj::FileSystem::MergePath(baseFolder, path);
    loadFile(path, externals);
}

void CTestsFile::readTest(const XML::CXmlElement& element, const CExternals& externals)
{
    CXMLDataExchange ddx(element.GetInterfacePtr(), IXMLDDXObject::modeRead);
    CItem item;
    if (!ddx.DDX_Attribute(L"class", item.className)) {
        PObj::GenerateInternalError(0, TestsFileSource, 164, 0);
        return;
    }
    ddx.DDX_Attribute(L"tag", item.tag);
    static_cast<CExternals&>(item) = externals;
    ReadExternals(element, item);
    if (element.GetAttributesCount() > 0 || element.GetChildrenCount() > 0)
        item.parameters = element.Getxml();
    items.Add(item);
}

// --- archive form -------------------------------------------------------------------------------

void serializeTest(PObj::CArchive& archive, CTestsFile::CItem& item)
{
    if (archive.IsStoring()) {
        archive << item.className << item.tag << item.parameters << item.reportUpdatePeriod << item.timeout
                << item.optional << item.resetCache;
        StoreStrings(archive, item.modules);
        StoreStrings(archive, item.profiles);
        StoreStrings(archive, item.resources);
        return;
    }
    archive >> item.className >> item.tag >> item.parameters >> item.reportUpdatePeriod >> item.timeout >>
        item.optional >> item.resetCache;
    item.modules.Serialize(archive);
    item.profiles.Serialize(archive);
    item.resources.Serialize(archive);
}

PObj::CArchive& operator<<(PObj::CArchive& archive, const CTestsFile::CItem& item)
{
    // Storing only reads the item.
    serializeTest(archive, const_cast<CTestsFile::CItem&>(item));
    return archive;
}

PObj::CArchive& operator>>(PObj::CArchive& archive, CTestsFile::CItem& item)
{
    serializeTest(archive, item);
    return archive;
}

}  // namespace DebugTools
