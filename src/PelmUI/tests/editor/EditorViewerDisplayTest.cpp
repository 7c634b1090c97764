// The editor view on a real X server: a generated page read by the engine with Tesseract is shown
// in the editor in a window; real pointer and keys (xdotool) scroll and zoom it; after each step the
// screen shows what the view draws headless. Also the EditorViewer program as a process.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "Cocoa/Dispatch.h"
#include "EditorViewer.h"
#include "EditorTreeWalk.h"
#include "Engine/BinaryAttributes.h"
#include "Engine/UndoStack.h"
#include "EngineTesting.h"
#include "PObj/TempFile.h"
#include "PageGenerator.h"
#include "PelmUI/Services.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Scale.h"
#include "WindowOnScreen.h"

namespace {

using EditorTesting::Collect;
using namespace DisplayTesting;

constexpr int Left = 40, Top = 40, Width = 640, Height = 480;

class EditorViewerDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(DisplayConnected());
        // The engine reads the page image (test programs read a text file by default).
        PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass")->SetAttribute(Engine::DEA_TestReader, false);
        image = ::testing::TempDir() + "editor-viewer-page.png";
        PageGenerator::CPage page = PageGenerator::TwoColumnPage(7, 60, false);
        ASSERT_TRUE(PageGenerator::WritePng(page, image));
    }
    void SetUp() override
    {
        const NSRect screen = NSScreen::mainScreen()->frame();
        viewer = std::make_unique<EditorViewerTesting::CEditorViewer>(NSMakeRect(Left, screen.size.height - Top - Height, Width, Height),
                                                                      EVM_ExactPage);
        viewer->settings()->SetScale(PelmUI::CreateScale(ST_Whole).Ptr());
        std::string error;
        ASSERT_TRUE(viewer->Open({image}, error)) << error;
        ASSERT_TRUE(viewer->view()->HasRenderTree());
        ASSERT_TRUE(viewer->view()->RenderSystem()->HasBlocks()) << "the engine read no text";
        viewer->Run(1.0);
    }
    void TearDown() override
    {
        viewer.reset();
        Pump(0.2);
    }
    // The page at 100 % from its top left, its paragraphs as the render tree holds them.
    std::vector<CEditorParagraph*> ShowAtNormalScale()
    {
        viewer->settings()->SetScale(PelmUI::CreateScale(ST_Normal, 100).Ptr());
        viewer->view()->ScrollToPageTopLeft();
        viewer->Run(0.5);
        std::vector<CEditorParagraph*> paragraphs;
        Collect(viewer->view()->RenderSystem()->Tree(), paragraphs);
        return paragraphs;
    }
    // A new viewer in place of the fixture's, on the images.
    void Reopen(const std::vector<std::string>& images)
    {
        viewer.reset();
        Pump(0.2);
        const NSRect screen = NSScreen::mainScreen()->frame();
        viewer = std::make_unique<EditorViewerTesting::CEditorViewer>(NSMakeRect(Left, screen.size.height - Top - Height, Width, Height),
                                                                      EVM_ExactPage);
        std::string error;
        ASSERT_TRUE(viewer->Open(images, error)) << error;
    }
    // Real input while the viewer runs its loop (events and idle passes).
    void Input(std::initializer_list<std::string> arguments)
    {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments);
        const pid_t pid = Start(argv);
        ASSERT_GT(pid, 0);
        int status = -1;
        for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; i++)
            viewer->Run(0.01);
        viewer->Run(0.5);
    }
    std::pair<std::string, std::string> Middle() const
    {
        NSView* view = viewer->view()->EditorFrame().GetNSView();
        const NSRect shown = view->visibleRect();
        return ScreenPointOf(viewer->window(), view, NSMakePoint(shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height / 2));
    }
    // The screen point of a window point of the editor.
    std::pair<std::string, std::string> ScreenPoint(const PObj::CPoint& window) const
    {
        return ScreenPointOf(viewer->window(), viewer->view()->EditorFrame().GetNSView(), NSMakePoint(window.x, window.y));
    }
    // A render rectangle in the editor's window coordinates, through scale and viewport.
    PObj::CRect InWindow(const PObj::CRect& render) const
    {
        return viewer->view()->viewportSystem()->ViewToWindow(viewer->view()->scaleSystem()->RenderToVisible(render));
    }
    // The window's part of the screen as the screen shows it now.
    Picture Captured() const
    {
        const Picture screen = CaptureScreen();
        const NSSize size = viewer->window()->contentView()->bounds().size;
        Picture part;
        part.width = static_cast<size_t>(size.width);
        part.height = static_cast<size_t>(size.height);
        part.pixels.resize(part.width * part.height);
        for (size_t y = 0; y < part.height; y++)
            for (size_t x = 0; x < part.width; x++)
                part.pixels[y * part.width + x] = screen.at(Left + x, Top + y);
        return part;
    }
    // The box of the pixels that differ (empty when none).
    static PObj::CRect Changed(const Picture& a, const Picture& b)
    {
        PObj::CRect box;
        for (size_t y = 0; y < a.height; y++)
            for (size_t x = 0; x < a.width; x++)
                if ((a.at(x, y) & 0xFFFFFF) != (b.at(x, y) & 0xFFFFFF))
                    box.UnionRect(box, PObj::CRect(int(x), int(y), int(x) + 1, int(y) + 1));
        return box;
    }
    int ScrollY() const { return viewer->view()->scrollSystem()->ScreenPosition().y; }
    int ScreenHeight() const { return viewer->view()->viewportSystem()->GetScreenSize().cy; }

    static std::string image;
    std::unique_ptr<EditorViewerTesting::CEditorViewer> viewer;
};

std::string EditorViewerDisplay::image;

TEST_F(EditorViewerDisplay, TheWholePageFitsWithItsFrameAndTheWheelCannotMoveIt)
{
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-whole-page.png");
    const int before = ScrollY();
    const auto at = Middle();
    Input({"mousemove", at.first, at.second, "click", "5"});
    EXPECT_EQ(before, ScrollY());
    EXPECT_EQ(1, viewer->PageNumber());  // the wheel never changes pages
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-whole-page-after-wheel.png");
}

