// PelmMain of the test programs: hands the arguments to GoogleTest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PObj/ModuleStartup.h"
#include "PObj/Strings.h"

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
    return RUN_ALL_TESTS();
}
