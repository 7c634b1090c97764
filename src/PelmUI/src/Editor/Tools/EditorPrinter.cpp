// The editor's printer and selection saver.
#include "PelmUI/Editor/Tools/EditorPrinter.h"

#include <cmath>

#include "CoreGraphics/CGContext.h"
#include "PObj/MessageBox.h"
#include "PObj/Object.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorItem.h"
#include "Wemu/CocoaMessageBox.h"
#include "Wemu/Gdi.h"

namespace {

const PObj::CMessage MSG_PU_PRINT_TEXT_TOO_LARGE(L"MSG_PU_PRINT_TEXT_TOO_LARGE");

// Printer dots of a length in points.
int PointsToDots(double points, double dotsPerInch) { return static_cast<int>(std::lround(points * dotsPerInch / 72.0)); }

}  // namespace

CEditorPrinter::CEditorPrinter(CRenderSystemX* system) { AttachRenderSystemLink(system); }

CEditorPrinter::~CEditorPrinter() { DetachRenderSystemLink(); }

int CEditorPrinter::calcPrintScale(CGContext* context) { return GetDeviceCaps(context, LOGPIXELSX) * 100; }

PObj::CSize CEditorPrinter::calcPrintPageSize(CGContext* context)
{
    // Twips are twentieths of a point.
    const CGRect area = CGContextGetImageableArea(context);
    return PObj::CSize(static_cast<int>(std::lround(area.size.width * 20)), static_cast<int>(std::lround(area.size.height * 20)));
}

PObj::CPoint CEditorPrinter::GetPrinterOrigin(CGContext* context)
{
    const double dpi = CGContextGetDotsPerInch(context);
    const CGRect area = CGContextGetImageableArea(context);
    const CGSize page = CGContextGetPageSize(context);
    return PObj::CPoint(PointsToDots(area.origin.x, dpi), PointsToDots(page.height - CGRectGetMaxY(area), dpi));
}

PObj::CSize CEditorPrinter::GetPrinterSize(CGContext* context)
{
    const double dpi = CGContextGetDotsPerInch(context);
    const CGRect area = CGContextGetImageableArea(context);
    return PObj::CSize(PointsToDots(area.size.width, dpi), PointsToDots(area.size.height, dpi));
}

void CEditorPrinter::Print(CGContext* context, TPrintLargePageBehaviour& behaviour)
{
    if (context == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const int screenScale = ScaleSystem()->GetScale();
    const PObj::CRect screen = ViewportSystem()->GetWindowScreenRect();
    // The editor gets its scale and screen area back however printing ends.
    struct CRestore {
        CRenderSystemX* system;
        int value;
        PObj::CRect screen;
        ~CRestore()
        {
            // Only a printing render system lets its screen area be set (the printer raised otherwise).
            if (system->IsPrinting())
                system->ViewportSystem()->SetScreenOffsetAndSize(screen.TopLeft(), screen.Size());
            system->ScaleSystem()->SetScale(value);
        }
    } restore{RenderSystem(), screenScale, screen};
    doPrint(context, behaviour);
}

void CEditorPrinter::doPrint(CGContext* context, TPrintLargePageBehaviour& behaviour)
{
    CRenderSystemX* system = RenderSystem();
    ScaleSystem()->SetScale(calcPrintScale(context));
    const PObj::CSize pageSize = calcPrintPageSize(context);
    system->UpdateRendererSettings(&pageSize);
    system->RenderItemsNeedToRender();
    CEditorItem* tree = Tree();
    if (tree == nullptr)
        return;  // nothing is shown, nothing prints
    const PObj::CRect area = getRequiredPrintArea();
    if (!checkShouldPrint(area, pageSize, behaviour))
        return;
    CGContextSaveGState(context);
    struct CGState {
        CGContext* context;
        ~CGState() { CGContextRestoreGState(context); }
    } state{context};
    const PObj::CRect clip = preparePrinterDC(context, ScaleSystem()->RenderToVisible(area));
    try {
        tree->Draw(context, 31, clip);
    } catch (PObj::CException* e) {
        // What was drawn stays; the page ends here.
        PObj::Warning(e);
        e->Delete();
    }
}

PObj::CRect CEditorPrinter::getRequiredPrintArea() const
{
    CGetRequiredPrintAreaCommand command;
    if (!RenderSystem()->ExecuteCommand(command)) {
        POBJ_INTERNAL_ERROR();
        return PObj::CRect();
    }
    return command.GetRequiredPrintArea();
}

bool CEditorPrinter::checkShouldPrint(const PObj::CRect& area, const PObj::CSize& pageSize, TPrintLargePageBehaviour& behaviour) const
{
    if (area.Width() <= pageSize.cx && area.Height() <= pageSize.cy)
        return true;
    if (behaviour == PLPB_Ask) {
        const PObj::CUnicodeString question = MSG_PU_PRINT_TEXT_TOO_LARGE.Text();
        const int answer = PObj::MessageBoxW(nullptr, question.Ptr(), L"", MB_YESNO | MB_ICONQUESTION);
        behaviour = answer == IDYES ? PLPB_Print : PLPB_DoNotPrint;
    }
    switch (behaviour) {
    case PLPB_Print:
        return true;
    case PLPB_DoNotPrint:
        return false;
    default:
        POBJ_INTERNAL_ERROR();
        return false;
    }
}

PObj::CRect CEditorPrinter::preparePrinterDC(CGContext* context, const PObj::CRect& visibleArea)
{
    const PObj::CPoint origin = GetPrinterOrigin(context);
    const PObj::CSize size = GetPrinterSize(context);
    // What fits where it stands on the page stays there; anything else starts at the printable
    // area's corner.
    PObj::CPoint position(visibleArea.left, visibleArea.top);
    if (visibleArea.right < size.cx && visibleArea.left >= origin.x)
        position.x = origin.x;
    if (visibleArea.bottom < size.cy && visibleArea.top >= origin.y)
        position.y = origin.y;
    // A printer's page has its origin at the bottom left; the editor draws from the top left.
    const double pageHeight = CGContextGetPageSize(context).height * CGContextGetDotsPerInch(context) / 72.0;
    CGContextTranslateCTM(context, 0, pageHeight);
    CGContextScaleCTM(context, 1, -1);
    CViewportSystem* viewport = ViewportSystem();
    viewport->SetScreenOffsetAndSize(origin, size);
    ScrollSystem()->SetScreenPosition(position);
    const PObj::CRect printed(origin, size);
    viewport->PrepareViewportDC(context, &printed);
    return ScaleSystem()->VisibleToRender(viewport->GetViewScreenRect());
}

// --- the selection saver ----------------------------------------------------------------------------

CEditorRangeSaver::CEditorRangeSaver(IEditorView* value)
{
    if (value != nullptr)
        Save(value);
}

CEditorRangeSaver::~CEditorRangeSaver()
{
    if (view == nullptr || !view->HasPageData())
        return;
    try {
        view->SelectRange(start, end);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CEditorRangeSaver::Save(IEditorView* value)
{
    if (view != nullptr || value == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    view = value;
    view->GetSelectedRange(start, end);
}
