// The command target tests' fixture: the document fixture with a command target, documents of
// unread, read and blank pages, the page list's selection, and a user-interface controller that
// answers the export prompt with a scripted location and records what it was asked.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSNumber.h"
#include "Engine/PageEditing.h"
#include "PacketDocTesting.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDocCmdTarget.h"

namespace CmdTargetTesting {

// Answers the export prompt with the scripted path (none: cancelled) and records each prompt.
class CExportController : public CHeadlessUIController {
public:
    NSRef<NSURL> getExportDocumentURLWithExportFormat(int command, NSUInteger pages, const NSString*) override
    {
        Prompts.push_back({command, static_cast<int>(pages)});
        if (Answer.empty())
            return nullptr;
        return NSURL::fileURLWithPath(NSString::stringWithUTF8String(Answer.c_str()).get());
    }
    struct CPrompt {
        int Command;
        int Pages;
    };
    std::string Answer;
    std::vector<CPrompt> Prompts;
};

enum TPage { P_Unread, P_Read, P_Blank };

class CCmdTargetTest : public PacketDocTesting::CPacketDocTest {
protected:
    void SetUp() override
    {
        PacketDocTesting::CPacketDocTest::SetUp();
        controller = NSMake<CExportController>();
        CGlobalInstances::globalInstances()->setUiController(controller.get());
        target.reset(new CPacketDocCmdTarget(document));
    }
    void TearDown() override
    {
        target.reset();
        CGlobalInstances::globalInstances()->setUiController(nullptr);
        PacketDocTesting::CPacketDocTest::TearDown();
    }

    // A new untitled document (in place of an open one) with the pages; read pages carry one text
    // block, blank pages none.
    void CreateDocument(const std::vector<TPage>& pages)
    {
        if (document->HasBatch())
            document->CloseBatch(false);
        document->CreateUntitledBatch(false);
        for (TPage kind : pages) {
            EngineTesting::CPageFixture fixture;
            fixture.Width = 40;
            fixture.Height = 40;
            PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(document->Batch(), fixture);
            if (kind != P_Unread)
                MarkRead(page, kind == P_Read);
        }
        document->Batch()->GetPages()->Commit();
    }
    // Gives the page a recognition result (and a text block when asked).
    static void MarkRead(IBatchPage* page, bool withBlock)
    {
        EngineTesting::CPageLocked locked(page);
        IBatchPageEditor* editor = PObj::CheckCast<IBatchPageEditor>(page);
        editor->SetEvent(IBatchPageEditor::E_Recognized, L"r", L"", L"", 0);
        editor->SetEvent(IBatchPageEditor::E_Structure, L"s", L"", L"", 0);
        if (withBlock)
            EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(0, 0, 20, 20));
    }
    // Selects the pages of the numbers in the page list.
    void Select(const std::vector<int>& numbers)
    {
        CBatchPagesArray pages;
        for (int number : numbers)
            pages.Add(document->GetPageByNumber(number));
        frame.GetBatchView()->SetSelection(pages);
    }
    const std::vector<PacketDocTesting::CRecordedRun>& Runs() const { return factory.recording.Runs; }
    void Script(const PacketDocTesting::CScriptedRun& run) { factory.recording.Script.push_back(run); }
    std::vector<int> RunTypes(size_t index) const { return Runs().at(index).Types(); }
    template <typename TOperation>
    const typename TOperation::TSettings& SettingsOf(size_t run, int operation = 0) const
    {
        const CTAScenario& scenario = *Runs().at(run).Scenario;
        auto found = dynamic_cast<const TOperation*>(scenario.GetOperation(operation));
        if (!found)
            throw std::runtime_error("unexpected operation");
        return found->GetSettings();
    }
    static void SetDocumentSetting(const wchar_t* key, int value)
    {
        VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(value).get(), key);
    }
    std::string Text(const PObj::CUnicodeString& text) const { return SettingsTesting::Narrow(text); }

    NSRef<CExportController> controller;
    std::unique_ptr<CPacketDocCmdTarget> target;
};

}  // namespace CmdTargetTesting
