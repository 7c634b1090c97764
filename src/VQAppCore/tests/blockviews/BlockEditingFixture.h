// A page of the engine shown by a block view that stands for the overview, and a host that plays the
// document and the main window: its page object keeps the selected block, its controller and the
// block's Cocoa delegate record the messages they get.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSString.h"
#include "PageInWindow.h"
#include "PelmUI/BoxImageView.h"
#include "VQAppCore/BlockDelegate.h"
#include "VQAppCore/BlockEditingHost.h"

namespace BlockEditingTesting {

// Records the messages it answers (those given at construction) and the key changes it observes.
class CRecorder : public NSObject {
public:
    explicit CRecorder(std::vector<std::string> answers = {}) : answers(std::move(answers)) {}
    bool answersSelector(SEL selector) const override
    {
        for (const std::string& s : answers)
            if (s == selector)
                return true;
        return NSObject::answersSelector(selector);
    }
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        log.push_back(keyPath->utf8());
    }
    void Observe(NSObject* object, std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
            object->addObserver(this, NSStr(key).get(), 0, nullptr);
    }
    void Forget(NSObject* object, std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
            object->removeObserver(this, NSStr(key).get());
    }
    std::vector<std::string> log;
    NSObject* lastArgument = nullptr;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        for (const std::string& s : answers)
            if (s == selector) {
                log.push_back(selector);
                lastArgument = argument;
                return NSRef<NSObject>();
            }
        return NSObject::answerSelector(selector, argument);
    }

private:
    std::vector<std::string> answers;
};

// The highlighted page object: it keeps its selected block.
class CTestPage : public NSObject {
public:
    NSRef<NSObject> valueForKey(const NSString* key) const override
    {
        if (key->utf8() == "selectedBlock")
            return selected;
        return NSObject::valueForKey(key);
    }
    void setValueForKey(NSObject* value, const NSString* key) override
    {
        if (key->utf8() != "selectedBlock")
            return NSObject::setValueForKey(value, key);
        willChangeValueForKey(key);
        selected = NSRef<NSObject>::retain(value);
        didChangeValueForKey(key);
    }
    NSRef<NSObject> selected;
};

class CTestHost : public IBlockEditingHost {
public:
    IBoxImageView* OverBoxImageView() const override { return view; }
    NSObject* HighlightedPage() const override { return page; }
    CBlockDelegateWrapper* ActiveBlocksController() const override { return controller; }
    NSObject* BlocksEditorViewController() const override { return editorController; }
    NSObject* OverviewBlockEditorDelegate() const override { return toolDelegate; }
    const ILanguageDatabase* LanguageDatabase() const override { return nullptr; }
    void SetFixReportDialog(bool fix) override
    {
        fixReport = fix;
        trace.push_back(fix ? "fix" : "unfix");
    }
    void EndProcessReport() override { trace.emplace_back("endProcessReport"); }
    void AnalyzeBlock() override
    {
        trace.push_back("analyze");
        if (analyze)
            analyze();
    }
    void AnalyzeTable() override { trace.push_back("analyzeTable"); }

    IBoxImageView* view = nullptr;
    NSObject* page = nullptr;
    CBlockDelegateWrapper* controller = nullptr;
    NSObject* editorController = nullptr;
    NSObject* toolDelegate = nullptr;
    bool fixReport = false;
    std::vector<std::string> trace;
    std::function<void()> analyze;
};

// Text blocks A and B, a barcode Z, a 2 x 2 table T, pictures P (main layer), Q and R (background)
// and an area for analysis S, shown by a block view with its own sync object.
class CBlockEditingTest : public PelmUITesting::CPageInWindow {
protected:
    void SetUp() override;
    void TearDown() override;
    void Select(std::initializer_list<IBlock*> list);
    CBlockDelegate* Selected() const { return GetSelectedBlock(page_.get()); }

    IBlock *A, *B, *Z, *T, *P, *Q, *R, *S;
    std::unique_ptr<CBoxImageView> view;
    NSRef<CTestPage> page_;
    CTestHost host;
    std::unique_ptr<CBlockDelegateWrapper> wrapper;
};

}  // namespace BlockEditingTesting
