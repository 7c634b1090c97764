// The PDF passwords of the document settings in the credential store: a private session bus and
// keyring daemon in a home of the test's own, the program Pelmark exporting with the stored
// password, and the settings without any Secret Service.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Cocoa/CredentialStore.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "ExportFixture.h"
#include "PageGenerator.h"
#include "SettingsTesting.h"
#include "VQAppCore/DocumentSettings.h"

extern char** environ;

namespace {

// SetPasswords writes the same two keys out as wide literals. The spellings must agree letter for
// letter, or Stored and the keyring lookups would ask for a key nothing was stored under.
const char* const OpenKey = "exportPdfOpenDocumentSequrityPassword";
const char* const PermissionKey = "exportPdfCopyDocumentSequrityPassword";

NSRef<NSString> text(const std::string& value)
{
    return NSString::stringWithUTF8String(value.c_str());
}

// A started process of the test; its input and output through pipes when asked.
struct CProcess {
    // Stays -1 while nothing is running. Stop signals a pid above 0 only, which matters because
    // kill with -1 would reach every process the user may signal.
    pid_t pid = -1;
    // The test's own pipe ends: input writes to the child's standard input, output reads its
    // standard output, and -1 stands for a stream that is not piped.
    int input = -1;
    int output = -1;
};

// Starts the program through posix_spawnp, which looks its name up in PATH, with exactly the
// environment given and nothing inherited. A failure leaves pid at -1, so callers check pid before
// they use the pipes.
CProcess Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, bool pipeInput,
               bool pipeOutput)
{
    CProcess process;
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends themselves out of the started program; the dup2 actions below
    // give it copies as descriptors 0 and 1. Without the flag the child would also hold the
    // writing end of its own input and would not see that input end.
    if ((pipeInput && pipe2(in, O_CLOEXEC) != 0) || (pipeOutput && pipe2(out, O_CLOEXEC) != 0))
        return process;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so /dev/null is the input unless the pipe
    // replaces it in the next step.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (pipeInput)
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (pipeOutput)
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Both arrays borrow the characters of the caller's strings, which outlive the call, and each
    // must end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawnp(&process.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        process.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here once it has its copies. If the test kept out[1] open, a
    // read of the output would wait for ever instead of returning 0 when the program dies.
    if (pipeInput) {
        close(in[0]);
        process.input = in[1];
    }
    if (pipeOutput) {
        close(out[1]);
        process.output = out[0];
    }
    return process;
}

// Works on a process that was not started or has already been stopped, since the descriptors and
// the pid are tested first and all set back to -1 at the end.
void Stop(CProcess& process)
{
    if (process.input >= 0)
        close(process.input);
    if (process.output >= 0)
        close(process.output);
    if (process.pid > 0) {
        kill(process.pid, SIGTERM);
        int status = 0;
        // Waiting reaps the child and lets the caller delete its folders knowing that it has
        // ended.
        waitpid(process.pid, &status, 0);
    }
    process = CProcess();
}

// Every file below the folder that holds the text.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& needle)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        // Sockets, such as the one the bus listens on, are no regular files and are passed over.
        // The search compares raw bytes, so it finds a password in clear but not an encoded one.
        if (it->is_regular_file(error) &&
            EngineTesting::FileBytes(it->path().string()).find(needle) != std::string::npos)
            found.push_back(it->path().string());
    }
    return found;
}

