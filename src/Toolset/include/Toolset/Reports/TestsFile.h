// The tests file: which self-check tests a run executes, with the modules, message resources and
// delay-load profiles each needs, its options and its own parameters.
//
//   "tests"   a group; its attributes ("dll", "res", "dlp", "ReportUpdatePeriod", "timeout",
//             "optional", "resetCache") are inherited by every test inside
//   "test"    one test: "class" (required), "tag", the group attributes; every other attribute and
//             every child element form the test's parameters
//   "include" another tests file read in its place: "path" (required)
//   other     a container whose child elements are read in order
//
// Inner values add to the inherited ones: lists are appended, flags OR-ed, and the larger number
// kept, so a group's flag cannot be cleared and the report period is never below 60 seconds.
#pragma once

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "Toolset/Xml/XmlTools.h"

namespace DebugTools {

class CTestsFile {
public:
    // What a test inherits from the elements around it.
    class CExternals {
    public:
        CExternals() = default;
        CExternals(const CExternals& other) { *this = other; }
        CExternals& operator=(const CExternals& other);

        // Lists appended, flags OR-ed, the larger number kept.
        void Merge(const CExternals& other);

        PObj::CArray<PObj::CUnicodeString> modules;    // "dll"
        PObj::CArray<PObj::CUnicodeString> resources;  // "res"
        PObj::CArray<PObj::CUnicodeString> profiles;   // "dlp"
        int reportUpdatePeriod = 60;                   // "ReportUpdatePeriod", seconds
        int timeout = 0;                               // "timeout"
        bool optional = false;                         // "optional"
        bool resetCache = false;                       // "resetCache"
    };

    // One test.
    class CItem : public CExternals {
    public:
        CItem() = default;
        CItem(const CItem& other) = default;
        CItem& operator=(const CItem& other) = default;

        PObj::CUnicodeString tag;         // the display name
        PObj::CUnicodeString className;   // the registered class of the test
        PObj::CUnicodeString parameters;  // XML text of the "test" element; empty without parameters
    };

    // Reads the file and every file it includes; the items are added in file order. A missing
    // file raises the file exception, broken XML the parse exception.
    void Load(const PObj::CUnicodeString& path);
    // Reads a "tests" element: its attributes over the given externals, then its children.
    void Load(const XML::CXmlElement& element, const CExternals& externals);
    // Only one item: the class with that one module.
    void Create(const PObj::CUnicodeString& className, const PObj::CUnicodeString& moduleName);

    int Count() const { return items.Size(); }
    const CItem& Item(int index) const { return items[index]; }

private:
    void loadFile(const PObj::CUnicodeString& path, const CExternals& externals);
    void readNode(const XML::CXmlElement& element, const CExternals& externals);
    void readChildren(const XML::CXmlElement& element, const CExternals& externals);
    void readInclude(const XML::CXmlElement& element, const CExternals& externals);
    void readTest(const XML::CXmlElement& element, const CExternals& externals);

    PObj::CUnicodeString baseFolder;  // the folder of the file being loaded
    PObj::CArray<CItem> items;
};

// The archive form of an item: class, tag, parameters, period, timeout, optional and reset-cache
// bytes, then the module, profile and resource lists. A flag byte above 1 is ERR_BAD_ARCHIVE.
void serializeTest(PObj::CArchive& archive, CTestsFile::CItem& item);
PObj::CArchive& operator<<(PObj::CArchive& archive, const CTestsFile::CItem& item);
PObj::CArchive& operator>>(PObj::CArchive& archive, CTestsFile::CItem& item);

}  // namespace DebugTools
