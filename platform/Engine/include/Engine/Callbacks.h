// Interfaces the system implements and the engine calls. Slot orders are fixed.
#pragma once

#include "Engine/EngineTypes.h"
#include "PObj/Array.h"
#include "PObj/BitSet.h"

// Gives the engine abstract interfaces through which it reports progress, asks questions and
// collects answers while pages are processed, added, scanned or edited. Reports travel as
// arguments, while answers come back as return values or through non-const reference parameters
// that the implementer overwrites. Scanning pairs two interfaces: a session is started with a
// callback, which then hears of the start, the images and the end. Pages appear only as pointers,
// so a forward declaration is enough here.
class IBatchPage;

class PELM_EXPORT IProcessingCallback : public virtual PObj::IObject {
public:
    virtual void PumpMessages() = 0;                                                               // 1
    // Cancellation is pulled: no method here delivers a cancel request, so a long operation
    // notices one only when it asks.
    virtual bool IsCancelled() = 0;                                                                // 2
    // -1 or 0..100.
    virtual void ReportPercentage(int percent) = 0;                                                // 3
    virtual void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) = 0;  // 4
    virtual void NotifyProcessingStart() = 0;                                                      // 5
    virtual void NotifyProcessingEnd() = 0;                                                        // 6
    // Overrides the virtual destructor of IObject, so deleting through a base pointer reaches the
    // implementer's destructor. It is declared after the numbered methods, leaving their order
    // undisturbed.
    ~IProcessingCallback() override {}
};

class PELM_EXPORT IPagesProcessingCallback : public virtual PObj::IObject {
public:
    // The second number is what is left, not the total: 3 pages done out of 10 arrive as (3, 7),
    // and the total is their sum.
    virtual void ReportPagesProcessingProgress(int done, int remaining) = 0;                       // 1
    virtual void NotifyBeginProcessingPage(IBatchPage* page) = 0;                                  // 2
    virtual void NotifyEndProcessingPage(IBatchPage* page) = 0;                                    // 3
    virtual void NotifyPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text,
                                             Engine::TWarningSeverity severity,
                                             Engine::TBatchPageWarningType type) = 0;              // 4
    // Kinds 0, 1, 2 (second pass); -1 ends recognition. Image pixels.
    virtual void ReportPageProcessRect(IBatchPage* page, int kind, const PObj::CRect& rect) = 0;   // 5
    virtual void ReportPagePercentage(IBatchPage* page, int percent) = 0;                          // 6
    ~IPagesProcessingCallback() override {}
};

class PELM_EXPORT IBatchAddImagesCallback : public virtual PObj::IObject {
public:
    // Two pairs, each a position followed by its total, first pages and then files. The totals are
    // passed directly here, unlike the done and remaining pair of ReportPagesProcessingProgress.
    virtual void ReportProcessingProgress(int pageInFile, int pagesInFile, int fileNumber, int fileCount) = 0;  // 1
    virtual void ReportAddImageError(const PObj::CUnicodeString& file, const PObj::CUnicodeString& text) = 0;  // 2
    // The password goes back through the reference, separately from the bool result.
    virtual bool RequestPasswordCallback(const PObj::CUnicodeString& file, PObj::CUnicodeString& password,
                                         bool retry) = 0;                                                      // 3
    // The engine passes every page; the caller may narrow the set.
    virtual void GetPagesToOpen(const PObj::CUnicodeString& path, const PObj::CUnicodeString& password,
                                PObj::CArray<int>& pages) = 0;                                                 // 4
    ~IBatchAddImagesCallback() override {}
};

class PELM_EXPORT IScanningCallback : public virtual PObj::IObject {
public:
    virtual void OnScanStart() = 0;
    virtual void OnImageScanned(const PObj::CUnicodeString& path) = 0;
    // Carries no result or error, so the call alone does not tell a full scan from a stopped one.
    virtual void OnScanComplete() = 0;
    virtual bool OnChangeRecognizingOptions(bool changed) = 0;
    ~IScanningCallback() override {}
};

class PELM_EXPORT IScanSession : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetScanSource() const = 0;
    virtual PObj::CPtr<PObj::IObject> GetScanSettings() const = 0;
    virtual void SetScanSettings(PObj::IObject* settings) = 0;
    // Takes settings of its own beside those held through SetScanSettings.
    virtual void StartScan(IScanningCallback* callback, PObj::IObject* settings) = 0;
    virtual void StopScan(bool cancel) = 0;
    virtual bool IsScanning() const = 0;
    virtual PObj::CUnicodeString GetSessionId() const = 0;
    ~IScanSession() override {}
};

// Levels of AdjustLevels: default 0, 255, 0.5, 0, 255.
struct CAdjustLevelsParams {
    // The default input and output ranges are both 0 to 255, so neither range is narrowed until a
    // field is changed.
    int InputBlack = 0;
    int InputWhite = 255;
    double Gamma = 0.5;
    int OutputBlack = 0;
    int OutputWhite = 255;
};

// Values count clockwise quarter turns: 3 is 270 degrees clockwise, the same as 90
// counterclockwise. They are not interchangeable with Engine::TImageOperation, where clockwise is
// 0: OC_Clockwise cast to it would become IO_RotateUpsideDown.
enum TOrientationCorrection : int { OC_None = 0, OC_Clockwise = 1, OC_UpsideDown = 2, OC_Counterclockwise = 3 };

// Asked per page by an image operation; false leaves the page.
class PELM_EXPORT IImageOperationParamsFiller : public virtual PObj::IObject {
public:
    virtual bool FillSplitRects(IBatchPage* page, PObj::CArray<PObj::CRect>& rects, bool& flag) = 0;        // 1
    virtual bool FillCropRect(IBatchPage* page, PObj::CRect& rect) = 0;                                    // 2
    virtual bool FillResolution(IBatchPage* page, int& resolution) = 0;                                    // 3
    // Corners run clockwise from the top left, so the bottom right comes before the bottom left.
    // All four share one type, and a swapped pair still compiles.
    virtual bool FillPerspectivePoints(IBatchPage* page, PObj::CPoint& topLeft, PObj::CPoint& topRight,
                                       PObj::CPoint& bottomRight, PObj::CPoint& bottomLeft) = 0;           // 4
    virtual bool FillBrightnessContrastParams(IBatchPage* page, int& brightness, int& contrast) = 0;       // 5
    virtual bool FillAdjustLevelsParams(IBatchPage* page, CAdjustLevelsParams& params) = 0;                // 6
    virtual bool FillRotateParams(IBatchPage* page, TOrientationCorrection& rotation) = 0;                 // 7
    ~IImageOperationParamsFiller() override {}
};
