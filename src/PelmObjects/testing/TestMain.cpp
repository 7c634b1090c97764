// PelmMain of the test programs: hands the arguments to GoogleTest.
//
// PELM_TEST_SHARD=I/N (I from 1 to N) runs only every N-th case of the program, from the I-th on,
// so that ctest can run one long program as N tests side by side. The variable is taken out of the
// environment before any case runs: a case that starts this program again (with a filter of its own)
// gets the whole program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PObj/ModuleStartup.h"
#include "PObj/Strings.h"

namespace {

// The filter of the cases of shard `index` (from 0) of `count`, in the order the program lists them.
std::string ShardFilter(int index, int count)
{
    std::string filter;
    int position = 0;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); s++) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); t++) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            const std::string name = std::string(info.test_suite_name()) + "." + info.name();
            if (name.find("DISABLED_") != std::string::npos)
                continue;
            if (position++ % count == index)
                filter += (filter.empty() ? "" : ":") + name;
        }
    }
    // A shard without a case runs none (a name no case has).
    return filter.empty() ? std::string("-*") : filter;
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; i++) {
        PObj::CString utf8 = PObj::WideToUtf8(argv[i], static_cast<int>(wcslen(argv[i])));
        arguments.emplace_back(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
    }
    std::vector<char*> pointers;
    for (std::string& a : arguments)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    int count = argc;
    testing::InitGoogleTest(&count, pointers.data());
    if (const char* shard = std::getenv("PELM_TEST_SHARD")) {
        int index = 0, shards = 0;
        char rest = 0;
        const bool valid = std::sscanf(shard, "%d/%d%c", &index, &shards, &rest) == 2 && shards > 0 && index >= 1 &&
                           index <= shards;
        unsetenv("PELM_TEST_SHARD");
        if (!valid) {
            std::fprintf(stderr, "PELM_TEST_SHARD must be I/N with 1 <= I <= N\n");
            return 2;
        }
        GTEST_FLAG_SET(filter, ShardFilter(index - 1, shards));
    }
    return RUN_ALL_TESTS();
}
