// The application core's debug and tuning switches, kept in the user defaults under
// "Shell/DebugOptions_Final". The boolean ones are folded into two bit sets, the shell-UI set and
// the technical set; a few paths and numbers are held beside them.
#pragma once

#include <cstdint>

#include "Engine/EngineTypes.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

// Gives the whole process one shared holder of debug switches, reached through GetInstance.
// Callers test a switch with the static mask queries, or take a whole bit set through its getter
// and work on it directly. The inline string setters change the copy in memory and nothing else,
// so keeping a change for the next run is a separate step through StoreSettings. Both bit sets use
// the same numeric range, so a mask has meaning only together with the set it was made for.
class IBatchOptions;

class VQAPPCORE_API CPelmDebugSupport {
public:
    // Shell-UI bits.
    enum TShellUIAttributes : uint32_t {
        SUI_ShowDebugMenuInMainbar = 0x1,
        SUI_EnableLogs = 0x2,
        SUI_DisableCarefulUIQuestions = 0x4,
        SUI_OpenLastPage = 0x8,
        SUI_OpenOldBatchImmediately = 0x10,
        SUI_DoNotCacheClosedPages = 0x20,
        SUI_WriteTAReport = 0x40,
        SUI_ShowParagraphParams = 0x80,
        SUI_LoadOnlyVisibleImage = 0x100,
        // The values jump from 0x100 to 0x400, so 0x200 has no name in this set.
        SUI_DontSwitchPageInEditor = 0x400,
        SUI_BlackAndWhiteZoom = 0x800,
        SUI_BlackAndWhiteImage = 0x1000,
        SUI_HideScrollersInZoom = 0x2000,
        SUI_ShowScrollDeadZones = 0x4000,
        SUI_NeedDetachPelmarkAfterUse = 0x8000,
        SUI_ShowOriginalWebError = 0x10000,
        SUI_DontCorrectWebPath = 0x20000,
        SUI_ShowImageEditorDebugPane = 0x40000,
        SUI_DontUseUseSmartMousePageScroll = 0x80000,
        SUI_UseMousePageScrollInEditor = 0x100000,
        SUI_UseRTLLayout = 0x200000,
        SUI_ShowFacebookLike = 0x400000,
        SUI_DontWaitToShowPane = 0x800000,
        // Bit 0x1000000 is likewise unnamed: the value before this one is 0x800000.
        SUI_UseDebugHelp = 0x2000000,
        SUI_OnlyModalScenarios = 0x4000000,
    };
    // Technical bits.
    enum TTechAttributes : uint32_t {
        // These bits run without a gap from 0x1 to 0x8000, and they reuse the numbers of the
        // shell-UI set: 0x2 is TO_NotIncrementalRead here but SUI_EnableLogs there.
        TO_UseWarmUp = 0x1,
        TO_NotIncrementalRead = 0x2,
        TO_KeepPartiallyReadResults = 0x4,
        TO_DisableParallelOperations = 0x8,
        TO_UseSemaphoreInParallelProcessing = 0x10,
        TO_CompressColorComponents = 0x20,
        TO_DiscardColorWhileAdd = 0x40,
        TO_InvertWhileAdd = 0x80,
        TO_DontDetectBarcode = 0x100,
        TO_SinglelineTables = 0x200,
        TO_SplitTablesBySeparators = 0x400,
        TO_HighlightHyperlinks = 0x800,
        TO_ReplaceUncertainWordsWithImage = 0x1000,
        TO_DontCacheRecognizerSession = 0x2000,
        TO_UntitledInMemory = 0x4000,
        TO_ImageQuickLoad = 0x8000,
    };

    static CPelmDebugSupport& GetInstance();

    void LoadSettings();
    void StoreSettings();
    void ResetSettings();

    // Hands out the raw pointer while the member keeps its hold on the object. The pointee is not
    // const, so the switches can be changed even through a const reference to this class.
    IBinaryAttributes* GetShellUIOptions() const { return shellUIOptions.Ptr(); }
    IBinaryAttributes* GetTechOptions() const { return techOptions.Ptr(); }
    // The parameter is a plain integer so that flags can be combined, as in SUI_EnableLogs |
    // SUI_WriteTAReport, which gives 0x42. The compiler therefore accepts a TO_ value here too,
    // and it would be read as a shell-UI bit.
    static bool HasShellUIDebugAttribute(uint32_t bits);
    static bool HasTechOptionsDebugAttribute(uint32_t bits);
    static int GetParallelProcessMaxCount();

    // Returns a reference to the member, so a later set call changes what the caller sees; copy
    // the string to keep the old value.
    const PObj::CUnicodeString& GetUntitledBatchFolder() const { return untitledBatchFolder; }
    void SetUntitledBatchFolder(const PObj::CUnicodeString& value) { untitledBatchFolder = value; }
    const PObj::CUnicodeString& GetDebugTestsFile() const { return testsFile; }
    void SetDebugTestsFile(const PObj::CUnicodeString& value) { testsFile = value; }
    const PObj::CUnicodeString& GetDebugTestReportFile() const { return testReportFile; }
    void SetDebugTestReportFile(const PObj::CUnicodeString& value) { testReportFile = value; }
    const PObj::CUnicodeString& GetDebugHelpPath() const { return helpPath; }
    void SetDebugHelpPath(const PObj::CUnicodeString& value) { helpPath = value; }
    const PObj::CUnicodeString& GetDebugHelpTag() const { return helpTag; }
    void SetDebugHelpTag(const PObj::CUnicodeString& value) { helpTag = value; }
    const PObj::CUnicodeString& GetDebugConverter() const { return converter; }
    void SetDebugConverter(const PObj::CUnicodeString& value) { converter = value; }

    // This getter and the next three have no field and no setter in the class, and the strings
    // come back by value.
    PObj::CUnicodeString GetDebugStatisticsURL() const;
    PObj::CUnicodeString GetDebugTipsURL() const;
    PObj::CUnicodeString GetStatisticFileName() const;
    int GetStatisticSentInterval() const;

    // Not supported here: internal error (the getter answers 0).
    uint32_t GetHyperlinksColor() const;
    void SetHyperlinksColor(uint32_t color);

    // Copies technical bits into the engine's batch options.
    void SynchronizeOptionsWithDebug(IBatchOptions* options) const;

private:
    CPelmDebugSupport();
    // With copying deleted, the result of GetInstance has to be bound to a reference; "auto s =
    // GetInstance()" does not compile.
    CPelmDebugSupport(const CPelmDebugSupport&) = delete;
    CPelmDebugSupport& operator=(const CPelmDebugSupport&) = delete;

    PObj::CPtr<IBinaryAttributes> shellUIOptions;
    PObj::CPtr<IBinaryAttributes> techOptions;
    PObj::CUnicodeString untitledBatchFolder;
    PObj::CUnicodeString testsFile;
    PObj::CUnicodeString testReportFile;
    PObj::CUnicodeString helpPath;
    PObj::CUnicodeString helpTag;
    PObj::CUnicodeString converter;
};

// The path of a debug file: the file name in the parent folder of the application-support folder.
VQAPPCORE_API PObj::CUnicodeString createDbgPath(const PObj::CUnicodeString& fileName);
