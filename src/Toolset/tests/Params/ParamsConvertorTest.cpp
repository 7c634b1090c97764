// Parameter conversion by rule files: match tests, conditions, params, cases and breaks, and the
// internal errors of broken rule files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "PObjTesting.h"
#include "Toolset/Params/ParamsConvertor.h"
#include "Toolset/Xml/XmlTools.h"

namespace {

using Params = std::map<std::string, std::string>;

const char* const ConvertorSource = "Src/ParamsConvertor";

std::string Narrow(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::Utf8ToWide(text.data(), static_cast<int>(text.size()));
}

// Keeps the converted input alive for a Build call.
struct Input {
    explicit Input(const Params& params)
    {
        for (const auto& [name, value] : params)
            map.Set(Wide(name), Wide(value));
    }
    CConversionParams map;
};

Params FromConversionParams(const CConversionParams& params)
{
    Params result;
    for (int pos = params.GetFirstPosition(); pos != -1; pos = params.GetNextPosition(pos)) {
        const bool added = result.emplace(Narrow(params.GetKey(pos)), Narrow(params.GetValue(pos))).second;
        EXPECT_TRUE(added) << "two values for " << Narrow(params.GetKey(pos));
    }
    return result;
}

// Internal errors answer instead of throwing while it lives.
class ReportAndReturn {
public:
    ReportAndReturn() : previous(PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn)) {}
    ~ReportAndReturn() { PObj::SetInternalErrorPolicy(previous); }

private:
    PObj::TInternalErrorPolicy previous;
};

// Rule files in a fresh temporary folder, converted by one convertor.
class ParamsConvertorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/params-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Writes the rule file and loads it; the root element of the document.
    XML::CXmlElement LoadRules(const std::string& rules)
    {
        const std::filesystem::path path = folder / "rules.xml";
        std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << rules << "\n";
        XML::CXmlDocument document;
        document.LoadFromFile(Wide(path.string()));
        return document.GetRootElement();
    }

    // Converts the input by the rule file; the result in 'result'. Rule files that are not broken
    // raise no internal error.
    bool Convert(const std::string& rules, const Params& input, Params& result)
    {
        const XML::CXmlElement root = LoadRules(rules);
        PObjTesting::InternalErrorRecorder recorder;
        const bool built = convertor.Build(root.GetInterfacePtr(), Input(input).map);
        EXPECT_EQ(recorder.Count(), 0u) << rules;
        result = FromConversionParams(convertor.GetParams());
        return built;
    }

    // The line of the convertor's first internal error while converting, 0 when there was none.
    int ErrorLine(const std::string& rules, const Params& input)
    {
        const XML::CXmlElement root = LoadRules(rules);
        PObjTesting::InternalErrorRecorder recorder;
        try {
            convertor.Build(root.GetInterfacePtr(), Input(input).map);
        } catch (PObj::CInternalError* e) {
            e->Delete();
        }
        for (const auto& entry : recorder.Entries())
            if (entry.sourcePath == ConvertorSource)
                return entry.line;
        return 0;
    }

    std::filesystem::path folder;
    CParamsConvertor convertor;
};

TEST_F(ParamsConvertorTest, RulesWithoutEffectKeepTheInput)
{
    const Params input{{"A", "1"}, {"b", "x"}};
    // Attributes and children that are not part of a rule element's vocabulary have no meaning.
    for (const std::string rules : {"<rules/>",
                                    "<rules kind='x'><comment/><match name='A' match='z'/><not/><in name='A'/></rules>",
                                    "<rules name='A' match='1'><case name='b' match='y'><param name='A' value='2'/></case></rules>"}) {
        Params result;
        EXPECT_TRUE(Convert(rules, input, result)) << rules;
        EXPECT_EQ(result, input) << rules;
    }
}