// A process keeps the session bus it first connected to: the bus and the keyring daemon are started
// once for the test program, in a home of their own, and stopped when it ends.
class DocumentSettingsPassword : public SettingsTesting::CSettingsTest {
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp writes the final name into this array, so it must be a modifiable copy and not a
        // pointer to the literal.
        char pattern[] = "/tmp/pelm-keyring-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        keyringHome = pattern;
        std::filesystem::create_directories(keyringHome + "/home");
        std::filesystem::create_directories(keyringHome + "/run");
        // The folder serves as XDG_RUNTIME_DIR, which has to be accessible to its owner alone.
        chmod((keyringHome + "/run").c_str(), 0700);
    }
    static void TearDownTestSuite()
    {
        // The keyring daemon is a client of the bus and goes first; the folder goes last, when
        // neither daemon can write to it any more. Stop does nothing if no test started them.
        Stop(keyring);
        Stop(bus);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::filesystem::remove_all(keyringHome);
    }
    void SetUp() override
    {
        CSettingsTest::SetUp();
        // Each test begins without a bus, even after an earlier one has started it; StartKeyring
        // sets the address again for the tests that need it.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        CCredentialStore::reset();
    }
    void TearDown() override
    {
        // The settings object is shared by the tests, so this test's passwords must leave it. The
        // store is emptied first because the reload takes the passwords from there.
        CCredentialStore::reset();
        VQDocumentSettings::instance()->reload();
        CSettingsTest::TearDown();
    }

    // The environment of the test's programs: the test's home, the private bus.
    std::vector<std::string> Environment(const std::string& home) const
    {
        // The parameter chooses whose settings a program sees, while the runtime folder and the
        // bus are the keyring's in either case. Pelmark run with the test's folder therefore reads
        // that test's user defaults but reaches the shared keyring.
        std::vector<std::string> environment = {
            "HOME=" + home + "/home", "XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data",
            "XDG_RUNTIME_DIR=" + keyringHome + "/run", "TMPDIR=" + home, "PATH=" + std::string(getenv("PATH")),
            "DBUS_SESSION_BUS_ADDRESS=" + address, "OMP_THREAD_LIMIT=1"};
        // A sanitizer build's options (and suppressions) go on to the programs the test starts.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char* value = getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        return environment;
    }

    // A session bus of the test's own (nothing activated on demand) and the keyring daemon on it,
    // its login keyring unlocked with a throwaway password.
    void StartKeyring()
    {
        // The daemons start with the first test that asks and serve the later ones, which just set
        // the address and wait for an answer. The assertions here leave this function only, so
        // callers must test HasFatalFailure afterwards.
        if (bus.pid <= 0) {
            const std::string config = keyringHome + "/bus.conf";
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete before the daemon reads it.
            std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                     "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                     "<busconfig><type>session</type><listen>unix:dir="
                                  << keyringHome << "/run</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                  << "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  << "<allow own=\"*\"/></policy></busconfig>\n";
            // With --nofork the daemon remains the direct child whose pid Stop can signal; its
            // address arrives on the piped standard output.
            bus = Spawn({"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"},
                        Environment(keyringHome), false, true);
            ASSERT_GT(bus.pid, 0);
            char buffer[512];
            std::string line;
            ssize_t n;
            // The address may arrive in pieces, so reading goes on to the first line end. A result
            // of 0 or less, when the daemon has quit, ends the loop and the next assertion reports
            // it.
            while (line.find('\n') == std::string::npos && (n = read(bus.output, buffer, sizeof buffer)) > 0)
                line.append(buffer, static_cast<size_t>(n));
            ASSERT_NE(std::string::npos, line.find('\n')) << "no bus address";
            // Must be set before the keyring's environment is built below, as Environment copies
            // it into DBUS_SESSION_BUS_ADDRESS.
            address = line.substr(0, line.find('\n'));

            keyring = Spawn({"gnome-keyring-daemon", "--unlock", "--components=secrets", "--foreground"},
                            Environment(keyringHome), true, false);
            ASSERT_GT(keyring.pid, 0);
            const std::string throwaway = "throwaway-login";
            ASSERT_EQ(static_cast<ssize_t>(throwaway.size()), write(keyring.input, throwaway.data(), throwaway.size()));
            // The daemon takes its password from standard input, and closing the pipe marks the
            // end of it. The -1 that follows keeps Stop from closing a descriptor number that may
            // by then belong to something else.
            close(keyring.input);
            keyring.input = -1;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        // The service is there once it opens a session.
        for (int attempt = 0; attempt < 100; attempt++) {
            CCredentialStore::reset();
            if (CCredentialStore::usesSecretService())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "the keyring daemon did not answer on the private bus";
    }

    void SetPasswords(const std::string& open, const std::string& permission)
    {
        VQDocumentSettings* settings = VQDocumentSettings::instance();
        settings->setValueForKey(NSNumber::numberWithBool(true).get(), L"exportPdfOpenDocumentSequrity");
        settings->setValueForKey(text(open).get(), L"exportPdfOpenDocumentSequrityPassword");
        settings->setValueForKey(NSNumber::numberWithBool(true).get(), L"exportPdfCopyDocumentSequrity");
        settings->setValueForKey(text(permission).get(), L"exportPdfCopyDocumentSequrityPassword");
    }

    std::string Stored(const char* key)
    {
        NSRef<NSString> value = NSDynamicCast<NSString>(VQDocumentSettings::instance()->valueForKey(
            PObj::CUnicodeString(std::wstring(key, key + strlen(key)).c_str())));
        return value ? value->UTF8String() : std::string("<none>");
    }

    // Static because the daemons and their folder belong to the whole suite, while gtest makes a
    // new fixture object for each test.
    static inline std::string keyringHome;
    static inline CProcess bus;
    static inline CProcess keyring;
    static inline std::string address;
};

TEST_F(DocumentSettingsPassword, TheKeyringKeepsOneItemPerKeyAndScope)
{
    StartKeyring();
    if (HasFatalFailure())
        return;
    // The scope is just a string to the store here: no such document is created.
    const std::string document = folder + "/Document One";
    struct {
        const char* key;
        std::string scope;
        const char* password;
    } const items[] = {
        {OpenKey, CCredentialStore::GlobalScope, "global-opening"},
        {OpenKey, document, "document-opening"},
        {PermissionKey, CCredentialStore::GlobalScope, "global-changing"},
    };
    for (const auto& item : items)
        ASSERT_TRUE(CCredentialStore::storePassword(item.key, item.scope, item.password)) << item.key;
    // Read back from the keyring, not from this process's memory.
    CCredentialStore::reset();
    for (const auto& item : items)
        EXPECT_EQ(item.password, CCredentialStore::passwordForKey(item.key, item.scope).value_or("<none>"))
            << item.key << " " << item.scope;
    // The changing password exists under the global scope, yet the document's scope does not fall
    // back to it.
    EXPECT_FALSE(CCredentialStore::passwordForKey(PermissionKey, document));
    // Removing one item (an empty password) leaves the others.
    ASSERT_TRUE(CCredentialStore::storePassword(OpenKey, document, ""));
    CCredentialStore::reset();
    EXPECT_FALSE(CCredentialStore::passwordForKey(OpenKey, document));
    EXPECT_EQ("global-opening", CCredentialStore::passwordForKey(OpenKey, CCredentialStore::GlobalScope).value_or(""));
}

TEST_F(DocumentSettingsPassword, ThePasswordReachesTheKeyringAndTheExportAndNoFile)
{
    if (!EngineTesting::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    StartKeyring();
    if (HasFatalFailure())
        return;
    // Long, unusual strings, so that the byte search at the end cannot hit one by chance.
    const std::string open = "Quill7-opening-Secret";
    const std::string permission = "Quill7-changing-Secret";
    SetPasswords(open, permission);
    ASSERT_TRUE(CCredentialStore::usesSecretService());
    // The keyring holds them under "global"; the settings read them back after a reload.
    CCredentialStore::reset();
    EXPECT_EQ(open, CCredentialStore::passwordForKey(OpenKey, "global").value_or(""));
    EXPECT_EQ(permission, CCredentialStore::passwordForKey(PermissionKey, "global").value_or(""));
    VQDocumentSettings::instance()->reload();
    EXPECT_EQ(open, Stored(OpenKey));

    // The program exports with the switch of the user defaults and the password of the keyring.
    const std::string page = folder + "/page.png";
    PageGenerator::CPage generated = PageGenerator::TwoColumnPage(21, 90, false);
    ASSERT_TRUE(PageGenerator::WritePng(generated, page));
    const std::string pdf = folder + "/out.pdf";
    // env -i empties the environment first, so the program gets the listed variables and nothing
    // of the session the tests run in.
    std::vector<std::string> arguments = {"env", "-i"};
    for (const std::string& e : Environment(folder))
        arguments.push_back(e);
    arguments.insert(arguments.end(), {SettingsTesting::Narrow(PObj::FileSystem::GetCurrentModuleDir()) + "Pelmark",
                                       "-file", page, "-lang", "English", "-out", pdf});
    ASSERT_EQ(0, EngineTesting::RunTool(arguments, folder + "/run.log")) << EngineTesting::FileBytes(folder + "/run.log");
    // qpdf ends with 0 here when the file needs a password that was not supplied; an unencrypted
    // file gives another status.
    EXPECT_EQ(0, EngineTesting::RunTool({"qpdf", "--requires-password", pdf}));
    EXPECT_EQ(0, EngineTesting::RunTool({"qpdf", "--password=" + open, "--check", pdf}));
    // The counterpart of the check before: without it, a file that opens with any password would
    // pass.
    EXPECT_NE(0, EngineTesting::RunTool({"qpdf", "--password=wrong", "--check", pdf}));

    // No plist, user defaults, log or trace of the home holds either password in clear.
    for (const std::string& secret : {open, permission}) {
        EXPECT_EQ(std::vector<std::string>(), FilesHolding(folder, secret)) << secret;
        EXPECT_EQ(std::vector<std::string>(), FilesHolding(keyringHome, secret)) << secret;
    }
    // Shows that the program did write its configuration below the searched folder, so the empty
    // search results mean something.
    EXPECT_TRUE(std::filesystem::exists(folder + "/config/Pelmark"));
}

TEST_F(DocumentSettingsPassword, WithoutASecretServiceThePasswordsStayInMemoryWithOneWarning)
{
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::vector<std::string> lines;
    // The hook holds a reference to the local list and must be taken off before the test returns.
    NSLogSetHook([&lines](const std::string& line) { lines.push_back(line); });
    SetPasswords("Memory-only-opening", "Memory-only-changing");
    // The reload rereads the settings, but the store is not reset, so its memory is the one place
    // the passwords can come from.
    VQDocumentSettings::instance()->reload();
    EXPECT_EQ("Memory-only-opening", Stored(OpenKey));
    EXPECT_EQ("Memory-only-changing", Stored(PermissionKey));
    NSLogSetHook(nullptr);
    EXPECT_FALSE(CCredentialStore::usesSecretService());
    int warnings = 0;
    // Each comparison adds 0 or 1. Two passwords were stored and the settings reloaded, and still
    // one line may carry the warning.
    for (const std::string& line : lines)
        warnings += line.find("in memory only") != std::string::npos;
    EXPECT_EQ(1, warnings);
    for (const char* secret : {"Memory-only-opening", "Memory-only-changing"})
        EXPECT_EQ(std::vector<std::string>(), FilesHolding(folder, secret)) << secret;
}

}  // namespace