TEST_F(EditorViewerDisplay, ControlAndTheWheelZoomAndANotchScrollsATenth)
{
    const int fitted = viewer->view()->GetScalePercentage();
    const auto at = Middle();
    // Three notches: three steps of the zoom expert, each stored by the host.
    Input({"mousemove", at.first, at.second, "keydown", "ctrl", "click", "--repeat", "3", "--delay", "200", "4", "keyup", "ctrl"});
    // The host stored the zoom expert's steps, and the page shows at the last one.
    PObj::CPtr<IScale> scale = viewer->settings()->GetScale();
    EXPECT_EQ(ST_Normal, scale->GetType());
    EXPECT_GT(scale->GetValue(), fitted);
    EXPECT_EQ(scale->GetValue(), viewer->view()->GetScalePercentage());
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-zoomed.png");

    const int before = ScrollY();
    Input({"mousemove", at.first, at.second, "click", "5"});
    EXPECT_NEAR(before + ScreenHeight() / 10, ScrollY(), 1);
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-zoomed-scrolled.png");
}

TEST_F(EditorViewerDisplay, AResizeFitsThePageAgain)
{
    const int fitted = viewer->view()->GetScalePercentage();
    Input({"search", "--sync", "--name", "Text editor", "windowsize", "--sync", "%@", "480", "360"});
    EXPECT_EQ(480, viewer->window()->frame().size.width);
    EXPECT_LT(viewer->view()->GetScalePercentage(), fitted);
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-resized.png");
}

TEST_F(EditorViewerDisplay, APageErrorShowsCentred)
{
    viewer->view()->SetPageError(L"The page cannot be shown.");
    viewer->Run(0.5);
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-page-error.png");
    // The text's ink is centred in the window.
    const std::string png = ::testing::TempDir() + "editor-page-error-surface.png";
    ASSERT_TRUE(viewer->WriteSurface(png));
    const Picture drawn = FromPNG(png);
    size_t x0 = drawn.width, x1 = 0, y0 = drawn.height, y1 = 0;
    const uint32_t background = drawn.at(0, 0);
    for (size_t y = 0; y < drawn.height; y++)
        for (size_t x = 0; x < drawn.width; x++)
            if (drawn.at(x, y) != background)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_LT(x0, x1);
    EXPECT_NEAR(static_cast<double>(x0 + x1) / 2, drawn.width / 2.0, 3);
    EXPECT_NEAR(static_cast<double>(y0 + y1) / 2, drawn.height / 2.0, 3);
}

// Bad input: a blank page has no blocks and shows the editor's message; Page Down there asks the
// host for the next page, which opens normally; nothing throws out of the handlers.
TEST_F(EditorViewerDisplay, APageWithoutBlocksShowsTheMessageAndPageDownOpensTheNext)
{
    const std::string blank = ::testing::TempDir() + "editor-viewer-blank.png";
    PageGenerator::CPage empty;
    ASSERT_TRUE(PageGenerator::WritePng(empty, blank));
    ASSERT_NO_FATAL_FAILURE(Reopen({blank, image}));
    viewer->Run(1.0);
    EXPECT_TRUE(viewer->view()->IsShowingFullScreenMessage());
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-no-blocks.png");
    const auto at = Middle();
    Input({"mousemove", at.first, at.second, "click", "1", "key", "Next"});
    viewer->Run(1.0);
    EXPECT_EQ(2, viewer->PageNumber());
    EXPECT_TRUE(viewer->view()->HasRenderTree());
    EXPECT_FALSE(viewer->view()->IsShowingFullScreenMessage());
    EXPECT_TRUE(viewer->view()->GetPageError().IsEmpty());
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-next-page.png");
}

std::wstring Wide(const PObj::CUnicodeString& text) { return std::wstring(text.Ptr(), static_cast<size_t>(text.Length())); }


// A word of the read page clicked where the screen shows it, and a key typed: the letter goes into
// the engine's paragraph at the caret as one undo step and the screen changes only on that line;
// undo gives the text and the picture back.
TEST_F(EditorViewerDisplay, AKeyTypedAtAClickedWordGoesIntoTheEngineTextAndUndoRestoresIt)
{
    const std::vector<CEditorParagraph*> paragraphs = ShowAtNormalScale();
    CRenderSystemX* system = viewer->view()->RenderSystem();
    // The first line on the screen with a word of five letters or more; the click goes a quarter
    // into its third letter.
    CEditorParagraph* paragraph = nullptr;
    int index = -1;
    PObj::CRect line, letter;
    const PObj::CRect screen = viewer->view()->viewportSystem()->GetWindowScreenRect();
    for (CEditorParagraph* p : paragraphs) {
        const std::wstring text = Wide(p->Paragraph()->GetText());
        for (int l = 0; l < p->GetLinesCount() && index < 0; l++) {
            PObj::CPtr<TextRendering::IRenderedParagraphLine> rendered = p->GetLine(l);
            const PObj::CRect shown = InWindow(rendered->GetRect());
            if (shown.top < screen.top + 10 || shown.bottom > screen.bottom - 10 || shown.Height() < 8)
                continue;
            int run = 0;
            for (int i = rendered->GetFirst(); i < rendered->GetFirst() + rendered->GetCount() && i < int(text.size()); i++) {
                run = std::iswalpha(text[size_t(i)]) ? run + 1 : 0;
                if (run == 5) {
                    paragraph = p, index = i - 2, line = shown;
                    letter = InWindow(CEditorParagraph::RunRect(rendered, index, 1));
                    break;
                }
            }
        }
        if (index >= 0)
            break;
    }
    ASSERT_GE(index, 0) << "no word of five letters on the screen";
    IAbstractTextParagraph* engine = paragraph->Paragraph()->GetSource();
    ASSERT_NE(nullptr, engine);
    const std::wstring before = Wide(engine->GetText());
    IUndoStack* stack = viewer->view()->UndoStack();
    ASSERT_NE(nullptr, stack);
    EXPECT_FALSE(stack->CanUndo());

    const auto at = ScreenPoint(PObj::CPoint(letter.left + letter.Width() / 4, (letter.top + letter.bottom) / 2));
    Input({"mousemove", at.first, at.second, "click", "1"});
    const CEditorRange& range = system->SelectionSystem()->Range();
    ASSERT_EQ(paragraph, range.Cursor().GetItem());
    ASSERT_EQ(index, range.Cursor().GetIndex());
    const Picture clicked = Captured();
    viewer->view()->viewportSystem()->TakeInvalidated();

    Input({"type", "x"});
    // The frame was told to repaint the line.
    const PObj::CRect repaint = viewer->view()->viewportSystem()->TakeInvalidated();
    EXPECT_TRUE(repaint.top <= line.top && repaint.bottom >= line.bottom && repaint.left <= letter.left && repaint.right >= letter.right)
        << repaint.left << "," << repaint.top << " - " << repaint.right << "," << repaint.bottom;
    const std::wstring typed = Wide(engine->GetText());
    EXPECT_EQ(before.substr(0, size_t(index)) + L"x" + before.substr(size_t(index)), typed);
    EXPECT_TRUE(stack->CanUndo());
    const Picture after = Captured();
    const PObj::CRect changed = Changed(clicked, after);
    ASSERT_FALSE(changed.IsRectEmpty()) << "the letter is shown";
    EXPECT_GE(changed.top, line.top - 2);
    EXPECT_LE(changed.bottom, line.bottom + 2);
    EXPECT_LE(changed.left, letter.right + 2) << "the change starts at the new letter";
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-typed.png");

    stack->Undo();
    viewer->Run(0.5);
    EXPECT_EQ(before, Wide(engine->GetText()));
    EXPECT_FALSE(stack->CanUndo()) << "the key was one step";
    EXPECT_EQ(index, range.Cursor().GetIndex());
    EXPECT_TRUE(Changed(clicked, Captured()).IsRectEmpty());
}

