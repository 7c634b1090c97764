// EditorViewer [-mode 0|1|2] [-dictionaries FOLDER] [-screenshot FILE] IMAGE...|FOLDER: page 1 of the
// images, read by the engine, in the text editor in a window. -dictionaries names the folder of the
// user dictionaries, as the application's settings do. With -screenshot the window's surface is
// written as PNG after the first idle pass, and the program ends. A test program, not the product.
#include <cstdio>
#include <string>
#include <vector>

#include "Cocoa/NSDisplay.h"
#include "EditorViewer.h"
#include "PObj/ModuleStartup.h"
#include "PelmUI/Services.h"

namespace {

std::string Narrow(const wchar_t* text)
{
    const PObj::CString utf8 = PObj::WideToUtf8(text, static_cast<int>(std::wcslen(text)));
    return std::string(utf8.Ptr());
}

int Usage()
{
    std::fputs("usage: EditorViewer [-mode 0|1|2] [-dictionaries FOLDER] [-screenshot FILE] IMAGE...|FOLDER\n", stderr);
    return 2;
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    int mode = -1;
    std::string screenshot, dictionaries;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; i++) {
        const std::string argument = Narrow(argv[i]);
        if (argument == "-mode" && i + 1 < argc) {
            const std::string value = Narrow(argv[++i]);
            if (value != "0" && value != "1" && value != "2")
                return Usage();
            mode = value[0] - '0';
        } else if (argument == "-dictionaries" && i + 1 < argc) {
            dictionaries = Narrow(argv[++i]);
        } else if (argument == "-screenshot" && i + 1 < argc) {
            screenshot = Narrow(argv[++i]);
        } else if (!argument.empty() && argument[0] == '-') {
            return Usage();
        } else {
            inputs.push_back(argument);
        }
    }
    if (inputs.empty())
        return Usage();
    std::string reason;
    if (!NSConnectDisplay(&reason)) {
        std::fprintf(stderr, "EditorViewer: no display: %s\n", reason.c_str());
        return 1;
    }
    NSAutoreleasePool pool;
    if (!dictionaries.empty())
        PelmUI::GetMorphologyHolder()->SetUserDictionariesFolder(
            PObj::CUnicodeString(dictionaries.data(), static_cast<int>(dictionaries.size()), PObj::CP_UTF8));
    EditorViewerTesting::CEditorViewer viewer(NSMakeRect(80, 80, 800, 600), mode);
    std::string error;
    if (!viewer.Open(inputs, error)) {
        std::fprintf(stderr, "EditorViewer: %s\n", error.c_str());
        return 1;
    }
    if (!screenshot.empty()) {
        // The window shown and laid out, then one idle pass.
        viewer.Run(1.0);
        viewer.IdlePass();
        if (!viewer.WriteSurface(screenshot)) {
            std::fprintf(stderr, "EditorViewer: cannot write %s\n", screenshot.c_str());
            return 1;
        }
        return 0;
    }
    viewer.RunUntilClosed();
    return 0;
}