TEST_F(ParamsConvertorTest, ParamValuesReplaceReferencesThenEscapes)
{
    struct Case {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"%A%-%B%", "1-2"},
        {"%A%-%C%", "1-%C%"},    // no such parameter: stays as written
        {"%a%%A%", "low1"},      // names are compared exactly
        {"%A%%A%%", "11%"},
        {"~0041", "A"},
        {"~00c4~00C4", "\xC3\x84\xC3\x84"},
        {"~00G1", "~00G1"},      // not four hexadecimal digits: stays
        {"x~004", "x~004"},
        {"~0025A~0025", "%A%"},  // decoded after the references were replaced
        {"", ""},
    };
    for (const Case& c : cases) {
        Params result;
        EXPECT_TRUE(Convert(std::string("<rules><param name='Out' value='") + c.value + "'/></rules>",
                            {{"A", "1"}, {"B", "2"}, {"a", "low"}}, result));
        EXPECT_EQ(result["Out"], c.expected) << c.value;
        EXPECT_EQ(result.size(), 4u) << c.value;
    }
}

TEST_F(ParamsConvertorTest, ParamsApplyInDocumentOrderAndReplaceValues)
{
    Params result;
    EXPECT_TRUE(Convert("<rules>"
                        "  <param name='A' value='%A%%A%'/>"
                        "  <param name='Out' value='[%A%]'/>"
                        "  <case name='A' match='11'><param name='Seen' value='%Out%'/></case>"
                        "  <param name='Late' value='set before the cases'/>"
                        "</rules>",
                        {{"A", "1"}}, result));
    EXPECT_EQ(result, (Params{{"A", "11"}, {"Out", "[11]"}, {"Seen", "[11]"}, {"Late", "set before the cases"}}));
}

TEST_F(ParamsConvertorTest, MatchTests)
{
    struct Case {
        const char* attributes;
        std::optional<std::string> value;  // of the parameter P; none: P is missing
        bool holds;
    };
    const Case cases[] = {
        {"", std::nullopt, true},
        {"name='P'", "", true},
        {"name='P'", std::nullopt, false},
        {"name='p'", "x", false},  // names are compared exactly
        {"name='P' match=''", "", true},
        {"name='P' match=''", "x", false},
        {"name='P' notmatch=''", "", false},
        {"name='P' notmatch=''", "x", true},
        {"name='P' notmatch=''", std::nullopt, false},
        {"name='P' match='*.pdf'", "Scan.PDF", true},
        {"name='P' match='*.pdf'", "scan.pdf.txt", false},
        {"name='P' match='pdf'", "mypdfs", true},  // a mask without wildcards: contains
        {"name='P' match='a?c'", "abc", true},
        {"name='P' match='a?c'", "abbc", false},
        {"name='P' notmatch='*.tmp'", "x.tmp", false},
        {"name='P' notmatch='*.tmp'", "x.doc", true},
        {"name='P' notmatch='*.tmp'", std::nullopt, false},
        {"name='P' match='a*' notmatch='*z'", "abz", false},
        {"name='P' match='a*' notmatch='*z'", "abc", true},
        {"name='P' match='a*' notmatch='*z'", "xbc", false},
    };
    for (const Case& c : cases) {
        Params input;
        if (c.value)
            input["P"] = *c.value;
        const std::string label = std::string(c.attributes) + " / " + c.value.value_or("(missing)");

        // A case that does not apply is skipped.
        Params result;
        EXPECT_TRUE(Convert(std::string("<rules><case ") + c.attributes + "><param name='Hit' value='1'/></case></rules>",
                            input, result));
        EXPECT_EQ(result.count("Hit"), c.holds ? 1u : 0u) << label;
        // As a condition's child.
        EXPECT_TRUE(Convert(std::string("<rules><case><condition><match ") + c.attributes +
                                "/></condition><param name='Hit' value='1'/></case></rules>",
                            input, result));
        EXPECT_EQ(result.count("Hit"), c.holds ? 1u : 0u) << label;
        // A root that does not apply makes the conversion fail.
        EXPECT_EQ(Convert(std::string("<rules ") + c.attributes + "><param name='Hit' value='1'/></rules>", input, result),
                  c.holds)
            << label;
        EXPECT_EQ(result.count("Hit"), c.holds ? 1u : 0u) << label;
    }
}