// A link made on a clicked word through the hyperlink dialog (the host's menu runs the view's
// EditHyperlink; the address is typed and OK clicked on the screen): the word carries the link,
// the pointer over it shows the address with the hint, Ctrl+click starts the browser (a stand-in
// first on PATH) with the address alone, and one undo takes the link away.
TEST_F(EditorViewerDisplay, ALinkMadeThroughTheDialogOpensWithCtrlClickAndUndoesInOneStep)
{
    const std::vector<CEditorParagraph*> paragraphs = ShowAtNormalScale();
    CRenderSystemX* system = viewer->view()->RenderSystem();
    const PObj::CRect screen = viewer->view()->viewportSystem()->GetWindowScreenRect();
    CEditorParagraph* paragraph = nullptr;
    int start = -1, length = 0;
    PObj::CRect letter;
    for (CEditorParagraph* p : paragraphs) {
        const std::wstring text = Wide(p->Paragraph()->GetText());
        PObj::CPtr<TextRendering::IRenderedParagraphLine> rendered = p->GetLinesCount() > 0 ? p->GetLine(0) : nullptr;
        if (!rendered)
            continue;
        const PObj::CRect shown = InWindow(rendered->GetRect());
        if (shown.top < screen.top + 10 || shown.bottom > screen.bottom - 10 || shown.Height() < 8)
            continue;
        // The line's first word of four letters or more, whole.
        for (int i = rendered->GetFirst(); i < rendered->GetFirst() + rendered->GetCount() && start < 0; i++) {
            int end = i;
            while (end < int(text.size()) && std::iswalpha(text[size_t(end)]))
                end++;
            if (end - i >= 4 && (i == 0 || !std::iswalpha(text[size_t(i - 1)]))) {
                paragraph = p, start = i, length = end - i;
                letter = InWindow(CEditorParagraph::RunRect(rendered, i + 1, 1));
            }
        }
        if (start >= 0)
            break;
    }
    ASSERT_GE(start, 0) << "no word of four letters on the screen";
    IAbstractTextParagraph* engine = paragraph->Paragraph()->GetSource();
    const std::wstring before = Wide(engine->GetText());
    IUndoStack* stack = viewer->view()->UndoStack();
    const auto at = ScreenPoint(PObj::CPoint((letter.left + letter.right) / 2, (letter.top + letter.bottom) / 2));
    Input({"mousemove", at.first, at.second, "click", "1"});
    ASSERT_EQ(paragraph, system->SelectionSystem()->Range().Cursor().GetItem());
    ASSERT_TRUE(viewer->view()->CanEditHyperlink());
    EXPECT_FALSE(viewer->view()->CanOpenHyperlink());

    // The dialog, once it runs, gets the address typed and OK clicked by the real pointer.
    const std::string address = "https://zarvo.example/docs";
    pid_t typist = -1;
    dispatch_async(dispatch_get_main_queue(), [&] {
        NSWindow* dialog = NSApp->modalWindow();
        if (dialog == nullptr)
            return;
        NSView* field = nullptr;
        NSView* ok = nullptr;
        int editable = 0;
        for (const NSRef<NSView>& child : dialog->contentView()->subviews()) {
            if (auto* text = dynamic_cast<NSTextField*>(child.get()); text && text->isEditable() && ++editable == 2)
                field = text;
            if (auto* button = dynamic_cast<NSButton*>(child.get()); button && sel_isEqual(button->action(), "ok:"))
                ok = button;
        }
        if (field == nullptr || ok == nullptr)
            return;
        auto middle = [&](NSView* view) {
            const NSSize size = view->frame().size;
            return ScreenPointOf(dialog, view, NSMakePoint(size.width / 2, size.height / 2));
        };
        const auto into = middle(field), press = middle(ok);
        // The dialog's window, named for the search (its title quoted for the shell).
        std::string title = dialog->title() ? dialog->title()->utf8() : "";
        for (size_t at = 0; (at = title.find('\'', at)) != std::string::npos; at += 4)
            title.replace(at, 1, "'\\''");
        // One program after the other, once the dialog is on the screen: xdotool's type takes every
        // argument after it as text; the server hands the keys and the click over in order.
        const std::string steps = "xdotool search --sync --onlyvisible --name '^" + title + "$' >/dev/null && xdotool mousemove " +
                                  into.first + " " + into.second + " click 1 key ctrl+a && xdotool type --delay 20 '" + address +
                                  "' && xdotool mousemove " + press.first + " " + press.second + " click 1";
        typist = Start({"sh", "-c", steps});
    });
    viewer->view()->EditHyperlink();
    ASSERT_GT(typist, 0) << "the dialog did not run";
    int status = -1;
    waitpid(typist, &status, 0);
    viewer->Run(0.5);
    PObj::CPtr<IHyperlink> link = engine->GetHyperlink(start);
    ASSERT_TRUE(link) << "no link on the word";
    EXPECT_EQ(std::wstring(address.begin(), address.end()), Wide(link->GetAddress()));
    int linkStart = 0, linkEnd = 0;
    ASSERT_TRUE(engine->GetHyperlinkRange(start, linkStart, linkEnd));
    EXPECT_EQ(start, linkStart);
    EXPECT_EQ(start + length, linkEnd);
    EXPECT_EQ(before, Wide(engine->GetText()));

    // The browser: a stand-in first on PATH that records how it was started.
    const std::string folder = ::testing::TempDir() + "link-opener";
    mkdir(folder.c_str(), 0700);
    const std::string record = folder + "/opened.txt";
    std::remove(record.c_str());
    {
        FILE* opener = std::fopen((folder + "/xdg-open").c_str(), "w");
        ASSERT_NE(nullptr, opener);
        std::fprintf(opener, "#!/bin/sh\nprintf '%%s\\n' \"$(basename \"$0\")\" \"$@\" > '%s'\n", record.c_str());
        std::fclose(opener);
        chmod((folder + "/xdg-open").c_str(), 0700);
    }
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (folder + ":" + path).c_str(), 1);
    // The real pointer: away from the link no tip; over it the tip with the address and the hint;
    // Ctrl held there shows the hand, and Ctrl+click starts the browser with the address alone.
    const auto away = ScreenPoint(PObj::CPoint(screen.left + 2, screen.top + 2));
    Input({"mousemove", away.first, away.second});
    EXPECT_TRUE(system->ToolTipManager()->TipText().IsEmpty());
    const auto over = ScreenPoint(PObj::CPoint((letter.left + letter.right) / 2, (letter.top + letter.bottom) / 2));
    Input({"mousemove", over.first, over.second});
    const std::wstring tip = Wide(system->ToolTipManager()->TipText());
    EXPECT_EQ(0u, tip.find(std::wstring(address.begin(), address.end()))) << std::string(tip.begin(), tip.end());
    EXPECT_NE(std::wstring::npos, tip.find(L"(Ctrl + click to follow link)"));
    EXPECT_NE(NSCursor::pointingHandCursor(), NSCursor::currentCursor()) << "the hand only with Ctrl";
    Input({"keydown", "ctrl"});
    EXPECT_EQ(NSCursor::pointingHandCursor(), NSCursor::currentCursor()) << "Ctrl over the link shows the hand";
    Input({"click", "1", "keyup", "ctrl"});
    std::string opened;
    for (int i = 0; i < 50 && opened.empty(); i++) {
        viewer->Run(0.1);
        if (FILE* in = std::fopen(record.c_str(), "r")) {
            char buffer[512] = {};
            opened.assign(buffer, std::fread(buffer, 1, sizeof(buffer) - 1, in));
            std::fclose(in);
        }
    }
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ("xdg-open\n" + address + "\n", opened);

    // One undo: no link, the same text.
    ASSERT_TRUE(stack->CanUndo());
    stack->Undo();
    viewer->Run(0.5);
    EXPECT_FALSE(engine->GetHyperlink(start));
    EXPECT_EQ(before, Wide(engine->GetText()));
    EXPECT_FALSE(stack->CanUndo()) << "the link was one step";
}

