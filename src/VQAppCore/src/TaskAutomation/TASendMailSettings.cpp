// The send-to and mail-document settings records: their export options.
#include "Engine/Batch.h"
#include "Engine/Options.h"
#include "PObj/Base.h"
#include "PObj/Object.h"
#include "VQAppCore/TaskAutomation.h"

namespace {

// New engine export options with the default picture options for PDF and PDF/A.
PObj::CPtr<IExportOptions> newExportOptions()
{
    PObj::CPtr<IExportOptions> options = PObj::CreateObject<IExportOptions>(L"Engine::IExportOptions");
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    // If either object could not be created, options is returned as it stands: empty, or without
    // the default picture options.
    if (!options || !support) {
        POBJ_INTERNAL_ERROR();
        return options;
    }
    Engine::CExportFormatPictureOptions pictures;
    // The defaults are fetched once and set in both option objects, so PDF and PDF/A start out
    // equal.
    support->GetDefaultPictureOptions(2, pictures);
    options->PDFExportOptions()->SetPictureOptions(pictures);
    options->PDFAExportOptions()->SetPictureOptions(pictures);
    return options;
}

// The content of the source goes into the target's own object; a missing object is duplicated.
void assignOptions(const PObj::CPtr<IExportOptions>& source, PObj::CPtr<IExportOptions>& target)
{
    // Copying into the existing object keeps its identity, so a raw pointer to the target's
    // options stays valid across an assignment. The pointer is replaced when either side is empty.
    if (source && target)
        PObj::CopyObject(source.Ptr(), target.Ptr());
    else
        target = PObj::DuplicateObject<IExportOptions>(source.Ptr());
}

}  // namespace

CTASendToSettings::CTASendToSettings() : exportOptions(newExportOptions()) {}

// The options object is duplicated, not shared: with a shared pointer, a change to the export
// options of one record would show in the other.
CTASendToSettings::CTASendToSettings(const CTASendToSettings& other)
    : mode(other.mode), optionsMode(other.optionsMode), sendToDestination(other.sendToDestination),
      sendToKindle(other.sendToKindle), sendToAcrobatAsPDFA(other.sendToAcrobatAsPDFA),
      exportOptions(PObj::DuplicateObject<IExportOptions>(other.exportOptions.Ptr()))
{
}

CTASendToSettings& CTASendToSettings::operator=(const CTASendToSettings& other)
{
    // Assigning a record to itself would otherwise copy the options object onto itself.
    if (this == &other)
        return *this;
    mode = other.mode;
    optionsMode = other.optionsMode;
    sendToDestination = other.sendToDestination;
    sendToKindle = other.sendToKindle;
    sendToAcrobatAsPDFA = other.sendToAcrobatAsPDFA;
    // Unlike the copy constructor, assignment normally keeps the options object this record
    // already has and renews its content.
    assignOptions(other.exportOptions, exportOptions);
    return *this;
}

CTAMailDocumentSettings::CTAMailDocumentSettings() : exportOptions(newExportOptions()) {}

// A field added to the record has to be listed here and in operator= below, or copies silently
// lose it.
CTAMailDocumentSettings::CTAMailDocumentSettings(const CTAMailDocumentSettings& other)
    : optionMode(other.optionMode), exportFormat(other.exportFormat), fileExportMode(other.fileExportMode),
      nameTemplate(other.nameTemplate), toList(other.toList), ShowForm(other.ShowForm),
      needSendStatistic(other.needSendStatistic), isKindle(other.isKindle),
      exportOptions(PObj::DuplicateObject<IExportOptions>(other.exportOptions.Ptr()))
{
}

CTAMailDocumentSettings& CTAMailDocumentSettings::operator=(const CTAMailDocumentSettings& other)
{
    if (this == &other)
        return *this;
    optionMode = other.optionMode;
    exportFormat = other.exportFormat;
    fileExportMode = other.fileExportMode;
    nameTemplate = other.nameTemplate;
    toList = other.toList;
    ShowForm = other.ShowForm;
    needSendStatistic = other.needSendStatistic;
    isKindle = other.isKindle;
    // Gives this record the other's option values while the two records keep separate objects.
    assignOptions(other.exportOptions, exportOptions);
    return *this;
}
