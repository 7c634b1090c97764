// The view library's own editor configuration and scale expert. Other modules create them by class
// name and reach them through their interfaces in EditorView.h only: a module that saw these classes
// could have its calls on the interfaces bound to them by the optimiser and need this library at link time.
#pragma once

#include "PelmUI/Editor/EditorView.h"

class PELM_EXPORT CEditorViewStaticConfig : public IEditorViewStaticConfig {
public:
    bool IsInReadOnlyMode() const override { return readOnly; }
    void SetReadOnlyMode(bool value) override { readOnly = value; }
    bool ShowErrorRange() const override { return showErrorRange; }
    void SetShowErrorRange(bool value) override { showErrorRange = value; }
    PObj::CSize GetUpLeftIndent() const override { return indent; }
    void SetUpLeftIndent(const PObj::CSize& value) override { indent = value; }
    bool UseExportOnCopy() const override { return useExportOnCopy; }
    void SetUseExportOnCopy(bool value) override { useExportOnCopy = value; }
    void ApplyPredefinedScheme(TEditorViewStaticConfigScheme scheme) override;
    void CopyFrom(const IEditorViewStaticConfig* other) override;

    static bool useExportOnCopy;

private:
    bool readOnly = false;
    bool showErrorRange = false;
    PObj::CSize indent{0, 0};
};

class PELM_EXPORT CEditorViewScaleExpert : public IEditorViewScaleExpert {
public:
    enum { MinimumPercent = 5, MaximumPercent = 800 };

    CEditorViewScaleExpert();
    void SetEditor(const IEditorView* editor) override;
    void GetStandardScaleSet(CScaleList& scales) const override;
    void NormalizeScale(IScale* scale) const override { StaticNormalizeScale(scale); }
    bool IsScaleAvailable() const override;
    bool IsRelativeScaleAvailable() const override;
    PObj::CPtr<IScale> ZoomIn(unsigned int lists) override;
    bool CanZoomIn() const override;
    PObj::CPtr<IScale> ZoomOut(unsigned int lists) override;
    bool CanZoomOut() const override;

    // A scale the editor can show: a percentage of 5 ... 800 or one of the three fitting types.
    static bool IsNormalScale(const IScale* scale);
    // An internal error for any other scale.
    static void CheckNormalScale(const IScale* scale);
    static void StaticNormalizeScale(IScale* scale);

private:
    const IEditorView* editor() const;
    PObj::CPtr<IScale> zoom(int next);

    PObj::CPtr<const IEditorView> view;
    PObj::CPtr<IScaleArray> steps;
};