// The window pixels of the red of a spelling wave within the area.
size_t RedIn(const Picture& picture, const PObj::CRect& area)
{
    size_t count = 0;
    for (int y = std::max(0, int(area.top)); y < std::min(int(picture.height), int(area.bottom)); y++)
        for (int x = std::max(0, int(area.left)); x < std::min(int(picture.width), int(area.right)); x++) {
            const uint32_t pixel = picture.at(size_t(x), size_t(y));
            const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            count += r > 0xC0 && r - g > 0x40 && r - b > 0x40;
        }
    return count;
}

size_t RedIn(const Picture& picture) { return RedIn(picture, PObj::CRect(0, 0, int(picture.width), int(picture.height))); }

// The editor's checking of spelling in the window: pages of paragraphs set at (100, Top), read by
// the engine and shown at 150 %, the host's idle passes run.
class EditorViewerSpelling : public EditorViewerDisplay {
protected:
    static PageGenerator::CText Paragraph(int top, const char* text)
    {
        PageGenerator::CText paragraph;
        paragraph.Left = 100, paragraph.Top = top, paragraph.Width = 1040, paragraph.Points = 12;
        paragraph.Text = text;
        return paragraph;
    }
    // The paragraphs one right below the other (no gap: the reader keeps them in one block).
    static std::vector<PageGenerator::CText> Stacked(std::vector<PageGenerator::CText> paragraphs)
    {
        for (size_t i = 1; i < paragraphs.size(); i++)
            paragraphs[i].Top = paragraphs[i - 1].Top + PageGenerator::HeightOf(paragraphs[i - 1]);
        return paragraphs;
    }
    static std::string Sheet(const std::vector<PageGenerator::CText>& texts, const std::string& name, int height = 1754)
    {
        PageGenerator::CPage sheet;
        sheet.Height = height;
        sheet.Texts = texts;
        const std::string path = ::testing::TempDir() + name + ".png";
        EXPECT_TRUE(PageGenerator::WritePng(sheet, path));
        return path;
    }
    void Show(const std::vector<PageGenerator::CText>& texts, const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(Reopen({Sheet(texts, name)}));
        viewer->settings()->SetScale(PelmUI::CreateScale(ST_Normal, 150).Ptr());
        viewer->view()->ScrollToPageTopLeft();
        Idle();
    }
    void Idle()
    {
        viewer->Run(1.0);
        viewer->IdlePass();
        viewer->Run(0.5);
    }
    std::vector<CEditorParagraph*> Paragraphs() const
    {
        std::vector<CEditorParagraph*> paragraphs;
        Collect(viewer->view()->RenderSystem()->Tree(), paragraphs);
        return paragraphs;
    }
    // The first paragraph item holding the text; null when none does.
    CEditorParagraph* ParagraphWith(const wchar_t* text) const
    {
        for (CEditorParagraph* p : Paragraphs())
            if (Wide(p->Paragraph()->GetText()).find(text) != std::wstring::npos)
                return p;
        return nullptr;
    }
    // The window area of the paragraph's characters, the band of a wave under them included.
    PObj::CRect WordArea(CEditorParagraph* paragraph, size_t at, int length) const
    {
        for (int l = 0; l < paragraph->GetLinesCount(); l++) {
            PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(l);
            if (int(at) >= line->GetFirst() && int(at) < line->GetFirst() + line->GetCount()) {
                PObj::CRect r = InWindow(CEditorParagraph::RunRect(line, int(at), length));
                r.InflateRect(2, 0, 2, 8);
                return r;
            }
        }
        return PObj::CRect();
    }
    // The words of the paragraph that the checker marks.
    static std::vector<std::wstring> Marked(CEditorParagraph* paragraph)
    {
        std::vector<std::wstring> bad;
        const CParagraphWordSet& words = paragraph->ParagraphWordSet();
        for (int i = 0; i < words.Count(); i++)
            if (CInlineSpellingChecker::IsWordSpelledAsBad(words.GetWord(i)))
                bad.push_back(Wide(words.GetWordText(i)));
        return bad;
    }
    static uint32_t FlagsAt(IAbstractTextParagraph* paragraph, size_t at)
    {
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        paragraph->GetParams(int(at), params);
        return params->GetFlags();
    }
    const CEditorRange& Selection() const { return viewer->view()->RenderSystem()->SelectionSystem()->Range(); }
};

