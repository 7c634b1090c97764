// The store members bound to settings of the catalogue, with what Save and Reset do to each.
#pragma once

#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellSettingsCatalogue.h"

namespace ShellSettingsBindings {

// Pairs every bound store member with its catalogue setting in a single list and hands each pair,
// with its flags, to the caller's functor. CShellSettings runs the same list to attach the
// members, detach them, save them and reset them, so one line here covers all four and they cannot
// drift apart. Attaching and detaching ignore the flags; Save and Reset each test their own bit.
// The functor must be generic, since the setting and member types change from line to line.
enum : unsigned {
    Saved = 1,         // written back by Save
    ResetDefault = 2,  // returned to the default by Reset (otherwise kept)
};

// Calls f(setting, member, flags) for every bound member of the store.
template <class F>
void ForEach(CShellSettingsCatalogue& c, CShellSettings& s, F&& f)
{
    // Both bits, 1 | 2 = 3: the member takes part in Save and in Reset.
    constexpr unsigned SD = Saved | ResetDefault;
    // Only bit 1: Reset tests 1 & 2, gets 0 and leaves the member as the user had it.
    constexpr unsigned SK = Saved;
    // Setting and member are passed as references to the real objects, which lets load take the
    // member's address. The functor is called many times, so it is not forwarded.
    f(c.setupFrameRect, s.FrameRect, SD);
    f(c.setupShowQuickAccessBar, s.ShowQuickAccessBar, SD);
    f(c.setupShowMainBar, s.ShowMainBar, SD);
    f(c.setupShowWarnings, s.ShowWarnings, SD);
    f(c.setupLastCustomizeCategory, s.LastCustomizeCategory, SK);
    f(c.setupLastCustomizeToolbar, s.LastCustomizeToolbar, SK);
    f(c.setupOpenQuickTaskWindowOnBatchOpen, s.OpenQuickTaskWindowOnBatchOpen, SD);
    f(c.setupLastOptionsPage, s.LastOptionsPage, SD);
    f(c.setupPageSplitterRatio, s.PageSplitterRatio, SD);
    f(c.setupShowAreaProperties, s.ShowAreaProperties, SD);
    f(c.setupShowTextProperties, s.ShowTextProperties, SD);
    f(c.setupOpenLastBatch, s.OpenLastBatch, SD);
    f(c.setupApplyTemplateToSelected, s.ApplyTemplateToSelected, SD);
    f(c.setupLastExportDestination, s.LastExportDestination, SD);
    f(c.setupAdjustDialogRect, s.AdjustDialogRect, SD);
    f(c.setupAdjustDialogGroup, s.AdjustDialogGroup, SK);
    f(c.setupOpenBatchDialogSize, s.OpenBatchDialogSize, SD);
    f(c.setupSaveBatchDialogSize, s.SaveBatchDialogSize, SD);
    f(c.setupShowNextPageAfterOperationComplete, s.ShowNextPageAfterOperationComplete, SD);
    f(c.setupLastFormatsPage, s.LastFormatsPage, SD);
    f(c.setupSaveMultyPageImage, s.SaveMultyPageImage, SD);
    f(c.setupUserSendStatistics, s.UserSendStatistics, SK);  // Reset gives it the machine value
    f(c.setupShowNewsAndSocialNetworkLinks, s.ShowNewsAndSocialNetworkLinks, SD);
    f(c.setupLastSocialMessageType, s.LastSocialMessageType, SK);
    // Kept by Reset; OnFirstRunReset sets it to the current time.
    f(c.setupLastSendStatisticsEvent, s.LastSendStatisticsEvent, SK);
    f(c.setupInsertIntoNewDocument, s.InsertIntoNewDocument, SD);
    f(c.setupWordPopupFromScaner, s.WordPopupFromScaner, SD);
    f(c.setupExcelPopupFromScaner, s.ExcelPopupFromScaner, SD);
    f(c.setupOutlookIntegratinSendMode, s.OutlookIntegratinSendMode, SD);
    f(c.setupLastOutlookSendDestination, s.LastOutlookSendDestination, SD);
    f(c.setupLastQuickTaskTab, s.LastQuickTaskTab, SD);
    f(c.setupPdfTaskTabMode, s.PdfTaskTabMode, SK);
    f(c.setupEbookTaskTabMode, s.EbookTaskTabMode, SK);
    // Save cuts this list to its limit before it runs through these lines.
    f(c.setupBatchDialogsMRU, s.BatchDialogsMRU, SD);
    f(c.setupBatchOptionsPath, s.BatchOptionsPath, SD);
    f(c.setupLoadImagePath, s.LoadImagePath, SD);
    f(c.setupLoadImageFormat, s.LoadImageFormat, SD);
    f(c.setupSaveImagePath, s.SaveImagePath, SD);
    f(c.setupSaveImageFormat, s.SaveImageFormat, SD);
    f(c.setupSaveToPath, s.SaveToPath, SD);
    f(c.setupSaveBlocksPath, s.SaveBlocksPath, SD);
    f(c.setupLoadBlocksPath, s.LoadBlocksPath, SD);
    f(c.setupImportTAPath, s.ImportTAPath, SD);
    f(c.setupExportTAPath, s.ExportTAPath, SD);
    f(c.setupShowOpenImagePreview, s.ShowOpenImagePreview, SD);
    f(c.setupSaveToFormat, s.SaveToFormat, SD);
    // Survives Reset, whereas KindleExportMode below, which starts from the same value, does not.
    f(c.setupFileExportMode, s.FileExportMode, SK);
    f(c.setupMailFileNameTemplate, s.MailFileNameTemplate, SD);
    f(c.setupOpenAfterSave, s.OpenAfterSave, SD);
    f(c.setupKindleAccountName, s.KindleAccountName, SD);
    f(c.setupKindleFileName, s.KindleFileName, SD);
    f(c.setupKindleExportMode, s.KindleExportMode, SD);
    f(c.setupLastWebFoldersNames, s.LastWebFoldersNames, SD);
    f(c.setupWebFolderPath, s.WebFolderPath, SD);
    f(c.setupSaveToWebFolderPath, s.SaveToWebFolderPath, SD);
    // The import settings provider also writes this member whenever an import switch changes, so
    // the saved value may come from there.
    f(c.setupProcessingMode, s.ProcessingMode, SD);
    f(c.setupUseNativeInterfaceScannerNames, s.UseNativeInterfaceScannerNames, SD);
    // No bits set: the member is attached and detached like the others, but Save does not write it
    // and Reset does not touch it.
    f(c.setupUserResolutionsForPelmDialog, s.UserResolutionsForPelmDialog, 0u);
    f(c.setupSaveCommand, s.SaveCommand, SD);
    f(c.setupStoredSaveCommand, s.StoredSaveCommand, SD);
    f(c.setupLastTAScenarioName, s.LastTAScenarioName, SD);
    f(c.setupSpellCommentColor, s.SpellCommentColor, SD);
    f(c.setupSpellLetterBoxColor, s.SpellLetterBoxColor, SD);
    f(c.setupSpellLetterBoxBackgroundColor, s.SpellLetterBoxBackgroundColor, SD);
    f(c.setupUnit, s.Unit, SD);
    f(c.setupUnicodeFont, s.UnicodeFont, SD);
    // The speller's rectangle outlives a Reset, unlike FrameRect and AdjustDialogRect.
    f(c.setupSpellerRect, s.SpellerRect, SK);
    f(c.setupStopOnSuspected, s.StopOnSuspected, SD);
    f(c.setupStopOnNonLexical, s.StopOnNonLexical, SD);
    f(c.setupStopOnComposits, s.StopOnComposits, SD);
    f(c.setupAddSilently, s.AddSilently, SD);
    f(c.setupCorrectPunctuators, s.CorrectPunctuators, SD);
    f(c.setupIgnoreNumbers, s.IgnoreNumbers, SD);
    // The chosen languages are saved but not returned to a default by Reset.
    f(c.setupRecognitionLanguages, s.RecognitionLanguages, SK);
    f(c.setupUserDictionariesFolder, s.UserDictionariesFolder, SD);
    f(c.setupSpellerAvoidPixelToPixelPercent, s.SpellerAvoidPixelToPixelPercent, SK);
    f(c.setupSpellerForceScaleToGray, s.SpellerForceScaleToGray, SK);
    f(c.setupWordCustomDictionary, s.WordCustomDictionary, SD);
    // load may turn this member off when WordCustomDictionary is empty; Save then finds that it
    // differs from a stored true and writes false.
    f(c.setupUseWordCustomDictionary, s.UseWordCustomDictionary, SD);
    f(c.SetupLastRelativeScale, s.LastRelativeScale, SD);
    f(c.SetupLastFixedPercent, s.LastFixedPercent, SD);
    f(c.setupDocumentSplitterSize, s.DocumentSplitterSize, SD);
    f(c.setupDocumentSplitterDocumentsPartWidth, s.DocumentSplitterDocumentsPartWidth, SD);
    f(c.setupDocumetnSplitterPagesWidth, s.DocumetnSplitterPagesWidth, SD);
    // Compared by IsFirstRun with the installed identifier. As Reset returns it to its default, a
    // Reset can make the next start count as a first run unless SetFirstRun(false) follows.
    f(c.setupInstallGUID, s.InstallGUID, SD);
}

}  // namespace ShellSettingsBindings
