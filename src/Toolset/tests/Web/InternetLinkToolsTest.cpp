// Percent-encoding, query parameters and the standard links.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "PObj/Messages.h"
#include "PObjTesting.h"
#include "Toolset/Locale/LocaleInfoExt.h"
#include "Toolset/Web/InternetLinkTools.h"

namespace {

using namespace InternetLinkTools;

struct TextCase {
    std::wstring in;
    std::wstring out;
};

TEST(InternetLinkToolsTest, EncodeString)
{
    const TextCase cases[] = {
        {L"", L""},
        {L"Pelmark.12.0", L"Pelmark.12.0"},
        {L"a b", L"a%20b"},
        {L"x-y_z", L"x%2Dy%5Fz"},
        {L"\u00E9", L"%C3%A9"},
        {L"a&b=c?d/e", L"a%26b%3Dc%3Fd%2Fe"},
        {L"%", L"%25"},
        {std::wstring{L'\xD83D', L'\xDE00'}, L"%F0%9F%98%80"},  // one character outside the basic plane
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.out, EncodeString(c.in.c_str()).Ptr()) << c.out;
}

struct JoinCase {
    std::wstring first;
    std::wstring second;
    std::wstring joined;
};

TEST(InternetLinkToolsTest, MergeParams)
{
    const JoinCase cases[] = {
        {L"a=1", L"b=2", L"a=1&b=2"},       {L"a=1&&", L"&&b=2", L"a=1&b=2"}, {L"", L"&b=2", L"b=2"},
        {L"a=1&", L"", L"a=1"},             {L"", L"", L""},                  {L"&&", L"&", L""},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(c.joined, MergeParams(c.first.c_str(), c.second.c_str()).Ptr()) << c.joined;
    EXPECT_STREQ(L"a=1&n=v w", MergeParams(L"a=1", L"n", L"v w").Ptr());
    EXPECT_STREQ(L"n=v&x", CreateParam(L"n", L"v&x").Ptr());
}

TEST(InternetLinkToolsTest, AddParamAndReplaceUrl)
{
    const JoinCase add[] = {
        {L"", L"a=1", L"a=1"},
        {L"http://h/p", L"", L"http://h/p"},
        {L"http://h/p", L"&&a=1", L"http://h/p?a=1"},
        {L"http://h/p?", L"&a=1", L"http://h/p?a=1"},
        {L"http://h/p?x=0", L"&a=1", L"http://h/p?x=0&a=1"},
        {L"http://h/p?x=0&", L"a=1", L"http://h/p?x=0&a=1"},
    };
    for (const JoinCase& c : add)
        EXPECT_EQ(c.joined, AddParam(c.first.c_str(), c.second.c_str()).Ptr()) << c.joined;
    EXPECT_STREQ(L"http://h?n=v", AddParam(L"http://h", L"n", L"v").Ptr());

    const JoinCase replace[] = {
        {L"http://old/p", L"http://new/q", L"http://new/q"},
        {L"http://old/p?a=1&b=2", L"http://new/q", L"http://new/q?a=1&b=2"},
        {L"http://old/p?a=1?b", L"http://new/q?x=0", L"http://new/q?x=0&a=1?b"},
    };
    for (const JoinCase& c : replace)
        EXPECT_EQ(c.joined, ReplaceURL(c.first.c_str(), c.second.c_str()).Ptr()) << c.joined;
}

TEST(InternetLinkToolsTest, HostsOfTheServices)
{
    EXPECT_STREQ(L"12.0.100.501", getProductVersion().Ptr());
    EXPECT_EQ(std::wstring(getHostUrl(ZS_General, false).Ptr()), getHostUrl(ZS_General, true).Ptr());
    EXPECT_EQ(std::wstring(getHostUrl(ZS_General, false).Ptr()), getHostUrl(ZS_GeneralLink, false).Ptr());
    for (bool test : {false, true}) {
        const std::wstring banner = getHostUrl(ZS_Banner, test).Ptr();
        const std::wstring statistics = getHostUrl(ZS_Statistics, test).Ptr();
        EXPECT_EQ(L"/vq9", banner.substr(banner.size() - 4));
        EXPECT_EQ(L"/vq10statistics", statistics.substr(statistics.size() - 15));
    }
    EXPECT_NE(std::wstring(getHostUrl(ZS_Banner, false).Ptr()), getHostUrl(ZS_Banner, true).Ptr());

    PObj::TInternalErrorPolicy previous = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
    PObjTesting::InternalErrorRecorder recorder;
    EXPECT_STREQ(L"", getHostUrl(4, false).Ptr());
    PObj::SetInternalErrorPolicy(previous);
    EXPECT_EQ(1u, recorder.Count());
}

// The query of a link as name/value pairs, in order.
std::vector<std::pair<std::wstring, std::wstring>> Query(const std::wstring& url)
{
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    size_t start = url.find(L'?') + 1;
    while (start > 0 && start <= url.size()) {
        size_t end = url.find(L'&', start);
        if (end == std::wstring::npos)
            end = url.size();
        const std::wstring pair = url.substr(start, end - start);
        const size_t equals = pair.find(L'=');
        pairs.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        start = end + 1;
    }
    return pairs;
}

TEST(InternetLinkToolsTest, StandardLinkParametersInOrder)
{
    ASSERT_TRUE(PObj::SetCurrentLanguageCode(2));
    const std::wstring cpus = std::to_wstring(sysconf(_SC_NPROCESSORS_ONLN));
    const std::wstring platform = InternetLinkTools::EncodeString(LocaleInfoExt::GetPlatform()).Ptr();
    const std::wstring url = GetStandartZarvoUrl(ZS_Banner, L"", L"Pelmark Pro", false).Ptr();
    const std::wstring withTarget = GetStandartZarvoUrl(ZS_Banner, L"help-page", L"Pelmark Pro", false).Ptr();
    PObj::SetCurrentLanguageCode(0);

    EXPECT_EQ(0u, url.find(std::wstring(getHostUrl(ZS_Banner, false).Ptr()) + L"?Product="));
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"Product", L"Pelmark%20Pro"}, {L"Version", L"12.0.100.501"}, {L"Language", L"1031"},
        {L"Region", L"XXX"},            {L"Platform", platform},      {L"nCPU", cpus},
    };
    EXPECT_EQ(expected, Query(url));
    auto withTargetExpected = expected;
    withTargetExpected.emplace_back(L"Target", L"help%2Dpage");
    EXPECT_EQ(withTargetExpected, Query(withTarget));
}

TEST(InternetLinkToolsTest, StandardLinkNeedsAProduct)
{
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { GetStandartZarvoUrl(ZS_General, L"", L"", false); }));
}

}  // namespace