// A page whose paragraph misspells "receive" twice: after the idle passes both words are marked,
// their waves drawn under them and no red elsewhere; a double click selects the first, whose
// suggestions hold "receive"; applying it changes the engine's paragraph as one undo step, in the
// old formatting without the recognition marks, and leaves one mark; undo brings the word, its
// marks and its wave back.
TEST_F(EditorViewerSpelling, MisspeltWordsAreMarkedAndASuggestionReplacesOneInOneStep)
{
    ASSERT_NO_FATAL_FAILURE(Show({Paragraph(200, "The letters arrive at the office every morning."),
                                  Paragraph(420, "We recieve mail, we recieve parcels.")},
                                 "editor-viewer-spelling"));
    CEditorParagraph* paragraph = ParagraphWith(L"recieve");
    ASSERT_NE(nullptr, paragraph) << "the engine did not read the misspelt words";
    IAbstractTextParagraph* engine = paragraph->Paragraph()->GetSource();
    const std::wstring read = Wide(engine->GetText());
    const size_t at1 = read.find(L"recieve"), at2 = read.find(L"recieve", at1 + 1);
    ASSERT_NE(std::wstring::npos, at2) << EngineTesting::Utf8Of(engine->GetText());
    const PObj::CRect word1 = WordArea(paragraph, at1, 7), word2 = WordArea(paragraph, at2, 7);
    ASSERT_FALSE(word1.IsRectEmpty());
    ASSERT_FALSE(word2.IsRectEmpty());
    auto redOutside = [&](const Picture& picture) { return RedIn(picture) - RedIn(picture, word1) - RedIn(picture, word2); };
    EXPECT_EQ((std::vector<std::wstring>{L"recieve", L"recieve"}), Marked(paragraph));
    const Picture waved = Captured();
    EXPECT_GT(RedIn(waved, word1), 10u);
    EXPECT_GT(RedIn(waved, word2), 10u);
    EXPECT_EQ(0u, redOutside(waved));
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-spelling-waves.png");

    const PObj::CPoint centre = word1.CenterPoint();
    const auto click = ScreenPoint(PObj::CPoint(centre.x, word1.top + (word1.Height() - 8) / 2));
    Input({"mousemove", click.first, click.second, "click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_EQ(paragraph, Selection().Cursor().GetItem());
    EXPECT_EQ(int(at1), std::min(Selection().Anchor().GetIndex(), Selection().Cursor().GetIndex()));
    EXPECT_EQ(int(at1 + 7), std::max(Selection().Anchor().GetIndex(), Selection().Cursor().GetIndex())) << "the double click selects the word";
    CEditorStringArray suggestions;
    viewer->view()->GetSuggestions(suggestions, 5);
    bool receive = false;
    for (int i = 0; i < suggestions.Size(); i++)
        receive = receive || Wide(suggestions[i]) == L"receive";
    EXPECT_TRUE(receive);
    IUndoStack* stack = viewer->view()->UndoStack();
    EXPECT_FALSE(stack->CanUndo());

    // The reader's marks on the word: every letter suspicious, the first one proofed (the word is
    // still not proofed as a whole), as one step of their own.
    PObj::CPtr<ICharParams> marks = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    marks->ChangeFlags(ICharParams::CP_Uncertain | ICharParams::CP_Uncertain2, ICharParams::CP_Uncertain | ICharParams::CP_Uncertain2);
    stack->BeginGroup();
    engine->ApplyParams(int(at1), 7, marks, ICharParams::CP_Uncertain, 0, 1);
    engine->ApplyParams(int(at1), 1, marks, ICharParams::CP_Uncertain2, 0, 1);
    stack->EndGroup();
    viewer->Run(0.5);
    PObj::CPtr<ICharParams> before = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    engine->GetParams(int(at1), before);

    viewer->view()->ApplySuggestion(L"receive");
    viewer->Run(1.0);
    std::wstring fixed = read;
    fixed.replace(at1, 7, L"receive");
    EXPECT_EQ(fixed, Wide(engine->GetText()));
    PObj::CPtr<ICharParams> after = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    for (size_t i = at1; i < at1 + 7; i++) {
        engine->GetParams(int(i), after);
        EXPECT_EQ(0u, after->GetFlags() & (ICharParams::CP_Uncertain | ICharParams::CP_Uncertain2)) << i;
        EXPECT_TRUE(before->GetFontFormatting()->IsEqual(after->GetFontFormatting(), 0xFFFFFFFF)) << "the old formatting at " << i;
    }
    EXPECT_EQ(std::vector<std::wstring>{L"recieve"}, Marked(paragraph));
    const Picture one = Captured();
    EXPECT_EQ(0u, RedIn(one, word1));
    EXPECT_GT(RedIn(one, word2), 10u);
    EXPECT_EQ(0u, redOutside(one));

    stack->Undo();
    viewer->Run(1.0);
    EXPECT_EQ(read, Wide(engine->GetText())) << "the suggestion was one step";
    EXPECT_EQ(ICharParams::CP_Uncertain | ICharParams::CP_Uncertain2, FlagsAt(engine, at1) & 0x30);
    EXPECT_EQ(ICharParams::CP_Uncertain, FlagsAt(engine, at1 + 1) & 0x30);
    EXPECT_EQ((std::vector<std::wstring>{L"recieve", L"recieve"}), Marked(paragraph));
    ExpectScreenShowsWindow(viewer->window(), Left, Top, "editor-spelling-undone.png");
    const Picture undone = Captured();
    EXPECT_EQ(RedIn(waved, word2), RedIn(undone, word2));
    stack->Undo();
    EXPECT_FALSE(stack->CanUndo());
}

// A word typed into the page is marked; added to the dictionary it loses its mark here, lands in the
// engine's user dictionary file, and a new viewer process with that folder leaves it unmarked where
// one with an empty folder marks it.
TEST_F(EditorViewerSpelling, AWordAddedToTheDictionaryStaysUnmarkedInANewProcess)
{
    CTempFolder dictionaries(PObj::TempFile::GetTemporaryDir()), empty(PObj::TempFile::GetTemporaryDir());
    CMorphologyHolder* holder = PelmUI::GetMorphologyHolder();
    const PObj::CUnicodeString previous = holder->GetUserDictionariesFolder();
    holder->SetUserDictionariesFolder(dictionaries.GetName());
    struct CRestore {
        CMorphologyHolder* holder;
        PObj::CUnicodeString folder;
        ~CRestore() { holder->SetUserDictionariesFolder(folder); }
    } restore{holder, previous};

    ASSERT_NO_FATAL_FAILURE(Show({Paragraph(200, "The letters arrive at the office every morning.")}, "editor-viewer-typing"));
    CEditorParagraph* paragraph = ParagraphWith(L"letters");
    ASSERT_NE(nullptr, paragraph);
    IAbstractTextParagraph* engine = paragraph->Paragraph()->GetSource();
    ASSERT_TRUE(Marked(paragraph).empty());
    // A click after the paragraph's last character, and the word typed.
    PObj::CPtr<TextRendering::IRenderedParagraphLine> last = paragraph->GetLine(paragraph->GetLinesCount() - 1);
    const PObj::CRect end = InWindow(CEditorParagraph::RunRect(last, last->GetFirst() + last->GetCount() - 2, 1));
    const auto at = ScreenPoint(PObj::CPoint(end.right + 4, (end.top + end.bottom) / 2));
    Input({"mousemove", at.first, at.second, "click", "1"});
    Input({"type", " Zarvoscan"});
    viewer->IdlePass();
    viewer->Run(0.5);
    paragraph = ParagraphWith(L"Zarvoscan");
    ASSERT_NE(nullptr, paragraph) << EngineTesting::Utf8Of(engine->GetText());
    EXPECT_EQ(std::vector<std::wstring>{L"Zarvoscan"}, Marked(paragraph));
    const size_t typed = Wide(paragraph->Paragraph()->GetText()).find(L"Zarvoscan");
    EXPECT_GT(RedIn(Captured(), WordArea(paragraph, typed, 9)), 10u);

    Input({"key", "Left"});
    viewer->view()->AddToDictionary();
    viewer->IdlePass();
    viewer->Run(0.5);
    EXPECT_TRUE(Marked(paragraph).empty());
    EXPECT_EQ(0u, RedIn(Captured()));
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(EngineTesting::Utf8Of(dictionaries.GetName()))) {
        std::ifstream file(entry.path());
        const std::string words((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        kept = kept || words.find("Zarvoscan") != std::string::npos;
    }
    EXPECT_TRUE(kept) << "the word is in the engine's user dictionary file";

    // A new process on a page that holds the word.
    const std::string page = Sheet({Paragraph(150, "The Zarvoscan reads the letters.")}, "editor-viewer-zarvoscan", 600);
    auto redOfANewViewer = [&](const CTempFolder& folder, const char* shot) {
        const std::string path = ::testing::TempDir() + shot;
        std::remove(path.c_str());
        const pid_t pid = Start({EDITOR_VIEWER_PROGRAM, "-mode", "2", "-dictionaries", EngineTesting::Utf8Of(folder.GetName()),
                                 "-screenshot", path, page});
        EXPECT_EQ(0, Finish(pid, 300));
        return RedIn(FromPNG(path));
    };
    EXPECT_GT(redOfANewViewer(empty, "editor-viewer-zarvoscan-marked.png"), 10u) << "without the word in its dictionary";
    EXPECT_EQ(0u, redOfANewViewer(dictionaries, "editor-viewer-zarvoscan-added.png"));
}

// Delete at the end of a paragraph joins the next one to it in the engine's text; undoing the join
// brings the paragraphs back and the caret to where Delete was pressed.
TEST_F(EditorViewerSpelling, DeleteAtAParagraphsEndJoinsTheNextAndUndoBringsTheCaretBack)
{
    ASSERT_NO_FATAL_FAILURE(Show(Stacked({Paragraph(200, "The letters arrive at the office every morning, and the clerk sorts them by their senders."),
                                          Paragraph(0, "We receive mail, we receive parcels, and each of them waits on the table.")}),
                                 "editor-viewer-join"));
    CEditorParagraph* first = ParagraphWith(L"letters");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, ParagraphWith(L"parcels"));
    ASSERT_EQ(first->Parent(), ParagraphWith(L"parcels")->Parent()) << "the reader made one text of both";
    IAbstractTextParagraph* engine = first->Paragraph()->GetSource();
    const std::wstring text1 = Wide(engine->GetText()), text2 = Wide(ParagraphWith(L"parcels")->Paragraph()->GetSource()->GetText());
    const int end1 = first->GetLength() - 1;  // before the paragraph mark
    // A click on the first paragraph's last line after its text (the window layer gives End no
    // key of its own), then Delete.
    PObj::CPtr<TextRendering::IRenderedParagraphLine> last = first->GetLine(first->GetLinesCount() - 1);
    const PObj::CRect letter = InWindow(CEditorParagraph::RunRect(last, last->GetFirst() + last->GetCount() - 2, 1));
    const auto at = ScreenPoint(PObj::CPoint(letter.right + 4, (letter.top + letter.bottom) / 2));
    Input({"mousemove", at.first, at.second, "click", "1"});
    ASSERT_EQ(first, Selection().Cursor().GetItem());
    ASSERT_EQ(end1, Selection().Cursor().GetIndex());
    IUndoStack* stack = viewer->view()->UndoStack();
    EXPECT_FALSE(stack->CanUndo());
    Input({"key", "Delete"});
    const std::wstring joined = Wide(engine->GetText());
    EXPECT_EQ(text1 + text2, joined) << "the second paragraph joined to the first";
    EXPECT_EQ(ParagraphWith(L"letters"), ParagraphWith(L"parcels"));

    stack->Undo();
    viewer->Run(1.0);
    EXPECT_FALSE(stack->CanUndo()) << "the join was one step";
    first = ParagraphWith(L"letters");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(text1, Wide(first->Paragraph()->GetSource()->GetText()));
    EXPECT_NE(first, ParagraphWith(L"parcels"));
    EXPECT_EQ(first, Selection().Cursor().GetItem());
    EXPECT_EQ(end1, Selection().Cursor().GetIndex()) << "the caret back where Delete was pressed";
    EXPECT_TRUE(Selection().IsEmpty());
}

// The program as a user starts it: its screenshot is the page in the editor.
TEST(EditorViewerProgram, WritesTheEditorsSurfaceAfterTheFirstIdlePass)
{
    ASSERT_TRUE(DisplayConnected());
    const std::string image = ::testing::TempDir() + "editor-viewer-program.png";
    PageGenerator::CPage page = PageGenerator::TwoColumnPage(7, 60, false);
    ASSERT_TRUE(PageGenerator::WritePng(page, image));
    const std::string shot = ::testing::TempDir() + "editor-viewer-shot.png";
    std::remove(shot.c_str());
    const pid_t pid = Start({EDITOR_VIEWER_PROGRAM, "-mode", "2", "-screenshot", shot, image});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(0, Finish(pid, 300));
    const Picture picture = FromPNG(shot);
    ASSERT_EQ(800u, picture.width);
    ASSERT_EQ(600u, picture.height);
    size_t dark = 0;
    for (uint32_t pixel : picture.pixels)
        dark += (pixel & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && ((pixel >> 16) & 0xFF) < 0x60;
    EXPECT_GT(dark, 500u) << "the page's text";
    EXPECT_EQ(2, Finish(Start({EDITOR_VIEWER_PROGRAM, "-mode", "7", image}), 30)) << "a bad mode is a usage error";
}

// Runs xclip on the desktop's clipboard while the viewer's loop runs (the viewer serves the
// clipboard meanwhile); answers what xclip wrote.
std::string Xclip(EditorViewerTesting::CEditorViewer& viewer, const std::vector<std::string>& arguments)
{
    const std::string output = ::testing::TempDir() + "editor-xclip.out";
    std::vector<std::string> argv{"xclip", "-selection", "clipboard"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = Start(argv, {}, output);
    EXPECT_GT(pid, 0);
    int status = -1;
    for (int i = 0; i < 1000 && waitpid(pid, &status, WNOHANG) == 0; i++)
        viewer.Run(0.01);
    std::string read;
    if (FILE* file = std::fopen(output.c_str(), "rb")) {
        char chunk[4096];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            read.append(chunk, got);
        std::fclose(file);
    }
    return read;
}

std::string Utf8(const std::wstring& text) { return PObj::CUnicodeString(text.c_str()).CreateString(PObj::CP_UTF8).Ptr(); }

// Ctrl+A and Ctrl+C in the window put the page's text and RTF on the desktop's clipboard, where
// xclip reads them; text xclip put there goes into the engine's paragraph at the caret with Ctrl+V,
// one step that Ctrl+Z takes back.
TEST_F(EditorViewerDisplay, CopiedTextReachesAnotherProgramAndItsTextIsPasted)
{
    const auto at = Middle();
    Input({"mousemove", at.first, at.second, "click", "1", "key", "ctrl+a", "ctrl+c"});
    CRenderSystemX* system = viewer->view()->RenderSystem();
    ASSERT_FALSE(system->SelectionSystem()->Range().IsEmpty());
    PObj::CUnicodeString expected;
    std::string expectedRtf;
    ASSERT_TRUE(system->DragDropSystem()->ExportSelection(expected, expectedRtf));
    const std::string text = Xclip(*viewer, {"-o", "-t", "text/plain;charset=utf-8"});
    EXPECT_EQ(text, Utf8(Wide(expected)));
    const std::string rtf = Xclip(*viewer, {"-o", "-t", "text/rtf"});
    EXPECT_EQ(rtf, expectedRtf);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    // The text holds the words the engine read.
    std::vector<CEditorParagraph*> paragraphs;
    Collect(system->Tree(), paragraphs);
    ASSERT_FALSE(paragraphs.empty());
    IAbstractTextParagraph* engine = paragraphs.front()->Paragraph()->GetSource();
    ASSERT_NE(engine, nullptr);
    const std::wstring before = Wide(engine->GetText());
    ASSERT_FALSE(before.empty());
    EXPECT_NE(text.find(Utf8(before.substr(0, std::min<size_t>(before.size(), 12)))), std::string::npos);

    const std::string file = ::testing::TempDir() + "editor-xclip.in";
    FILE* written = std::fopen(file.c_str(), "wb");
    ASSERT_NE(written, nullptr);
    std::fputs("Pasted from xclip ", written);
    std::fclose(written);
    Xclip(*viewer, {"-i", file});
    viewer->Run(0.3);
    system->SelectionSystem()->Range().SetLocation(paragraphs.front(), 0, true, 3);
    Input({"key", "ctrl+v"});
    EXPECT_EQ(Wide(engine->GetText()), L"Pasted from xclip " + before);
    EXPECT_EQ(system->SelectionSystem()->Range().Cursor().GetIndex(), 18) << "the caret after the pasted text";
    Input({"key", "ctrl+z"});
    EXPECT_EQ(Wide(engine->GetText()), before);
    // The viewer takes the clipboard back: xclip, which served it from the background, ends.
    Input({"key", "ctrl+a", "ctrl+c"});
    viewer->Run(0.3);
}

// Text dragged between the editor and another program's GtkTextView (EditorDragPeer) with the real
// pointer: the peer's selected text dropped on a word of the editor lands in the engine's paragraph
// at the drop caret, as one undo step; a word dragged out of the editor stays in the editor (other
// programs get a copy).
TEST_F(EditorViewerDisplay, TextIsDraggedBetweenTheEditorAndAnotherProgram)
{
    ShowAtNormalScale();
    CRenderSystemX* system = viewer->view()->RenderSystem();
    const std::string peerText = ::testing::TempDir() + "editor-drag-peer.txt";
    std::remove(peerText.c_str());
    const pid_t peer = Start({EDITOR_DRAG_PEER, "pelmark-drag-peer", peerText, "peer words"}, {{"GDK_BACKEND", "x11"}});
    ASSERT_GT(peer, 0);
    auto readPeer = [&] {
        std::string text;
        if (FILE* file = std::fopen(peerText.c_str(), "rb")) {
            char chunk[4096];
            for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
                text.append(chunk, got);
            std::fclose(file);
        }
        return text;
    };
    for (int i = 0; i < 500 && readPeer().empty(); i++)
        viewer->Run(0.01);
    ASSERT_EQ(readPeer(), "peer words");
    Input({"search", "--sync", "--name", "pelmark-drag-peer", "windowmove", "720", "40"});
    viewer->Run(0.5);

    // A word of five letters on the screen: its paragraph, the index of its first letter and the
    // window rectangle of its letters.
    struct Word {
        CEditorParagraph* paragraph = nullptr;
        int first = -1;
        PObj::CRect rect;
    };
    auto findWord = [&] {
        Word word;
        std::vector<CEditorParagraph*> paragraphs;
        Collect(system->Tree(), paragraphs);
        const PObj::CRect screen = viewer->view()->viewportSystem()->GetWindowScreenRect();
        for (CEditorParagraph* p : paragraphs) {
            const std::wstring text = Wide(p->Paragraph()->GetText());
            for (int l = 0; l < p->GetLinesCount() && word.first < 0; l++) {
                PObj::CPtr<TextRendering::IRenderedParagraphLine> rendered = p->GetLine(l);
                const PObj::CRect shown = InWindow(rendered->GetRect());
                if (shown.top < screen.top + 10 || shown.bottom > screen.bottom - 10 || shown.Height() < 8)
                    continue;
                int run = 0;
                for (int i = rendered->GetFirst(); i < rendered->GetFirst() + rendered->GetCount() && i < int(text.size()); i++) {
                    run = std::iswalpha(text[size_t(i)]) ? run + 1 : 0;
                    if (run == 5) {
                        word.paragraph = p, word.first = i - 4;
                        word.rect = InWindow(CEditorParagraph::RunRect(rendered, word.first, 5));
                        break;
                    }
                }
            }
            if (word.first >= 0)
                break;
        }
        return word;
    };
    auto drag = [&](const std::pair<std::string, std::string>& from, const std::pair<std::string, std::string>& to) {
        const std::string x = std::to_string(std::stoi(from.first) + 12), y = from.second;
        // The pointer comes into the window from outside, as a hand moves it.
        Input({"mousemove", "5", "5", "sleep", "0.2", "mousemove", from.first, from.second, "sleep", "0.2", "mousedown", "1", "sleep", "0.3", "mousemove", x, y, "sleep", "0.3",
               "mousemove", to.first, to.second, "sleep", "0.3", "mousemove", std::to_string(std::stoi(to.first) + 3), to.second,
               "sleep", "0.3", "mousemove", std::to_string(std::stoi(to.first) + 1), to.second, "sleep", "0.5", "mouseup", "1",
               "sleep", "0.5"});
        viewer->Run(0.5);
    };

    // In: the peer's text onto the start of the word.
    Word word = findWord();
    ASSERT_GE(word.first, 0) << "no word of five letters on the screen";
    IAbstractTextParagraph* engine = word.paragraph->Paragraph()->GetSource();
    const std::wstring before = Wide(engine->GetText());
    IUndoStack* stack = viewer->view()->UndoStack();
    ASSERT_NE(stack, nullptr);
    system->SelectionSystem()->Range().SetLocation(word.paragraph, word.first + 3, true, 3);  // the caret away from the drop
    system->UpdateControllers(true);
    const auto target = ScreenPoint(PObj::CPoint(word.rect.left + 1, (word.rect.top + word.rect.bottom) / 2));
    drag({"780", "50"}, target);
    const std::wstring dropped = Wide(engine->GetText());
    const size_t at = dropped.find(L"peer words");
    ASSERT_NE(at, std::wstring::npos) << Utf8(dropped);
    EXPECT_NEAR(double(at), double(word.first), 1.0);
    EXPECT_EQ(dropped.substr(0, at) + dropped.substr(at + 10), before);
    EXPECT_FALSE(system->DragDropSystem()->Feedback().IsSet()) << "the drop caret went with the drop";
    EXPECT_EQ(readPeer(), "peer words") << "the peer keeps its text: the editor took a copy";
    stack->Undo();
    viewer->Run(0.3);
    EXPECT_EQ(Wide(engine->GetText()), before);

    // Out: the word, selected, dragged from its middle onto the peer's text view below its text.
    // The peer's selection goes first: a text view takes nothing dropped onto its own selection, and
    // below its text is the selection's end. (The peer's first click after its own drag only ends
    // that drag, so the caret is moved with Ctrl+End.) The peer inserts the word at its end; the
    // editor keeps its text (other programs get a copy).
    Input({"mousemove", "900", "140", "click", "1", "sleep", "0.3", "key", "ctrl+End", "sleep", "0.3"});
    viewer->Run(0.3);
    word = findWord();
    ASSERT_GE(word.first, 0);
    const std::wstring letters = Wide(word.paragraph->Paragraph()->GetText()).substr(size_t(word.first), 5);
    system->SelectionSystem()->Range().Anchor().SetLocation(word.paragraph, word.first);
    system->SelectionSystem()->Range().Cursor().SetLocation(word.paragraph, word.first + 5);
    system->UpdateControllers(true);
    viewer->Run(0.3);
    const auto middle = ScreenPoint(PObj::CPoint((word.rect.left + word.rect.right) / 2, (word.rect.top + word.rect.bottom) / 2));
    drag(middle, {"900", "140"});
    const std::string received = "peer words" + Utf8(letters);
    for (int i = 0; i < 300 && readPeer() != received; i++)
        viewer->Run(0.01);
    EXPECT_EQ(readPeer(), received) << "the peer got the word at its text's end";
    EXPECT_FALSE(viewer->view()->IsInsideDragDrop());
    EXPECT_EQ(Wide(word.paragraph->Paragraph()->GetText()).substr(size_t(word.first), 5), letters) << "a copy left the editor";
    EXPECT_FALSE(stack->CanUndo()) << "nothing changed in the editor";
    kill(peer, SIGTERM);
    int status = 0;
    waitpid(peer, &status, 0);
}

}  // namespace
