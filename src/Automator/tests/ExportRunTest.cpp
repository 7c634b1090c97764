// The export run's paths and the record ExportTo receives, with scripted handlers; the collection
// of exported files.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "ActionKit/AVQAeteResourceController.h"
#include "ActionTesting.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSURL.h"
#include "MacResKit/MacResKit.h"
#include "VQSharedLib/TypesConverter.h"

using namespace ActionTesting;

// How the output path follows from name, merging and input. "Report.DOCX" already has the
// extension, in whatever case, and stays; "Report.txt" has another one and gets .docx added. With
// no name, merging takes the first input's name, so "scan one.tiff" gives "scan one.docx", or the
// untitled name when there is no input. Without merging the path is the folder itself.
TEST(ExportRun, OutputPaths)
{
    struct Case {
        const char* name;   // AVQKeySaveFileName
        bool merge;
        std::vector<std::string> input;
        std::string expected;  // below the folder "/out"
    };
    const std::string untitled = MSG_UNTITLED_BATCH_NAME->utf8();
    const std::vector<Case> cases = {
        {"Report.DOCX", true, {"/in/a.png"}, "/out/Report.DOCX"},
        {"Report", true, {"/in/a.png"}, "/out/Report.docx"},
        {"Report.txt", false, {"/in/a.png"}, "/out/Report.txt.docx"},
        {"", false, {"/in/a.png"}, "/out"},
        {"", true, {"/in/scan one.tiff", "/in/b.png"}, "/out/scan one.docx"},
        {"", true, {}, "/out/" + untitled + ".docx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto action = NewAction({{"AVQKeySavePath", NSStr("/out")},
                                 {"AVQKeySaveFileName", NSStr(c.name)},
                                 {"AVQMergeFiles", NSNumber::numberWithBool(c.merge)}});
        auto input = NSMutableArray::array();
        for (const std::string& path : c.input)
            input->addObject(NSStr(path).get());
        EXPECT_EQ(action->outputFile(input.get())->utf8(), c.expected);
    }
    // The tilde is replaced by the home folder. The name is given, so the empty input list does
    // not matter here.
    auto home = NewAction({{"AVQKeySavePath", NSStr("~/Documents")}, {"AVQKeySaveFileName", NSStr("x")}});
    EXPECT_EQ(home->outputFile(NSArray::array().get())->utf8(), std::string(getenv("HOME")) + "/Documents/x.docx");
}

TEST(ExportRun, ModifiedPathCountsPastExistingFiles)
{
    const std::string folder = NewFolder("modified");
    WriteFile(folder + "/a.docx", "1");
    WriteFile(folder + "/a_1.docx", "2");
    // With replacing off, the number goes up until a name is free: a.docx and a_1.docx exist, so
    // the answer is a_2.docx.
    auto keep = NewAction({{"AVQReplaceExistingFile", NSNumber::numberWithBool(false)}});
    EXPECT_EQ(keep->modifiedPath(NSStr(folder + "/a.docx").get())->utf8(), folder + "/a_2.docx");
    // Without a stored setting the action replaces. The path then comes back unchanged, and the
    // existing file is deleted by the call, so asking for the path is not free of effects.
    auto replace = NewAction();
    EXPECT_EQ(replace->modifiedPath(NSStr(folder + "/a.docx").get())->utf8(), folder + "/a.docx");
    EXPECT_FALSE(std::filesystem::exists(folder + "/a.docx"));
}

namespace {

// Handlers of an application that opens everything and exports at once; ExportTo's record is kept.
struct ExportRecorder {
    std::vector<std::string> calls;
    std::map<std::string, std::string> record;
    std::map<std::string, std::string> storedDuringCall;
    std::string outputFolder;
    std::string exportError;
    TestDocxAction* action = nullptr;

