// Runs the console probe as a process with its standard output sent to a file or a pipe.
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
#include <unistd.h>
#include <vector>

#include "PObj/Core.h"
#include "PObj/Strings.h"

// Starts ConsoleProbe as a child process and returns its exit code and output to the test. SetUp
// makes a scratch folder that holds the child's settings and its output file, Run may then be
// called several times, and TearDown deletes the folder. The program is looked for in the folder
// of the running test module, so both must be built into the same place.
extern char** environ;

namespace ConsoleTesting {

struct ProbeRun {
    // The start value lies outside the range of -128 to 127 that Run can store, so it cannot be
    // mistaken for a tool's result.
    int exitCode = -1000;  // as the tool returned it (a byte: -1 becomes 255)
    std::string output;    // the bytes written to standard output
};

enum class Output { Pipe, NewFile, FileWithData };

class ProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/console-test-XXXXXX";
        // mkdtemp writes the real name over the X characters, so the pattern must be a writable
        // string and is the folder's path only after the call.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override
    {
        // With an error code the call reports a failed deletion there instead of throwing.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    ProbeRun Run(const std::vector<std::string>& args, Output output = Output::Pipe)
    {
        const std::string program = PObj::WideToUtf8(PObj::FileSystem::GetCurrentModuleDir().Ptr(),
                                                     PObj::FileSystem::GetCurrentModuleDir().Length())
                                        .Ptr() +
                                    std::string("ConsoleProbe");
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of the vector above, which must not grow or go away
        // before posix_spawn has returned.
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        // The settings store of the child lies in the scratch folder.
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + (folder / "config").string(), "LANG=C"};
        // This list replaces the whole environment: the child inherits no variable of the test
        // process.
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string outPath = (folder / "out.txt").string();
        int pipeFds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (output == Output::Pipe) {
            EXPECT_EQ(0, pipe(pipeFds));
            // The actions run in the child in this order. The write end must become descriptor 1
            // before the original descriptor is closed.
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
            posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
            posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
        } else {
            if (output == Output::FileWithData)
                std::ofstream(outPath, std::ios::binary) << "old\n";
            // O_TRUNC empties what an earlier Run in the same test left behind, while O_APPEND
            // keeps the "old\n" just written. The temporary stream is closed at the end of its
            // statement, so that text is in the file before the child starts.
            const int flags = O_WRONLY | O_CREAT | (output == Output::NewFile ? O_TRUNC : O_APPEND);
            posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), flags, 0600);
        }
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ProbeRun run;
        EXPECT_EQ(0, spawned) << program;
        if (output == Output::Pipe) {
            // As long as this process holds the write end, read would never report the end of the
            // data.
            close(pipeFds[1]);
            char buffer[4096];
            ssize_t n;
            // The pipe is emptied before waiting for the child. A child with more output than the
            // pipe can hold would otherwise block while the test waits for it.
            while ((n = read(pipeFds[0], buffer, sizeof buffer)) != 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    break;
                run.output.append(buffer, static_cast<size_t>(n));
            }
            close(pipeFds[0]);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFEXITED(status));
        // The system passes on only the low byte of an exit code. Read as signed, 255 is -1 again
        // and 3 stays 3, but a code of 128 or more comes back negative.
        run.exitCode = static_cast<signed char>(WEXITSTATUS(status));
        if (output != Output::Pipe) {
            std::ifstream in(outPath, std::ios::binary);
            run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return run;
    }

    std::filesystem::path folder;
};

}  // namespace ConsoleTesting
