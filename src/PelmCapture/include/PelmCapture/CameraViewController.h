// The camera pane: the camera's pictures as a browser of their previews, a placeholder while there
// are none, the chosen pictures downloaded into the window's downloads folder with the progress in
// the pane's overlay, and each received file reported to the capture window.
#pragma once

#include <functional>
#include <vector>

#include "Cocoa/IKImageBrowserView.h"
#include "Cocoa/NSArrayController.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSMatrix.h"
#include "Cocoa/NSTableView.h"
#include "PelmCapture/CameraController.h"
#include "PelmCapture/DeviceViewController.h"
#include "PelmCapture/Overlay.h"
#include "VQUIKit/VQView.h"

// The picture browser: cells sized by the zoom, no clicks taken while disabled.
class PELMCAPTURE_API CImageBrowserView : public IKImageBrowserView {
    NS_DECLARE_CLASS(CImageBrowserView)

    CImageBrowserView() = default;
    explicit CImageBrowserView(NSRect frame) : IKImageBrowserView(frame) {}

    // Cell edge (z − 0.1) × 128 ÷ 0.9 + 32: 32 at 0.1, 88 at 0.5, 160 at 1.
    void setZoomValue(float value);
    float zoomValue() const { return zoom; }
    bool enabled() const { return isEnabled; }
    void setEnabled(bool flag) { isEnabled = flag; }
    NSView* hitTest(NSPoint point) override;
    void mouseDown(NSEvent* event) override;
    // "zoomValue", which the pane binds to the zoom of the user defaults.
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;

private:
    float zoom = 0.5f;
    bool isEnabled = false;
};

// The table's row height for a zoom z: (z − 0.1) × 68 ÷ 0.9 + 32 (32 at 0.1, 100 at 1), a float
// number, not rounded. Registered as "ZoomValueToTableViewRowHeightTransformer".
class PELMCAPTURE_API CZoomValueToTableViewRowHeightTransformer : public NSValueTransformer {
    NS_DECLARE_CLASS(CZoomValueToTableViewRowHeightTransformer)

    const NSClass* transformedValueClass() const override;
    NSRef<NSObject> transformedValue(NSObject* value) const override;
};

// A text cell whose line of text stands in the middle of its frame's height (the table's names).
class PELMCAPTURE_API CTextFieldCell : public NSTextFieldCell {
    NS_DECLARE_CLASS(CTextFieldCell)

    void drawInteriorWithFrame(NSRect frame, NSView* view) override;
};

// The pictures as a table: a row per picture with its preview and name, as high as the zoom makes
// it ("rowHeight", bound through the row-height transformer).
class PELMCAPTURE_API CImportTableView : public NSTableView {
    NS_DECLARE_CLASS(CImportTableView)

    CImportTableView() = default;
    explicit CImportTableView(NSRect frame) : NSTableView(frame) {}
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;
};

// A camera file as an item of the browser: identified by the camera's identifier and the file's
// name, shown by the camera's preview.
class PELMCAPTURE_API CCameraImageItem : public NSObject, public IKImageBrowserItem {
    NS_DECLARE_CLASS(CCameraImageItem)

    CCameraImageItem() = default;
    ~CCameraImageItem() override;
    static NSRef<CCameraImageItem> itemWithFile(ICCameraFile* file);
    ICCameraFile* file() const { return cameraFile.get(); }
    NSString* imageUID() const override { return uid.get(); }
    CGImageRef imageRepresentation() const override;
    NSString* imageTitle() const override { return cameraFile->name(); }

private:
    NSRef<ICCameraFile> cameraFile;
    NSRef<NSString> uid;
    mutable CGImageRef preview = nullptr;
    mutable bool decoded = false;
};

