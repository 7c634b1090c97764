// Writes the sample page of the README and run.sh: two columns of English text, a small ruled
// table and a picture, at 300 dpi.
//
//   PelmarkSamplePage <file.png> [seed]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PageGenerator.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: PelmarkSamplePage <file.png> [seed]\n");
        return 2;
    }
    const unsigned seed = argc == 3 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    PageGenerator::CPage page = PageGenerator::TwoColumnPage(seed, 120, true);
    if (!PageGenerator::WritePng(page, argv[1])) {
        fprintf(stderr, "PelmarkSamplePage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
