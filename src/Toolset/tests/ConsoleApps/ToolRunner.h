// Runs a console tool of the tests as a process, its standard output sent to a pipe, a new file, a
// file that already holds data or a terminal (a pseudo-terminal in raw mode), or closed, and collects
// what it wrote there and its exit code.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "PObj/Core.h"
#include "Toolset/System/SystemInfo.h"

namespace ToolRunner {

enum class Output { Pipe, NewFile, FileWithData, Terminal, Closed };

struct ToolRun {
    int exitCode = -1000;  // as the tool returned it, read back as a signed byte
    std::string output;    // the bytes it wrote to standard output
};

inline std::string Utf8(const PObj::CUnicodeString& text)
{
    const PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

class ToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/console-apps-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    ToolRun Run(const std::string& tool, std::vector<std::string> args, Output output = Output::Pipe)
    {
        const std::string program = Utf8(PObj::FileSystem::GetCurrentModuleDir()) + tool;
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The tool's settings store lies in the scratch folder.
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + (folder / "config").string(), "LANG=C.UTF-8"};
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string outPath = (folder / "out.txt").string();
        int readFd = -1;
        int childFd = -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (output == Output::Pipe) {
            int fds[2];
            EXPECT_EQ(0, pipe(fds));
            readFd = fds[0];
            childFd = fds[1];
        } else if (output == Output::Terminal) {
            readFd = posix_openpt(O_RDWR | O_NOCTTY);
            EXPECT_GE(readFd, 0);
            EXPECT_EQ(0, grantpt(readFd));
            EXPECT_EQ(0, unlockpt(readFd));
            childFd = open(ptsname(readFd), O_RDWR | O_NOCTTY);
            EXPECT_GE(childFd, 0);
            termios mode;
            tcgetattr(childFd, &mode);
            cfmakeraw(&mode);  // the bytes as the tool wrote them, no CR added before LF
            tcsetattr(childFd, TCSANOW, &mode);
        } else if (output == Output::Closed) {
            posix_spawn_file_actions_addclose(&actions, 1);
        } else {
            if (output == Output::FileWithData)
                WriteFile("out.txt", "old\n");
            const int flags = O_WRONLY | O_CREAT | (output == Output::NewFile ? O_TRUNC : O_APPEND);
            posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), flags, 0600);
        }
        if (childFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, childFd, 1);
            posix_spawn_file_actions_addclose(&actions, childFd);
            posix_spawn_file_actions_addclose(&actions, readFd);
        }
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(0, spawned) << program;
        ToolRun run;
        if (childFd >= 0) {
            close(childFd);
            char buffer[4096];
            for (;;) {
                const ssize_t n = read(readFd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;  // end of the pipe, or EIO once the terminal's last writer is gone
                run.output.append(buffer, static_cast<size_t>(n));
            }
            close(readFd);
        }
        int status = 0;
        while (spawned == 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFEXITED(status));
        run.exitCode = static_cast<signed char>(WEXITSTATUS(status));
        if (childFd < 0 && output != Output::Closed) {
            std::ifstream in(outPath, std::ios::binary);
            run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return run;
    }

    std::filesystem::path folder;
};

// The arguments joined for a failure message.
// The name of the processor architecture that logos show.
inline std::string Architecture()
{
    const PObj::CUnicodeString name = SystemInfo::GetProcessorArchitectureName(SystemInfo::GetProcessorArchitecture());
    return PObj::WideToUtf8(name.Ptr(), name.Length()).Ptr();
}

inline std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& a : args)
        text += "[" + a + "] ";
    return text;
}

}  // namespace ToolRunner