TEST_F(ParamsConvertorTest, Conditions)
{
    const char* const list = "<in name='V'>\n   pdf  \n\n\tPDF2\n</in>";
    struct Case {
        std::string conditions;  // the conditions of a case
        std::string value;       // of the parameter V
        bool holds;
    };
    const Case cases[] = {
        {"<condition or='true'/>", "x", false},
        {"<condition or='false'/>", "x", true},
        {"<condition/>", "x", true},
        {"<condition><not><match name='V' match='x'/></not></condition>", "x", false},
        {"<condition><not><match name='V' match='y'/></not></condition>", "x", true},
        {"<condition><not or='true'/></condition>", "x", true},
        {"<condition><match name='V' match='x'/><match name='Dpi' match='300'/></condition>", "x", true},
        {"<condition><match name='V' match='x'/><match name='Dpi' match='200'/></condition>", "x", false},
        {"<condition or='1'><match name='V' match='y'/><match name='Dpi' match='300'/></condition>", "x", true},
        {"<condition or=' TRUE '><match name='V' match='y'/><match name='Missing'/></condition>", "x", false},
        {"<condition or='true'><condition><match name='V'/><in name='Dpi'>300</in></condition><match name='M'/></condition>",
         "x", true},
        {"<condition><match name='V'/></condition><condition><match name='Missing'/></condition>", "x", false},
        {"<condition><match name='V'/></condition><condition or='0'><not><in name='V'>y</in></not></condition>", "x",
         true},
        {std::string("<condition>") + list + "</condition>", "Pdf", true},
        {std::string("<condition>") + list + "</condition>", "pdf2", true},
        {std::string("<condition>") + list + "</condition>", "", false},
        {std::string("<condition>") + list + "</condition>", "pdf 2", false},
        {"<condition><in name='Missing'>x</in></condition>", "x", false},
        // The texts of the list are joined with line feeds.
        {"<condition><in name='V'>pdf<!-- or -->tif</in></condition>", "tif", true},
        {"<condition><in name='V'>pdf<!-- or -->tif</in></condition>", "pdftif", false},
    };
    for (const Case& c : cases) {
        Params result;
        EXPECT_TRUE(Convert("<rules><case>" + c.conditions + "<param name='Hit' value='1'/></case></rules>",
                            {{"V", c.value}, {"Dpi", "300"}}, result));
        EXPECT_EQ(result.count("Hit"), c.holds ? 1u : 0u) << c.conditions << " / " << c.value;
    }
}

TEST_F(ParamsConvertorTest, CasesAndBreaks)
{
    struct Case {
        const char* rules;
        bool built;
        Params result;
    };
    const Case cases[] = {
        {"<rules><case><param name='C1' value='1'/><break/></case><case><param name='C2' value='1'/></case></rules>",
         false,
         {{"C1", "1"}}},
        // Later cases see what earlier ones set.
        {"<rules><case><param name='M' value='x'/></case><case name='M' match='x'><param name='C2' value='%M%'/></case></rules>",
         true,
         {{"M", "x"}, {"C2", "x"}}},
        // A break stops every level up to the root.
        {"<rules><case><param name='Outer' value='1'/>"
         "  <case><param name='Inner' value='1'/><break/></case><case><param name='Skipped1' value='1'/></case>"
         "</case><case><param name='Skipped2' value='1'/></case></rules>",
         false,
         {{"Outer", "1"}, {"Inner", "1"}}},
        // A break in a case that does not apply does nothing.
        {"<rules><case name='Missing'><break/></case><case><param name='After' value='1'/></case></rules>",
         true,
         {{"After", "1"}}},
        // The break's element is processed in full, whatever the break's place among its children.
        {"<rules><case><break/><param name='P' value='1'/><case><param name='Q' value='1'/></case></case>"
         "<case><param name='R' value='1'/></case></rules>",
         false,
         {{"P", "1"}, {"Q", "1"}}},
        {"<rules><break/><param name='P' value='1'/><case><param name='Q' value='1'/></case></rules>",
         false,
         {{"P", "1"}, {"Q", "1"}}},
        // A root whose condition fails applies nothing.
        {"<rules><condition><match name='Missing'/></condition><param name='P' value='1'/></rules>", false, {}},
    };
    for (const Case& c : cases) {
        Params result;
        EXPECT_EQ(Convert(c.rules, {}, result), c.built) << c.rules;
        EXPECT_EQ(result, c.result) << c.rules;
    }
}

