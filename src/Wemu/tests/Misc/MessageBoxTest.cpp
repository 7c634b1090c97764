// Message boxes: the Win32 button sets and their answers through the alert responder, the button
// captions, and questions asked from another thread.
#include <chrono>
#include <future>
#include <thread>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSRunLoop.h"
#include "MiscTesting.h"
#include "Wemu/CocoaMessageBox.h"

namespace {

typedef std::vector<std::string> Buttons;

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        NSAlertResponder::reset();
        NSAlertResponder::setEchoToStderr(false);
    }
    void TearDown() override
    {
        NSAlertResponder::reset();
        NSAlertResponder::setEchoToStderr(true);
    }
    // Asks with the button of the index scripted; answers the result.
    int Ask(UINT type, NSUInteger button, const wchar_t* text = L"Text")
    {
        NSAlertResponder::scriptButton(button);
        return CCocoaMessageBox::GetCocoaMessageBox()->ShowMessage(nullptr, text, L"Caption", type);
    }
    NSAlertResponder::Question Last() const
    {
        std::vector<NSAlertResponder::Question> asked = NSAlertResponder::questions();
        return asked.empty() ? NSAlertResponder::Question{} : asked.back();
    }
};

TEST_F(MessageBoxTest, ButtonSetsShowTheirButtonsAndAnswerWin32Results)
{
    const struct {
        UINT type;
        Buttons buttons;
        std::vector<int> results;  // per button, default first
    } cases[] = {
        {PObj::MB_OK, {"OK"}, {PObj::IDOK}},
        {PObj::MB_OKCANCEL, {"OK", "Cancel"}, {PObj::IDOK, PObj::IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {"Abort", "Retry", "Ignore"}, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, {"Yes", "No", "Cancel"}, {IDYES, IDNO, PObj::IDCANCEL}},
        {MB_YESNO | MB_ICONQUESTION | 0x100, {"Yes", "No"}, {IDYES, IDNO}},  // icon and default bits: no change
        {MB_RETRYCANCEL, {"Retry", "Cancel"}, {IDRETRY, PObj::IDCANCEL}},
    };
    for (const auto& c : cases) {
        for (size_t button = 0; button < c.results.size(); button++) {
            EXPECT_EQ(c.results[button], Ask(c.type, button)) << "type " << c.type << " button " << button;
            EXPECT_EQ(c.buttons, Last().buttons) << "type " << c.type;
        }
    }
    EXPECT_EQ("Caption", Last().messageText);
    EXPECT_EQ("Text", Last().informativeText);
}

TEST_F(MessageBoxTest, TextIsShownAsItIsAndIconNameIsNotRead)
{
    CCocoaMessageBox::GetCocoaMessageBox()->ShowMessageWithIcon(nullptr, L"100% %s %@ done", L"Caption", PObj::MB_OK,
                                                                L"NoSuchIcon");
    EXPECT_EQ("100% %s %@ done", Last().informativeText);
    EXPECT_EQ(GetCocoaMessageHandler(), static_cast<PObj::CMessageHandler*>(&CCocoaMessageBox::cocoaMessageBox));
}

TEST_F(MessageBoxTest, MnemonicMarksLeaveTheCaptions)
{
    const struct {
        const wchar_t* caption;
        const wchar_t* shown;
    } cases[] = {
        {L"&Yes", L"Yes"}, {L"Yes to &All", L"Yes to All"}, {L"No to A&ll", L"No to All"},
        {L"Save && Close", L"Save & Close"}, {L"Cancel", L"Cancel"}, {L"&", L""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.shown, WEMU::PrepareButtonCaption(c.caption).Ptr()) << c.caption;
}

TEST_F(MessageBoxTest, UnknownButtonSetsAndAnswersAreInternalErrors)
{
    MiscTesting::ReportAndReturn errors;
    EXPECT_EQ(0, Ask(6, 0));
    EXPECT_EQ(Buttons{"OK"}, Last().buttons);
    EXPECT_EQ(2u, errors.Count());

    // An OK box answered by a button it does not have still answers OK.
    errors.Clear();
    EXPECT_EQ(PObj::IDOK, Ask(PObj::MB_OK, 2));
    EXPECT_EQ(1u, errors.Count());
}

// Asked from another thread, the question is shown on the main thread and its real answer returned.
TEST_F(MessageBoxTest, QuestionFromAnotherThreadIsAskedOnTheMainThread)
{
    NSAlertResponder::scriptButton(1);
    std::future<int> answer = std::async(std::launch::async, [] {
        return CCocoaMessageBox::GetCocoaMessageBox()->ShowMessage(nullptr, L"Overwrite?", L"Saving", MB_YESNO);
    });
    // The main thread runs its loop until the answer is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline)
        NSRunLoop::mainRunLoop()->runOnce();
    ASSERT_EQ(std::future_status::ready, answer.wait_for(std::chrono::seconds(0)));
    EXPECT_EQ(IDNO, answer.get());
    ASSERT_EQ(1u, NSAlertResponder::questions().size());
    EXPECT_EQ("Overwrite?", Last().informativeText);
}

}  // namespace
