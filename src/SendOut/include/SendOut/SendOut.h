// The send-to service "SendOutClass" (libSendOut): export pages and hand them to a destination
// (clipboard, desktop applications, mail). A client creates a new service object by the class name
// for every request and holds it through PObj::CPtr<ISendOut>.
#pragma once

#include <cstdint>

#include "Engine/Batch.h"
#include "PObj/Object.h"
#include "SendOut/SendToDestination.h"

// The automation object of a running word processor; no such object exists on this platform.
struct IDispatch;


// Hand-overs answer 0 when the pages were exported and handed over, otherwise the exporter's
// non-zero result (1 cancelled, 2 not all pages processed) and nothing is handed over; the mail
// hand-over also answers 1 when the mail application did not take the files. Unavailable
// destinations raise the check error "ERR_ST_SEND_TARGET_NOT_AVAILABLE" before anything is
// exported; broken preconditions raise internal errors.
class PELM_EXPORT ISendOut : public virtual PObj::IObject {
public:
    ~ISendOut() override {}
    // The clipboard always; the desktop applications when the desktop names an application for
    // their work file.
    virtual bool IsDestinationAvailable(int destination) = 0;
    // The application's major version from the registry-style settings; 0 when there is none, -1 for
    // an OpenOffice without version entries.
    virtual int GetApplicationVersion(int destination) = 0;
    // The export format (Engine::TBatchExportFormat) of the destination's work file.
    virtual int FormatFromDestination(int destination) const = 0;
    // The highest of the Word, Excel and PowerPoint versions; 0 when none is registered.
    virtual int GetOfficeVersion() = 0;
    virtual uint32_t ExportAndSend(int destination, IBatchExporter* exporter, const CBatchPagesArray& pages,
                                   IProcessingCallback* callback, HWND parentWindow) = 0;
    // Hands an existing file to the destination: true when handed over.
    virtual bool Send(int destination, const PObj::CUnicodeString& file, HWND parentWindow) = 0;
    // Not available on this platform: an internal error.
    virtual void InsertIntoCurrentWordDocument(IDispatch* document, const PObj::CUnicodeString& file) = 0;
    virtual bool IsSendByMailAvailable() = 0;
    // nameTemplate may be empty (a fresh unique name). The recipients and the show-form flag are
    // not passed on: the mail application composes the message.
    virtual uint32_t ExportAndSendByMail(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                         const PObj::CUnicodeString& nameTemplate, IBatchExporter* exporter,
                                         const CBatchPagesArray& pages, IProcessingCallback* callback,
                                         HWND parentWindow, const PObj::CUnicodeString& toList, bool showForm) = 0;
    // Copies the one file, or packs several into one archive, in the library's mail folder and hands
    // it to the mail application.
    virtual uint32_t SendByMail(const PObj::CArray<PObj::CUnicodeString>& paths, HWND parentWindow,
                                const PObj::CUnicodeString& toList, bool showForm) = 0;
};
