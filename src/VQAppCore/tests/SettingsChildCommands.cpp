// The settings commands of the child program of the application core's tests:
//   settings-save                 loads a settings store, changes members and objects, saves
//   settings-hold <milliseconds>  holds "ShellSettings.set" open for writing, prints "held", then
//                                 waits and closes it
//   settings-words <language> <word>...
//                                 loads a store, adds the words to its ignored words and saves
//   defaults-set <key> <value>    writes the number into the user defaults
//   document-setting-set <key> <value>
//                                 writes the number into the document settings
#include <cstdio>
#include <cwchar>
#include <thread>

#include "PObj/Archive.h"
#include "PObj/Strings.h"
#include "SettingsTestObjects.h"
#include "Cocoa/NSNumber.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ShellSettings.h"
#include "Wemu/SetupBaseAutoSync.h"

int RunSettingsCommand(int argc, wchar_t** argv);

int RunSettingsCommand(int argc, wchar_t** argv)
{
    const wchar_t* command = argv[1];
    if (wcscmp(command, L"settings-save") == 0 && argc == 2) {
        SettingsTesting::CTestObjectsRegistration objects;
        CShellSettings settings;
        settings.Load();
        settings.SaveToPath = L"/child/documents";
        settings.ShowMainBar = false;
        settings.ProcessingMode = Engine::OPPM_Analyze;
        settings.LastRelativeScale = ST_Height;
        settings.PageSplitterRatio = PObj::rational(2, 3);
        settings.AddToBatchDialogsMRU(L"/child/batch");
        settings.EditorViewSettings->SetDefaultTextFontNameAndFamily(L"Child Font", FF_Modern);
        settings.ImageViewSettings->SetDraftMode(true);
        settings.OverViewScale->SetScale(250);
        settings.Save();
        return 0;
    }
    if (wcscmp(command, L"settings-words") == 0 && argc >= 4) {
        SettingsTesting::CTestObjectsRegistration objects;
        CShellSettings settings;
        settings.Load();
        for (int i = 3; i < argc; i++)
            settings.IgnoredWordsStorage->AddWord(argv[i], argv[2]);
        settings.Save();
        return 0;
    }
    if (wcscmp(command, L"settings-hold") == 0 && argc == 3) {
        PObj::CFile file;
        if (!file.Open(CShellSettings::GetSettingsFileName(), PObj::CFile::modeReadWrite, PObj::CFile::shareExclusive))
            return 3;
        printf("held\n");
        fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(wcstol(argv[2], nullptr, 10)));
        file.Close();
        return 0;
    }
    if (wcscmp(command, L"document-setting-set") == 0 && argc == 4) {
        VQDocumentSettings::instance()->setValueForKey(
            NSNumber::numberWithInt(static_cast<int>(wcstol(argv[3], nullptr, 10))).get(), argv[2]);
        return 0;
    }
    if (wcscmp(command, L"defaults-set") == 0 && argc == 4) {
        UserDefaults::SetNumber(argv[2], static_cast<double>(wcstol(argv[3], nullptr, 10)));
        return 0;
    }
    return -1;
}
