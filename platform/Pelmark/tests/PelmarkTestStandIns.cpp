// Loaded into Pelmark by the process tests (LD_PRELOAD): registers the same stand-ins the
// application core's tests register for the two view-library objects no module provides yet, the
// text editor's view settings ("PelmUI.EditorViewSettings") and the custom dictionary finder.
#include "SettingsTestObjects.h"

namespace {

// For the life of the process.
SettingsTesting::CTestObjectsRegistration* const standIns = new SettingsTesting::CTestObjectsRegistration(true);

}  // namespace
