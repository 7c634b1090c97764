// The programs the tests' private desktop names for mail and documents: records its arguments
// ("--" first, then one a line) in the file named by its first argument, and keeps a copy of each
// file it was handed (a path, or a mailto URL's attachment) beside that record as copy-<n>.
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

std::string Decoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsFile(const std::string& path)
{
    struct stat info;
    return !path.empty() && path[0] == '/' && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string record = argv[1];
    const std::string folder = record.substr(0, record.rfind('/') + 1);
    std::ofstream out(record, std::ios::app);
    out << "--\n";
    static int copies = 0;
    for (int i = 2; i < argc; i++) {
        const std::string argument = argv[i];
        out << argument << "\n";
        std::string file = argument;
        const std::string mailto = "mailto:?attach=";
        if (argument.rfind(mailto, 0) == 0)
            file = Decoded(argument.substr(mailto.size()));
        if (IsFile(file)) {
            struct stat info;
            std::string copy;
            do
                copy = folder + "copy-" + std::to_string(copies++);
            while (stat(copy.c_str(), &info) == 0);
            std::ifstream in(file, std::ios::binary);
            std::ofstream(copy, std::ios::binary) << in.rdbuf();
        }
    }
    return 0;
}