    ScriptedHandlers::Handler handler()
    {
        return [this](const std::string& name, const NSAppleEventDescriptor* arguments) {
            calls.push_back(name);
            // A name without a branch below answers with this default outcome, which the run takes
            // as success.
            VQScriptHandlerOutcome reply;
            if (name == "ismainapplicationactive")
                reply.result = NSAppleEventDescriptor::descriptorWithBoolean(true);
            else if (name == "ismainapplicationbusy" || name == "setautorecognize")
                reply.result = NSAppleEventDescriptor::descriptorWithBoolean(false);
            else if (name == "outputdir")
                reply.result = NSAppleEventDescriptor::descriptorWithFileURL(
                    NSURL::fileURLWithPath(NSStr(outputFolder).get(), true).get());
            else if (name == "exportto") {
                // Descriptor lists count from 1, so index 2 is the second argument, the export
                // record.
                NSRef<NSDictionary> fields = TypesConverter::dictionary(arguments->descriptorAtIndex(2));
                NSRef<NSArray> keys = fields->allKeys();
                for (NSUInteger i = 0; i < keys->count(); ++i)
                    record[keys->objectAtIndex(i)->description()->utf8()] =
                        fields->objectForKey(keys->objectAtIndex(i))->description()->utf8();
                // The keys have to be noted during the call, since the action drops some of them
                // afterwards. The names are enough, so the values stay empty.
                NSRef<NSArray> stored = action->vqParameters()->allKeys();
                for (NSUInteger i = 0; i < stored->count(); ++i)
                    storedDuringCall[stored->objectAtIndex(i)->description()->utf8()] = "";
                if (!exportError.empty()) {
                    reply.errorNumber = -1;
                    reply.briefMessage = exportError;
                }
            }
            return reply;
        };
    }
};

}  // namespace

// The action adds five keys to its parameters for ExportTo and removes them when the call is over.
// The test looks at both moments: the recorder notes the stored keys inside the call, and the
// parameters are read again after the run.
TEST(ExportRun, ExportCallKeysAreThereOnlyDuringTheCall)
{
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replacing" : "keeping");
        VirtualClock clock;
        const std::string out = NewFolder("keys-out");
        ExportRecorder recorder;
        recorder.outputFolder = NewFolder("not-private");
        auto action = NewAction({{"AVQKeySavePath", NSStr(out)}, {"AVQReplaceExistingFile", NSNumber::numberWithBool(replace)}});
        recorder.action = action.get();
        // Declared after the recorder, so it is destroyed first and the handler does not outlast
        // the object it points to.
        ScriptedHandlers handlers(recorder.handler());
        // The input file does not exist, so opening is answered here with success and no
        // application is needed. The empty function set after the run keeps this from reaching
        // other tests.
        AVQWorkspace::setOpenerForTesting([](const std::string&) { return true; });
        NSRef<NSDictionary> error;
        action->runWithInput(NSArray::arrayWithObjects({NSStr("/in/a.png").get()}).get(), nullptr, &error);
        AVQWorkspace::setOpenerForTesting({});
        EXPECT_EQ(recorder.record["exportFormat"], "40619");
        EXPECT_EQ(recorder.record["useInternalFormatCocoaKey"], "1");
        EXPECT_EQ(recorder.record["useScriptFolderAsOutput"], "1");
        EXPECT_EQ(recorder.record["PutErrorLogDictionaryInOutput"], "1");
        // The opposite of the replace setting: when old files are to be kept, the application is
        // asked to find free names; when they are replaced, names stay as they are.
        EXPECT_EQ(recorder.record["CorrectFileNamesInScriptDirectory"], replace ? "0" : "1");
        EXPECT_EQ(recorder.record.count("AVQKeySavePath"), 1u);
        EXPECT_EQ(recorder.record.count("AVQKeyViewMode"), 0u) << "only stored keys travel";
        for (const char* key : {"exportFormat", "useInternalFormatCocoaKey", "useScriptFolderAsOutput",
                                "PutErrorLogDictionaryInOutput", "CorrectFileNamesInScriptDirectory"}) {
            EXPECT_EQ(recorder.storedDuringCall.count(key), 1u) << key;
            EXPECT_EQ(action->parameters()->objectForKey(NSStr(key).get()), nullptr) << key;
        }
        // The output folder is not a private folder of the user's temporary folder: nothing is
        // collected from it, and the user is told.
        EXPECT_EQ(recorder.calls.back(), "setautorecognize");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->objectForKey(NSStr("OSAScriptErrorMessage").get())->description()->utf8(),
                  MSG_ERROR_WHILE_PROCESS_FILES->utf8());
    }
}

