// The editor's shared drawing objects and its message font.
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>

#include "PObjTesting.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/Editor/RenderSystem.h"
#include "PelmUI/Editor/Tools/MessageFont.h"
#include "PelmUI/EditorViewSettings.h"
#include "Wemu/Window.h"

namespace {

TEST(GdiStorage, OneSetOfObjects)
{
    CPelmUIGDIStorage& storage = PelmUIGDIStorage();
    EXPECT_EQ(&PelmUIGDIStorage(), &storage);
    // The line-break mark of direction 1 is the fourth bitmap, not the second.
    EXPECT_EQ(storage.BreakMark(1), storage.Mark(CPelmUIGDIStorage::M_Break1));
    EXPECT_EQ(CPelmUIGDIStorage::M_Break1, 3);
    EXPECT_EQ(storage.BreakMark(2), storage.Mark(CPelmUIGDIStorage::M_Break2));
    for (int i = 0; i < CPelmUIGDIStorage::M_Count; i++) {
        const PObj::CSize size = storage.Bitmap(static_cast<CPelmUIGDIStorage::TMark>(i)).GetSize();
        EXPECT_EQ(size.cx, 32) << i;
        EXPECT_EQ(size.cy, 32) << i;
    }
    // Tab marks: direction 0 takes 5 (6 with the flag), 1 takes 6 (5), 2 takes 7 (8), 3 takes 8 (7).
    const struct {
        int direction;
        bool flag;
        CPelmUIGDIStorage::TMark mark;
    } tabs[] = {{0, false, CPelmUIGDIStorage::M_Tab0}, {0, true, CPelmUIGDIStorage::M_Tab1},
                {1, false, CPelmUIGDIStorage::M_Tab1}, {1, true, CPelmUIGDIStorage::M_Tab0},
                {2, false, CPelmUIGDIStorage::M_Tab2}, {2, true, CPelmUIGDIStorage::M_Tab3},
                {3, false, CPelmUIGDIStorage::M_Tab3}, {3, true, CPelmUIGDIStorage::M_Tab2}};
    for (const auto& t : tabs)
        EXPECT_EQ(storage.TabMark(t.direction, t.flag), storage.Mark(t.mark)) << t.direction << t.flag;
    const struct {
        CPelmUIGDIStorage::TPen pen;
        int style;
        COLORREF color;
    } pens[] = {{CPelmUIGDIStorage::P_Table, PS_SOLID, 0}, {CPelmUIGDIStorage::P_Separator, PS_DOT, 0},
                {CPelmUIGDIStorage::P_RunningTitle, PS_DOT, GetSysColor(13)}};
    for (const auto& p : pens) {
        PEN* pen = storage.Pen(p.pen).Handle();
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(pen->GetStyle(), p.style);
        EXPECT_EQ(pen->GetWidth(), 1.0f);
        EXPECT_EQ(pen->GetColor(), p.color);
    }
    LOGFONTW record{};
    EXPECT_EQ(GetObjectW(storage.Font(CPelmUIGDIStorage::F_MessageBase).Handle(), sizeof record, &record), 156);
    EXPECT_EQ(std::wstring(record.lfFaceName), L"DejaVu Sans");
    EXPECT_NE(storage.Font(CPelmUIGDIStorage::F_Interface).Handle(), nullptr);
}

TEST(MessageFont, HeightFollowsTheZoomOrTheScreen)
{
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    CRenderSystemX system(settings);
    system.ScaleSystem()->SetScale(19200);  // 200 %
    const struct {
        int points;
        bool zoom;
        int height;
    } cases[] = {{10, true, -27}, {10, false, -13}, {12, false, -16}, {6, true, -16}};
    for (const auto& k : cases) {
        CMessageFont font(&system, k.points, k.zoom);
        EXPECT_EQ(font.GetHeight(), k.height) << k.points << k.zoom;
        LOGFONTW record{};
        ASSERT_EQ(GetObjectW(font.Handle(), sizeof record, &record), 156);
        EXPECT_EQ(record.lfHeight, k.height);
        EXPECT_EQ(std::wstring(record.lfFaceName), L"DejaVu Sans");  // every other field as the base font's
        EXPECT_EQ(record.lfPitchAndFamily, FF_SWISS);
        // A real font: its metrics follow the height.
        WEMU::CWindowDC screen(nullptr, WEMU::WindowContextScreen);
        WEMU::CGdiObjectSwitcher select(screen, font.Handle());
        TEXTMETRICW metrics{};
        ASSERT_TRUE(GetTextMetricsW(screen, &metrics));
        EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, -k.height);
    }
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CMessageFont(nullptr, 10, true); }));
    EXPECT_EQ(CMessageFont(nullptr, 10, false).GetHeight(), -13);
}

}  // namespace
