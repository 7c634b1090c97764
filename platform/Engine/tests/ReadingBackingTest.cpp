// The recognition backing module as the engine loads it: the languages it calls installed are
// those Tesseract itself offers.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <tesseract/baseapi.h>

#include "../tesseract/TesseractBacking.h"

namespace {

std::string ProgramFolder()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    const std::string self(buffer, static_cast<size_t>(length > 0 ? length : 0));
    return self.substr(0, self.rfind('/') + 1);
}

TEST(ReadingBacking, InstalledLanguagesAreThoseTesseractLists)
{
    void* module = ::dlopen((ProgramFolder() + "libEngineTesseract.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, module) << ::dlerror();
    using TEntry = const EngineTesseract::CBacking* (*)();
    auto entry = reinterpret_cast<TEntry>(::dlsym(module, "PelmTesseractBacking"));
    ASSERT_NE(nullptr, entry);
    std::vector<std::string> listed;
    entry()->InstalledLanguages(listed);

    tesseract::TessBaseAPI api;
    ASSERT_EQ(0, api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY));
    std::vector<std::string> expected;
    api.GetAvailableLanguagesAsVector(&expected);
    api.End();
    EXPECT_FALSE(listed.empty());
    EXPECT_EQ(expected, listed);
}

}  // namespace
