// Printing the editor's item tree onto a printer's page, and a scope that keeps the editor's
// selection across a change of its settings or mode.
#pragma once

#include "PObj/Geometry.h"
#include "PelmUI/Editor/EditorPosition.h"
#include "PelmUI/Editor/EditorView.h"
#include "PelmUI/Editor/RenderSystem.h"

// One print request: lays the page out for the printer's printable width at the printer's
// resolution, draws what is to be printed into the printable area, and gives the editor its scale
// back. The render system holds its printing mark meanwhile.
class PELM_EXPORT CEditorPrinter : public CRenderSystemLink {
public:
    explicit CEditorPrinter(CRenderSystemX* system);
    ~CEditorPrinter();

    // Content larger than the printable area follows the behaviour; asking stores the answer in
    // it. A drawing failure is reported as a warning and ends the page.
    void Print(CGContext* context, TPrintLargePageBehaviour& behaviour);

    // The scale that maps render units to the printer's dots.
    static int calcPrintScale(CGContext* context);
    // The printable area's size in render units (twips).
    static PObj::CSize calcPrintPageSize(CGContext* context);
    // The printable area's top-left corner and size in the printer's dots, from the page's top left.
    static PObj::CPoint GetPrinterOrigin(CGContext* context);
    static PObj::CSize GetPrinterSize(CGContext* context);

private:
    void doPrint(CGContext* context, TPrintLargePageBehaviour& behaviour);
    PObj::CRect getRequiredPrintArea() const;
    bool checkShouldPrint(const PObj::CRect& area, const PObj::CSize& pageSize, TPrintLargePageBehaviour& behaviour) const;
    // Places the area in the printable area and readies the context; the part of the page that
    // shows there (render units).
    PObj::CRect preparePrinterDC(CGContext* context, const PObj::CRect& visibleArea);
};

// Keeps the selection of a view as document positions and selects them again when it goes, when
// the view still shows a page.
class PELM_EXPORT CEditorRangeSaver {
public:
    // Reads the view's selection when one is given.
    explicit CEditorRangeSaver(IEditorView* view = nullptr);
    ~CEditorRangeSaver();
    CEditorRangeSaver(const CEditorRangeSaver&) = delete;
    CEditorRangeSaver& operator=(const CEditorRangeSaver&) = delete;

    // A second view, or none, is an internal error.
    void Save(IEditorView* view);
    const CEditorPosition& Start() const { return start; }
    const CEditorPosition& End() const { return end; }

private:
    IEditorView* view = nullptr;
    CEditorPosition start, end;
};
