// The main window's layout read back from the user defaults: a damaged value is ignored as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainWindow.h"

namespace {

TEST(PelmarkWindowLayout, ReadsNumbersAndRefusesDamagedValues)
{
    struct {
        const char* text;
        bool ok;
        std::vector<double> numbers;
    } cases[] = {
        {"80 60 1200 800", true, {80, 60, 1200, 800}},
        {"-20 0.5", true, {-20, 0.5}},
        {"", false, {}},
        {"12 abc", false, {}},
        {"1 2 3x", false, {}},
        {"nan 4", false, {}},
        {"1e9 2", false, {}},
        {"inf", false, {}},
    };
    for (const auto& c : cases) {
        std::vector<double> numbers;
        EXPECT_EQ(c.ok, PelmarkHost::CWindowLayout::ParseNumbers(c.text, numbers)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.numbers, numbers) << c.text;
        }
    }
}

}  // namespace
