// The settings records that hold engine options objects: their defaults, copies and assignments.
#include "Engine/Batch.h"
#include "Engine/Options.h"
#include "PObj/Base.h"
#include "PObj/Object.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/TaskAutomation.h"

namespace {

// Gives the settings records value semantics although they hold engine options through pointers.
// Default construction makes a ready options object: export records get one with the default
// pictures for PDF and PDF/A, the batch record a duplicate of the packet defaults. Copy
// construction duplicates the source's object, while assignment copies its content into the object
// the target already has. Two records therefore do not share an options object, and a new field
// has to be added to both the copy constructor and the assignment of its record.
PObj::CPtr<IExportOptions> newExportOptions()
{
    PObj::CPtr<IExportOptions> options = PObj::CreateObject<IExportOptions>(L"Engine::IExportOptions");
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    if (!options || !support) {
        POBJ_INTERNAL_ERROR();
        return options;
    }
    Engine::CExportFormatPictureOptions pictures;
    support->GetDefaultPictureOptions(2, pictures);
    options->PDFExportOptions()->SetPictureOptions(pictures);
    options->PDFAExportOptions()->SetPictureOptions(pictures);
    return options;
}

// The content of the source goes into the target's own object; a missing object is duplicated.
template <typename T>
void assignOptions(const PObj::CPtr<T>& source, PObj::CPtr<T>& target)
{
    // When both sides have an object, the target pointer does not change and code holding the raw
    // pointer sees the new content. When one side is empty, the target pointer is replaced.
    if (source && target)
        PObj::CopyObject(source.Ptr(), target.Ptr());
    else
        target = PObj::DuplicateObject<T>(source.Ptr());
}

}  // namespace

CTAExportSettings::CTAExportSettings() : exportOptions(newExportOptions()) {}

// The options are duplicated so that editing the copy's export options leaves the source as it
// was.
CTAExportSettings::CTAExportSettings(const CTAExportSettings& other)
    : mode(other.mode), optionsMode(other.optionsMode), exportFormat(other.exportFormat),
      fileExportMode(other.fileExportMode), filePath(other.filePath), fileName(other.fileName),
      needCreateTimeStampFolder(other.needCreateTimeStampFolder), openAfterExport(other.openAfterExport),
      exportOptions(PObj::DuplicateObject<IExportOptions>(other.exportOptions.Ptr()))
{
}

CTAExportSettings& CTAExportSettings::operator=(const CTAExportSettings& other)
{
    // Self-assignment leaves early, so the options object is not copied onto itself.
    if (this == &other)
        return *this;
    mode = other.mode;
    optionsMode = other.optionsMode;
    exportFormat = other.exportFormat;
    fileExportMode = other.fileExportMode;
    filePath = other.filePath;
    fileName = other.fileName;
    needCreateTimeStampFolder = other.needCreateTimeStampFolder;
    openAfterExport = other.openAfterExport;
    // The plain fields are replaced above; the options object stays in place and takes over the
    // other's content.
    assignOptions(other.exportOptions, exportOptions);
    return *this;
}

// Compares the plain fields. exportOptions takes no part, so two records that differ just in their
// engine options compare equal; code that looks for changed options cannot rely on this operator.
bool CTAExportSettings::operator==(const CTAExportSettings& other) const
{
    return mode == other.mode && optionsMode == other.optionsMode && exportFormat == other.exportFormat &&
           fileExportMode == other.fileExportMode && filePath == other.filePath && fileName == other.fileName &&
           needCreateTimeStampFolder == other.needCreateTimeStampFolder && openAfterExport == other.openAfterExport;
}

CTAUseBatchSettings::CTAUseBatchSettings()
{
    // The packet options are local to the constructor. Their batch options are duplicated so that
    // the record has an object of its own once defaults is gone.
    CPacketOptions defaults;
    batchOptions = PObj::DuplicateObject<IBatchOptions>(defaults.BatchOptions());
}

// The copy gets its own batch options; mode, check flag and path are taken over as they are.
CTAUseBatchSettings::CTAUseBatchSettings(const CTAUseBatchSettings& other)
    : mode(other.mode), optionsMode(other.optionsMode),
      batchOptions(PObj::DuplicateObject<IBatchOptions>(other.batchOptions.Ptr())),
      checkAfterExecute(other.checkAfterExecute), batchOrOptionsPath(other.batchOrOptionsPath)
{
}

CTAUseBatchSettings& CTAUseBatchSettings::operator=(const CTAUseBatchSettings& other)
{
    if (this == &other)
        return *this;
    mode = other.mode;
    optionsMode = other.optionsMode;
    checkAfterExecute = other.checkAfterExecute;
    batchOrOptionsPath = other.batchOrOptionsPath;
    // Same rule as for export options, with the template used for IBatchOptions: content is copied
    // if both objects exist, otherwise the pointer is replaced.
    assignOptions(other.batchOptions, batchOptions);
    return *this;
}

CTASendToSettings::CTASendToSettings() : exportOptions(newExportOptions()) {}

// A copied send-to record can be changed freely, for instance after CTASendTo::Clone(), which
// begins with a default record and assigns to it.
CTASendToSettings::CTASendToSettings(const CTASendToSettings& other)
    : mode(other.mode), optionsMode(other.optionsMode), sendToDestination(other.sendToDestination),
      sendToKindle(other.sendToKindle), sendToAcrobatAsPDFA(other.sendToAcrobatAsPDFA),
      exportOptions(PObj::DuplicateObject<IExportOptions>(other.exportOptions.Ptr()))
{
}

CTASendToSettings& CTASendToSettings::operator=(const CTASendToSettings& other)
{
    if (this == &other)
        return *this;
    mode = other.mode;
    optionsMode = other.optionsMode;
    sendToDestination = other.sendToDestination;
    sendToKindle = other.sendToKindle;
    sendToAcrobatAsPDFA = other.sendToAcrobatAsPDFA;
    // CTASendTo hands the raw options pointer to its switcher; assignment normally keeps that
    // object and changes its content.
    assignOptions(other.exportOptions, exportOptions);
    return *this;
}

CTAMailDocumentSettings::CTAMailDocumentSettings() : exportOptions(newExportOptions()) {}

// The name template and the recipient list are copied with the flags, and the export options
// become a separate object.
CTAMailDocumentSettings::CTAMailDocumentSettings(const CTAMailDocumentSettings& other)
    : optionMode(other.optionMode), exportFormat(other.exportFormat), fileExportMode(other.fileExportMode),
      nameTemplate(other.nameTemplate), toList(other.toList), ShowForm(other.ShowForm),
      needSendStatistic(other.needSendStatistic), isKindle(other.isKindle),
      exportOptions(PObj::DuplicateObject<IExportOptions>(other.exportOptions.Ptr()))
{
}

CTAMailDocumentSettings& CTAMailDocumentSettings::operator=(const CTAMailDocumentSettings& other)
{
    // Without this test a self-assignment would make the options object both source and target of
    // the copy.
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
    // Renews the content of this record's own options object, so the two records can be edited
    // apart afterwards.
    assignOptions(other.exportOptions, exportOptions);
    return *this;
}
