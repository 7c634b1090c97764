// The frame viewer's end-to-end tests: the program, three generated pages, its output.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PageGenerator.h"

namespace FrameViewerTesting {

inline std::string viewer()
{
    return (std::filesystem::path(PELM_BINARY_DIR) / "FrameViewer").string();
}

// Three sample pages as PNG files in a new folder (with a table and a picture below the text when
// asked).
inline std::string PagesFolder(bool tableAndPicture = false)
{
    char pattern[] = "/tmp/pelm-viewer-XXXXXX";
    if (!mkdtemp(pattern))
        return std::string();
    const std::string folder = pattern;
    for (unsigned seed = 1; seed <= 3; seed++) {
        PageGenerator::CPage page = PageGenerator::TwoColumnPage(seed, 40, tableAndPicture);
        PageGenerator::WritePng(page, folder + "/page" + std::to_string(seed) + ".png");
    }
    return folder;
}

// The lines of the output that begin with the prefix.
inline std::vector<std::string> Lines(FILE* output, std::vector<std::string>& read)
{
    std::vector<std::string> lines;
    char line[1024];
    while (fgets(line, sizeof line, output)) {
        const std::string text = std::string(line).substr(0, std::string(line).find('\n'));
        if (text.rfind("state ", 0) == 0)
            lines.push_back(text);
        else if (text.rfind("read ", 0) == 0)
            read.push_back(text);
    }
    return lines;
}

inline std::string Expected(int step, int page)
{
    const std::string n = std::to_string(page);
    return "state " + std::to_string(step) + ": overview=" + n + " zoom=" + n + " image=" + n + " editor=" + n + " list=" + n +
           " title=FrameViewer [" + n + "] - ";
}

}  // namespace FrameViewerTesting