// The pane: the array controller holds the pictures (as browser items) and the user's choice; the
// browser shows them from it, bound to its arranged objects and selection.
class PELMCAPTURE_API CCameraViewController : public CDeviceViewController,
                                              public NSTableViewDataSource,
                                              public NSTableViewDelegate {
    NS_DECLARE_CLASS(CCameraViewController)

    CCameraViewController() = default;
    ~CCameraViewController() override;

    CCameraController* cameraController() const { return dynamic_cast<CCameraController*>(deviceController()); }

    // The pictures shown, and the chosen ones.
    const std::vector<NSRef<CCameraImageItem>>& images() const { return items; }
    std::vector<NSRef<ICCameraFile>> selectedObjects() const;
    // Chooses pictures by their place in the list (what a click does), through the array controller.
    void setSelectionIndexes(const NSIndexSet* indexes);
    NSArrayController* imagesArrayController() const { return arrayController.get(); }
    void setImagesArrayController(NSArrayController* value) { arrayController = NSRef<NSArrayController>::retain(value); }

    // Downloads the chosen pictures.
    void startImportImages(NSObject* sender);
    // The images must be given (an internal error otherwise); the chosen pictures go to the session's
    // downloads folder, whatever the folder given.
    void importImages(const std::vector<NSRef<ICCameraFile>>* images, NSURL* downloadURL);
    void stopImportImages(NSObject* sender);

    NSView* contentView() const { return content.get(); }
    void setContentView(NSView* value) { content = NSRef<NSView>::retain(value); }
    CImageBrowserView* imagesListView() const { return browser; }
    void setImagesListView(CImageBrowserView* value) { browser = value; }
    NSTableView* imagesTableView() const { return table; }
    void setImagesTableView(NSTableView* value) { table = value; }
    // The bar above the pictures: the zoom slider and the list or table choice.
    CVQView* displaySettingsView() const { return settingsBar.get(); }
    void setDisplaySettingsView(CVQView* value) { settingsBar = NSRef<CVQView>::retain(value); }
    NSSlider* zoomSlider() const { return slider; }
    NSPopUpButton* viewModePopUp() const { return modePopUp; }
    void setDisplayControls(NSSlider* zoom, NSPopUpButton* mode)
    {
        slider = zoom;
        modePopUp = mode;
    }
    // The view mode of the user defaults ("ImportViewMode"): the picture list (1) or the table (0).
    enum : NSInteger { VM_Table = 0, VM_List = 1 };
    NSInteger viewMode() const;
    // The user moved the zoom slider or chose a view mode: kept in the user defaults.
    void zoomChanged(NSObject* sender);
    void viewModeChanged(NSObject* sender);
    // Table data source and delegate.
    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    NSRef<NSObject> objectValueForTableColumn(NSTableView* tableView, NSTableColumn* column, NSInteger row) override;
    NSRef<NSTableRowView> rowViewForRow(NSTableView* tableView, NSInteger row) override;
    void selectionDidChange(NSTableView* tableView) override;
    CPlaceholderView* placeholderView();
    bool readyForImport() const { return importReady; }

    // The session's messages.
    void deviceWillBecomeReady(ICDevice* device);
    void deviceDidBecomeReady(ICDevice* device);
    void deviceDidEncounterError(ICDevice* device, NSError* error);
    void cameraWillBeginDownloadImages(ICCameraDevice* camera);
    void cameraDidReportProgress(ICCameraDevice* camera, double progress);
    void cameraDidDownloadImage(ICCameraDevice* camera, ICCameraFile* file, NSURL* savedURL);
    void cameraDidEndDownloadImagesCanceled(ICCameraDevice* camera, bool canceled);

    void vqviewDidLoad() override;
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change, void* context) override;
    bool answersSelector(SEL selector) const override;
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;

protected:
    NSRef<CDeviceControllerDelegate> makeSessionDelegate() override;

private:
    void imagesDidChange();
    void selectionDidChange();
    void showViewMode();

    NSRef<NSView> content;
    CImageBrowserView* browser = nullptr;
    NSTableView* table = nullptr;
    NSRef<CVQView> settingsBar;
    NSSlider* slider = nullptr;
    NSPopUpButton* modePopUp = nullptr;
    bool observingDefaults = false;
    bool syncingTable = false;
    NSRef<CPlaceholderView> placeholder;
    NSRef<NSArrayController> arrayController;
    std::vector<NSRef<CCameraImageItem>> items;
    bool importReady = false;
    bool observing = false;
    NSRef<CCameraController> observed;
};