TEST_F(ParamsConvertorTest, EachConversionStartsFromItsInput)
{
    Params result;
    EXPECT_TRUE(Convert("<rules><param name='Out' value='%In%'/></rules>", {{"In", "1"}}, result));
    EXPECT_EQ(result, (Params{{"In", "1"}, {"Out", "1"}}));
    EXPECT_TRUE(Convert("<rules/>", {{"Other", "2"}}, result));
    EXPECT_EQ(result, (Params{{"Other", "2"}}));
}

TEST_F(ParamsConvertorTest, BrokenRuleFilesRaiseInternalErrors)
{
    struct Case {
        const char* rules;
        int line;
    };
    const Case cases[] = {
        {"<rules><param value='1'/></rules>", 56},
        {"<rules><case><param name='A'/></case></rules>", 57},
        {"<rules><condition or='maybe'/></rules>", 125},
        {"<rules><condition><not or=''/></condition></rules>", 125},
        {"<rules><condition><param name='A' value='1'/></condition></rules>", 152},
        {"<rules match='*'/>", 172},
        {"<rules><case notmatch='x'/></rules>", 172},
        {"<rules><condition><match match='x'/></condition></rules>", 172},
        {"<rules><condition><in>x</in></condition></rules>", 217},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorLine(c.rules, {{"A", "x"}}), c.line) << c.rules;

    const CConversionParams none;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { convertor.Build(nullptr, none); }));
}

// Where internal errors answer, the broken rule counts as the rules say and the conversion goes on.
TEST_F(ParamsConvertorTest, BrokenRulesWhenInternalErrorsReturn)
{
    ReportAndReturn policy;
    struct Case {
        const char* rules;
        int line;
        bool built;
        Params result;
    };
    const Case cases[] = {
        {"<rules><param value='1'/><param name='B' value='2'/></rules>", 56, true, {{"A", "x"}, {"B", "2"}}},
        {"<rules><param name='B'/><param name='C' value='3'/></rules>", 57, true, {{"A", "x"}, {"C", "3"}}},
        // A mode that is no boolean stays "and".
        {"<rules><condition or='maybe'><match name='A'/><match name='Missing'/></condition></rules>", 125, false,
         {{"A", "x"}}},
        {"<rules><condition or='maybe'/></rules>", 125, true, {{"A", "x"}}},
        // A child of another name counts as false.
        {"<rules><condition><not><other/></not></condition></rules>", 152, true, {{"A", "x"}}},
        {"<rules><condition or='true'><other/></condition></rules>", 152, false, {{"A", "x"}}},
        // A match test without a name holds; a list without a name does not.
        {"<rules match='y'><param name='B' value='2'/></rules>", 172, true, {{"A", "x"}, {"B", "2"}}},
        {"<rules><condition><in>x</in></condition></rules>", 217, false, {{"A", "x"}}},
    };
    for (const Case& c : cases) {
        const XML::CXmlElement root = LoadRules(c.rules);
        PObjTesting::InternalErrorRecorder recorder;
        EXPECT_EQ(convertor.Build(root.GetInterfacePtr(), Input(Params{{"A", "x"}}).map), c.built) << c.rules;
        EXPECT_EQ(FromConversionParams(convertor.GetParams()), c.result) << c.rules;
        ASSERT_EQ(recorder.Count(), 1u) << c.rules;
        EXPECT_EQ(recorder.Entries()[0].sourcePath, ConvertorSource);
        EXPECT_EQ(recorder.Entries()[0].line, c.line) << c.rules;
    }
}

}  // namespace
