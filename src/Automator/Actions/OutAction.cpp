// The principal class of one export action module; the build makes one module per format.
#include "ActionKit/AVQExportToActionBase.h"
#include "ActionKit/AVQExportPanels.h"
#include "VQSharedLib/SharedNames.h"

#if defined(PELM_ACTION_DocxOutAction)
// Each branch sets the same four macros, and the code below uses nothing else of the format. With
// PELM_ACTION_DocxOutAction defined, the module gets this class, the Word panel, ExportFormatDocX
// and "docx". A new format needs all four; without a known define the build stops at the #error.
#define ACTION_CLASS AVQDocxOutActionAction
#define ACTION_PANEL AVQWordExportSettingsViewController
#define ACTION_FORMAT ExportFormatDocX
#define ACTION_EXTENSION "docx"
#elif defined(PELM_ACTION_RtfOutAction)
#define ACTION_CLASS AVQRtfOutActionAction
#define ACTION_PANEL AVQRtfExportSettingsViewController
#define ACTION_FORMAT ExportFormatRtf
#define ACTION_EXTENSION "rtf"
#elif defined(PELM_ACTION_EpubOutAction)
#define ACTION_CLASS AVQEpubOutActionAction
#define ACTION_PANEL AVQEpubExportSettingsViewController
#define ACTION_FORMAT ExportFormatEpub
#define ACTION_EXTENSION "epub"
#elif defined(PELM_ACTION_Fb2OutAction)
#define ACTION_CLASS AVQFb2OutActionAction
#define ACTION_PANEL AVQFb2ExportSettingsViewController
#define ACTION_FORMAT ExportFormatFb2
#define ACTION_EXTENSION "fb2"
#elif defined(PELM_ACTION_TxtOutAction)
#define ACTION_CLASS AVQTxtOutActionAction
#define ACTION_PANEL AVQPlainTextExportSettingsViewController
#define ACTION_FORMAT ExportFormatTxt
#define ACTION_EXTENSION "txt"
#elif defined(PELM_ACTION_PptxOutAction)
#define ACTION_CLASS AVQPptxOutActionAction
#define ACTION_PANEL AVQPowerPointExportSettingsViewController
#define ACTION_FORMAT ExportFormatPptX
#define ACTION_EXTENSION "pptx"
#else
#error "the module's action is not named"
#endif

namespace {

// The class name is a macro, so every module has a distinct class although the source is the same.
class ACTION_CLASS : public AVQExportToActionBase {
    NS_DECLARE_CLASS(ACTION_CLASS)
public:
    ~ACTION_CLASS() override { panel = nullptr; }
    int32_t exportFormat() const override { return ACTION_FORMAT; }
    NSRef<NSString> extention() const override { return NSStr(ACTION_EXTENSION); }
    NSRef<AVQExportBaseViewController> exportActionView() override
    {
        // Every call makes a new panel and drops this object's reference to the previous one. The
        // member keeps the panel alive beside the caller's reference.
        panel = NSMake<ACTION_PANEL>();
        panel->initWithBundle(nullptr);
        return panel;
    }

private:
    NSRef<ACTION_PANEL> panel;
};

NS_IMPLEMENT_CLASS(ACTION_CLASS, AVQExportToActionBase)

}  // namespace

// The class is hidden in the unnamed namespace, so this function is the way in. C linkage gives it
// the same unmangled name in every module.
extern "C" PELM_EXPORT AMBundleAction* PelmCreateBundleAction()
{
    // detach() gives the reference up to the caller, which then has to release the action.
    return NSMake<ACTION_CLASS>().detach();
}
