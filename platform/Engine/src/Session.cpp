// The user session, the background-process manager and the debug support: one object each per
// process.
#include <atomic>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "EngineInternal.h"
#include "ReadingTesseract.h"

namespace EngineImpl {

class CUserSession : public IUserSession {
public:
    uint32_t GetModes() const override { return modes; }
    void SetModes(uint32_t value) override { modes = value; }
    PObj::CUnicodeString GetUserName() const override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (userName.IsEmpty()) {
            struct passwd* entry = getpwuid(getuid());
            userName = Wide(entry && entry->pw_name ? entry->pw_name : std::to_string(getuid()));
        }
        return userName;
    }
    void SetUserName(const PObj::CUnicodeString& name) override
    {
        std::lock_guard<std::mutex> guard(lock);
        userName = name;
    }
    void SetCustomDictionaryPath(const PObj::CUnicodeString& path) override { set(dictionaryPath, path); }
    PObj::CUnicodeString GetCustomDictionaryPath() const override { return get(dictionaryPath); }
    PObj::CUnicodeString GetLanguageDatabaseClassName() const override { return L"Engine.LanguageDatabase"; }
    void SetScanDialogTitle(const PObj::CUnicodeString& title) override { set(scanDialogTitle, title); }
    PObj::CUnicodeString GetScanDialogTitle() const override { return get(scanDialogTitle); }
    void SetApplicationName(const PObj::CUnicodeString& name) override { set(applicationName, name); }
    PObj::CUnicodeString GetApplicationName() const override { return get(applicationName); }
    IUICallback* GetUICallback() const override { return callback; }
    void SetUICallback(IUICallback* value) override { callback = value; }
    void Initialize() override {}
    void BeginLongOperation(const PObj::CUnicodeString& caption) override
    {
        if (IUICallback* c = callback)
            c->BeginLongOperation(caption);
    }
    void EndLongOperation() override
    {
        if (IUICallback* c = callback)
            c->EndLongOperation();
    }
    bool HasActiveLongOperation() const override
    {
        IUICallback* c = callback;
        return c && c->HasActiveLongOperation();
    }
    PObj::CPtr<ISimpleProgressDialog> CreateSimpleProgressDialog(const PObj::CUnicodeString& caption) override
    {
        if (IUICallback* c = callback)
            return c->CreateSimpleProgressDialog(caption);
        return PObj::CPtr<ISimpleProgressDialog>();
    }

private:
    void set(PObj::CUnicodeString& field, const PObj::CUnicodeString& value)
    {
        std::lock_guard<std::mutex> guard(lock);
        field = value;
    }
    PObj::CUnicodeString get(const PObj::CUnicodeString& field) const
    {
        std::lock_guard<std::mutex> guard(lock);
        return field;
    }

    mutable std::mutex lock;
    std::atomic<uint32_t> modes{0};
    std::atomic<IUICallback*> callback{nullptr};
    mutable PObj::CUnicodeString userName;
    PObj::CUnicodeString dictionaryPath, scanDialogTitle, applicationName;
};

class CBackgroundProcessesManager : public IBackgroundProcessesManager {
public:
    void SetProcessesCount(int count) override
    {
        if (count < 1) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        processes = count;
    }
    void SetSynchronizeOptions(const CSynchronizeOptions& options) override
    {
        std::lock_guard<std::mutex> guard(lock);
        synchronize = options;
    }
    // Workers are threads of this process, made when work arrives; what makes their first page
    // late is loading their page readers, which the warm-up starts in the background.
    void WarmUp(const IBatchOptions* options) override
    {
        warmedUp = true;
        if (!options)
            return;
        if (!PageImageReaderInUse())
            return;
        std::vector<PObj::CUnicodeString> languages;
        if (PObj::CPtr<IBatchRecognitionLanguage> language = options->OCROptions()->GetRecognitionLanguage()) {
            PObj::CArray<PObj::CUnicodeString> names;
            language->GetNames(names);
            for (int i = 0; i < names.Size(); i++)
                languages.push_back(names[i]);
        }
        WarmUpReaders(languages, processes, true);
    }
    void EndOfRun() override { warmedUp = false; }
    int GetProcessesCount() const override { return processes; }
    CSynchronizeOptions GetSynchronizeOptions() const override
    {
        std::lock_guard<std::mutex> guard(lock);
        return synchronize;
    }
    int GetMaxProcessesCount() const override { return maxProcesses; }
    bool IsWarmedUp() const override { return warmedUp; }
    void SetMaxProcessesCount(int count) override
    {
        if (count < 1) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        maxProcesses = count;
    }

private:
    mutable std::mutex lock;
    std::atomic<int> processes{1};
    std::atomic<int> maxProcesses{1};
    std::atomic<bool> warmedUp{false};
    CSynchronizeOptions synchronize;
};

class CDebugEngineSupport : public IDebugEngineSupport, public IBinaryAttributes {
public:
    uint32_t GetAllAttributes() const override { return word; }
    void ChangeAttributes(uint32_t clear, uint32_t set) override
    {
        uint32_t current = word.load();
        while (!word.compare_exchange_weak(current, (current & ~clear) | set)) {
        }
    }
    void OnPageKeptInCache(IBatchPage* page) override {}

private:
    std::atomic<uint32_t> word{Engine::DEA_NotImageQuickLoad};
};

namespace {
PObj::CSingletonClassRegistrar<CUserSession> sessionRegistrar(L"Engine.UserSession");
PObj::CSingletonClassRegistrar<CBackgroundProcessesManager> managerRegistrar(L"Engine.BackgroundProcessesManager");
PObj::CSingletonClassRegistrar<CDebugEngineSupport> debugRegistrar(L"Engine.DebugEngineSupportClass");
}  // namespace

}  // namespace EngineImpl
