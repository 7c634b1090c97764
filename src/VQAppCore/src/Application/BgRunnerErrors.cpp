// The background executor's errors in the main log. (The executor's own header: kept apart from
// the engine's session header, whose synchronisation record has the same name.)
#include "BgRunner/BgRunnerBase.h"
#include "PObj/Base.h"
#include "PObj/StringLists.h"
#include "Toolset/Diagnostics/Log.h"
#include "VQAppCore/PelmApp.h"

void CPelmApp::OnBgRunnerNewErrorMessage(int, long long)
{
    PObj::CPtr<IBgRunnerErrorsStorage> storage = PObj::CreateObject<IBgRunnerErrorsStorage>(BgRunnerErrorsStorageClassName);
    PObj::CArray<PObj::CUnicodeString> errors;
    storage->GetErrors(errors);
    if (errors.Size() == 0)
        return;
    DebugTools::GetLog() << L"Background Executor errors: " << PObj::JoinStrings(errors, PObj::DefaultDelimiter())
                         << L"\r\n";
}