// Three moves in turn: one that succeeds, one whose source is missing, and one into a folder
// without write permission. After each failed move the destination must hold what it held before.
TEST(ExportRun, ReplacingKeepsTheOldFileWhenTheMoveFails)
{
    const std::string folder = NewFolder("replace");
    WriteFile(folder + "/old.docx", "the user's file");
    WriteFile(folder + "/new.docx", "exported");
    std::string reason;
    EXPECT_TRUE(AVQReplaceFile(folder + "/new.docx", folder + "/old.docx", &reason)) << reason;
    EXPECT_EQ(ReadFile(folder + "/old.docx"), "exported");
    EXPECT_FALSE(std::filesystem::exists(folder + "/new.docx"));
    // A source that cannot be moved leaves the destination as it was.
    EXPECT_FALSE(AVQReplaceFile(folder + "/missing.docx", folder + "/old.docx", &reason));
    // The text is still that of the first move, which shows that the destination was not removed
    // ahead of the failing one.
    EXPECT_EQ(ReadFile(folder + "/old.docx"), "exported");
    EXPECT_FALSE(reason.empty());
    // Into a folder that cannot take it (no write permission): the old file stays.
    const std::string locked = NewFolder("locked");
    WriteFile(locked + "/a.docx", "kept");
    WriteFile(folder + "/a.docx", "new");
    chmod(locked.c_str(), 0500);
    // Root may write regardless of the mode, so for root the move would succeed and the check is
    // left out.
    if (access((locked + "/x").c_str(), F_OK) != 0 && geteuid() != 0) {
        EXPECT_FALSE(AVQReplaceFile(folder + "/a.docx", locked + "/a.docx", &reason));
        EXPECT_EQ(ReadFile(locked + "/a.docx"), "kept");
    }
    // Without write permission the folder could not be emptied when the test folders are removed
    // at the end.
    chmod(locked.c_str(), 0700);
}

// A folder counts when it lies inside the private temporary folder, once links are followed, and
// others cannot write into it. Each folder made here breaks one of these conditions, apart from
// the first.
TEST(ExportRun, CollectsOnlyFromPrivateFolders)
{
    const std::string temporary = AVQPrivateTemporaryFolder();
    const std::string inside = temporary + "/collect-inside";
    std::filesystem::create_directories(inside);
    // The mode of a new folder depends on the process's umask, so it is set outright.
    chmod(inside.c_str(), 0700);
    const std::string shared = temporary + "/collect-shared";
    std::filesystem::create_directories(shared);
    chmod(shared.c_str(), 0777);
    const std::string link = temporary + "/collect-link";
    // Making the link fails if the name is taken, so a link from an earlier round is removed
    // first.
    std::filesystem::remove(link);
    // NewFolder makes its folders beside the temporary folder, not in it, so the link's own path
    // looks right but its target lies outside.
    std::filesystem::create_directory_symlink(NewFolder("elsewhere"), link);
    std::string resolved;
    EXPECT_TRUE(AVQIsCollectableFolder(inside, &resolved));
    EXPECT_FALSE(AVQIsCollectableFolder(shared, &resolved)) << "writable by others";
    EXPECT_FALSE(AVQIsCollectableFolder(link, &resolved)) << "leads out of the temporary folder";
    EXPECT_FALSE(AVQIsCollectableFolder(NewFolder("outside"), &resolved));
    EXPECT_FALSE(AVQIsCollectableFolder(temporary, &resolved)) << "the temporary folder itself";
    EXPECT_FALSE(AVQIsCollectableFolder("", &resolved));

    // The application's temporary folder in its data folder, while that is private.
    const std::string data = AVQApplicationDataFolder();
    const std::string own = data + "/Pelmark-collect/scriptDir";
    std::filesystem::create_directories(own);
    // Just the data folder's mode changes between the next two checks, while the inner folder
    // stays the same. A folder is therefore judged by what stands above it as well.
    chmod(data.c_str(), 0700);
    EXPECT_TRUE(AVQIsCollectableFolder(own, &resolved));
    chmod(data.c_str(), 0777);
    EXPECT_FALSE(AVQIsCollectableFolder(own, &resolved)) << "a data folder others may write into";
    // The data folder is shared by the process, so it is made private again for the tests that
    // follow.
    chmod(data.c_str(), 0700);
}

// The path must be the private folder, a slash, 36 characters of name and the six of ".plist".
TEST(ExportRun, TheInputListIsPrivate)
{
    const std::string path = AVQExportToActionBase::pathForTemporaryPlistFile();
    EXPECT_EQ(path.substr(0, AVQPrivateTemporaryFolder().size()), AVQPrivateTemporaryFolder());
    EXPECT_EQ(path.substr(path.size() - 6), ".plist");
    EXPECT_EQ(path.size(), AVQPrivateTemporaryFolder().size() + 1 + 36 + 6);
    struct stat info {};
    ASSERT_EQ(stat(AVQPrivateTemporaryFolder().c_str(), &info), 0);
    // The mask leaves the permission bits without the file type; 0700 keeps everyone but the owner
    // from listing or entering the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}
