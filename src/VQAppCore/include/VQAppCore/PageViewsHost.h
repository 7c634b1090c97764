// What the page views' delegates and command targets reach of the application: the document, the
// main frame, the main window's controllers and the free-space guard. The main frame installs the
// one host of the process while it lives, unless another object stands in already.
#pragma once

#include <memory>

#include "VQAppCore/BlockEditingHost.h"
#include "VQAppCore/ImageEditorViewControllerDelegate.h"
#include "VQAppCore/ImageViewCmdTargets.h"

class VQAPPCORE_API CPageViewsHost final : public IBlockEditingHost, public IImageEditingHost, public IBoxCommandsDocument {
public:
    CPageViewsHost();
    ~CPageViewsHost();
    CPageViewsHost(const CPageViewsHost&) = delete;
    CPageViewsHost& operator=(const CPageViewsHost&) = delete;

    // Installs this host where none is installed; Uninstall takes back only what it installed.
    void Install();
    void Uninstall();

    // --- block editing ---
    IBoxImageView* OverBoxImageView() const override;
    NSObject* HighlightedPage() const override;
    // The bridge of the document's active blocks, made over the page views' shared sync object.
    CBlockDelegateWrapper* ActiveBlocksController() const override;
    NSObject* BlocksEditorViewController() const override;
    NSObject* OverviewBlockEditorDelegate() const override;
    const ILanguageDatabase* LanguageDatabase() const override;
    void SetFixReportDialog(bool fix) override;
    void EndProcessReport() override;
    void AnalyzeBlock() override;
    void AnalyzeTable() override;

    // --- image editing ---
    CPacketDoc* PacketDocument() const override;
    IBatchPage* CurrentPage() const override;
    NSObject* DocumentDelegate() const override;
    bool ValidateFreeSpace() override;
    void BeginFreeSpaceValidate() override;
    void EndFreeSpaceValidate() override;
    bool IsRightToLeftOrder() const override;

    // --- block commands ---
    void AnalyzeBlock(IBlock* block) override;
    void AnalyzeTable(IBlock* block) override;
    void ReadAndCopyBlocks(const PObj::CArray<IBlock*>& blocks) override;
    bool ReadBlocks(const PObj::CArray<IBlock*>& blocks) override;
    void ActivateImageView() override;
    bool IsImageEditPaneVisible() const override;
    void ReopenCurrentPage() override;
    void OnRenumberToolSelected() override;

private:
    mutable std::unique_ptr<CBlockDelegateWrapper> activeBlocks;
    mutable IBoxImageViewSync* activeBlocksSync = nullptr;
    bool blockHost = false, imageHost = false, commandsHost = false;
};
