// The capture window: the cameras and scanners found, the pane of the chosen one, one import button
// that starts and stops a scan or a download, and every received file handed to the delegate.
#pragma once

#include <vector>

#include "Cocoa/NSControl.h"
#include "PelmCapture/DeviceBrowser.h"
#include "PelmCapture/DeviceViewController.h"
#include "VQUIKit/VQControllers.h"

// A view holding one content view, with a placeholder text while it holds none.
class PELMCAPTURE_API CContainerView : public CVQView {
    NS_DECLARE_CLASS(CContainerView)

    CContainerView() : CContainerView(NSZeroRect) {}
    explicit CContainerView(NSRect frame);  // initWithFrame:
    NSView* contentView() const { return content.get(); }
    void setContentView(NSView* view);
    NSString* placeholderString() const { return placeholder.get(); }
    void setPlaceholderString(const NSString* text);
    void drawRect(NSRect dirtyRect) override;

private:
    NSRef<NSView> content;
    NSRef<NSString> placeholder;
};

class CSourceWindowController;

class PELMCAPTURE_API CSourceWindowControllerDelegate : public NSObject {
    NS_DECLARE_CLASS(CSourceWindowControllerDelegate)

    // "sourceWindowController:didReceiveFile:"
    virtual void sourceWindowControllerDidReceiveFile(CSourceWindowController*, NSURL*) {}
    // "sourceWindowControllerDidEndReceiveFiles:": the scan or download has ended (finished, failed
    // or cancelled) and the window waits for the next one.
    virtual void sourceWindowControllerDidEndReceiveFiles(CSourceWindowController*) {}
};

class PELMCAPTURE_API CSourceWindowController : public CVQWindowController {
    NS_DECLARE_CLASS(CSourceWindowController)

    CSourceWindowController();
    ~CSourceWindowController() override;

    void windowDidLoad() override;

    // --- the client's side ---
    ICDevice* device() const { return currentDevice.get(); }
    void setDevice(ICDevice* device);
    NSURL* downloadsURL() const { return downloads.get(); }
    void setDownloadsURL(NSURL* url);
    NSView* headerView() const { return header.get(); }
    void setHeaderView(NSView* view);
    NSView* accessoryView() const { return accessory.get(); }
    void setAccessoryView(NSView* view);
    // Not retained.
    CSourceWindowControllerDelegate* delegate() const { return windowDelegate; }
    void setDelegate(CSourceWindowControllerDelegate* value) { windowDelegate = value; }
    NSRef<NSArray> urls() const;
    void closeWithReturnCode(NSUInteger code);

    // --- the window's own ---
    void changeDevice(NSObject* sender);
    void startImport(NSObject* sender);
    void stopImport(NSObject* sender);
    void windowDidResize(NSNotification* note);
    NSRef<CDeviceViewController> viewControllerForDevice(ICDevice* device);
    void enableSubviewsOfView(NSView* view, bool flag);
    void rebuildDevicePopUp();
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change,
                                void* context) override;

    // The pane's messages (through the window's pane delegate).
    void deviceViewControllerDidCloseDevice(CDeviceViewController* pane);
    void deviceViewControllerDidBecomeBusy(CDeviceViewController* pane);
    void deviceViewControllerDidResignBusy(CDeviceViewController* pane);
    void deviceViewControllerDidBecomeReadyForImport(CDeviceViewController* pane);
    void deviceViewControllerDidResignReadyForImport(CDeviceViewController* pane);
    void deviceViewControllerWillBeginReceiveFiles(CDeviceViewController* pane);
    void deviceViewControllerDidReceiveFile(CDeviceViewController* pane, NSURL* url);
    void deviceViewControllerDidEndReceiveFiles(CDeviceViewController* pane);

    // The actions of the interface's controls, by name.
    bool answersSelector(SEL selector) const override;

    CDeviceViewController* currentDeviceViewController() const { return currentPane.get(); }
    CZQDeviceBrowser* deviceBrowser() const { return browser.get(); }
    bool shouldCloseWindow() const { return shouldColoseWindow; }

    // The interface's parts (made by the "SourceWindow" builder).
    CContainerView* deviceViewContainer = nullptr;
    NSView* headerViewContainer = nullptr;
    NSBox* accessoryViewContainer = nullptr;
    NSPopUpButton* availableDevicesButton = nullptr;
    NSButton* importButton = nullptr;
    NSButton* closeButton = nullptr;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;

private:
    void selectDevice(ICDevice* device);
    bool isScannerPane() const;
    bool isCameraPane() const;

    NSRef<CDeviceViewController> currentPane;
    bool shouldColoseWindow = false;
    NSRef<ICDevice> nextDevice;
    double accessoryViewWidth = 0;
    NSRef<NSMutableArray> urlList;
    std::vector<NSView*> disabledSubviews;
    CSourceWindowControllerDelegate* windowDelegate = nullptr;
    NSRef<NSURL> downloads;
    NSRef<NSView> header;
    NSRef<NSView> accessory;
    NSRef<ICDevice> currentDevice;
    NSRef<CZQDeviceBrowser> browser;
    NSRef<CDeviceViewControllerDelegate> paneDelegate;
};
