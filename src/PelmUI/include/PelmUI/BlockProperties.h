// The properties of the blocks selected in a block image view, for the application core's panes:
// a snapshot of the selection (and the chosen cells of its tables) read by getters that answer the
// common value or the mixed one (-1, an empty language), and setters that change every item in one
// undo step. Registered as "PelmUI::IBlockProperties", "PelmUI::ITextBlockProperties",
// "PelmUI::ITableBlockProperties" and "PelmUI::IBarcodeBlockProperties".
#pragma once

#include "Engine/BinaryAttributes.h"
#include "Engine/Languages.h"
#include "Engine/Layout.h"
#include "PObj/Ptr.h"
#include "PelmUI/BoxImageView.h"

class PELM_EXPORT IBlockProperties : public IBinaryAttributes {
public:
    virtual bool UpdateBlocks() = 0;
    virtual void SetBoxImageView(IBoxImageView* view) = 0;
    virtual void SetBlockType(Engine::TBlockType type) = 0;
    virtual void SetBlockLayerType(int layer) = 0;
    virtual int GetNumber() const = 0;
    virtual int GetMaxNumber() const = 0;
    virtual void SetNumber(int number) = 0;
    virtual bool HasBlocks(Engine::TBlockType type) const = 0;
    ~IBlockProperties() override {}
};

class PELM_EXPORT CBlockProperties : public IBlockProperties {
public:
    CBlockProperties() = default;
    explicit CBlockProperties(IBoxImageView* view) : view(view) {}

    uint32_t GetAllAttributes() const override { return attributes; }
    void ChangeAttributes(uint32_t mask, uint32_t values) override { attributes = (attributes & ~mask) | values; }
    bool UpdateBlocks() override;
    void SetBoxImageView(IBoxImageView* view) override;
    void SetBlockType(Engine::TBlockType type) override;
    void SetBlockLayerType(int layer) override;
    int GetNumber() const override;
    int GetMaxNumber() const override;
    void SetNumber(int number) override;
    bool HasBlocks(Engine::TBlockType type) const override;

    void AfterChangeProperties();
    IUndoStack* GetUndoStack() const;
    static int getBlockIndex(const IContainerBlock* container, const IBlock* block);
    int SelectedBlockCount() const { return blocks.Size(); }
    int SelectedCellCount() const { return cells.Size(); }
    bool IsLocked() const { return locked; }

protected:
    // One change: locked, one undo group on the layout, every item changed, then a fresh snapshot.
    template <typename F>
    void change(F&& apply);

    PObj::CArray<PObj::CPtr<IBlock>> blocks;
    PObj::CArray<PObj::CPtr<ITableCell>> cells;
    bool applyToWholeTable = false;
    bool locked = false;
    IBoxImageView* view = nullptr;
    PObj::CPtr<ILayout> layout;
    uint32_t attributes = 0;

    friend class CBoolLockProperties;
};

// Holds the properties object locked for its lifetime; then restores the lock and refreshes.
class PELM_EXPORT CBoolLockProperties {
public:
    CBoolLockProperties(CBlockProperties* properties, bool& flag) : flag(flag), previous(flag), properties(properties)
    {
        flag = true;
    }
    ~CBoolLockProperties();
    CBoolLockProperties(const CBoolLockProperties&) = delete;
    CBoolLockProperties& operator=(const CBoolLockProperties&) = delete;

private:
    bool& flag;
    bool previous;
    CBlockProperties* properties;
};

// The text settings of the text and the table properties: language, orientation, direction, type and
// inversion of the text, and the language database the languages are named in.
class PELM_EXPORT ITextSettingsProperties : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetLanguage(bool& empty) const = 0;
    virtual void SetLanguage(const PObj::CUnicodeString& language) = 0;
    virtual int GetTextOrientation() const = 0;
    virtual void SetTextOrientation(int value) = 0;
    virtual int GetTextDirection() const = 0;
    virtual void SetTextDirection(int value) = 0;
    virtual int GetTextType() const = 0;
    virtual void SetTextType(int value) = 0;
    virtual int GetTextInvertion() const = 0;
    virtual void SetTextInvertion(int value) = 0;
    virtual void SetLanguageDatabase(const ILanguageDatabase* database) = 0;
    virtual const ILanguageDatabase* GetLanguageDatabase() const = 0;
    ~ITextSettingsProperties() override {}
};

class PELM_EXPORT ITextBlockProperties : public virtual ITextSettingsProperties {
public:
    virtual int GetTextBlockRole() const = 0;
    virtual void SetTextBlockRole(int value) = 0;
    virtual bool HasTextBlocks() const = 0;
    ~ITextBlockProperties() override {}
};

class PELM_EXPORT ITableBlockProperties : public virtual ITextSettingsProperties {
public:
    virtual bool GetApplyToWholeTable() const = 0;
    virtual void SetApplyToWholeTable(bool value) = 0;
    virtual int GetTreatAsPicture() const = 0;
    virtual void SetTreatAsPicture(int value) = 0;
    virtual bool HasCells() const = 0;
    virtual int SelectedCellsCount() const = 0;
    virtual bool IsAllCellsArePicture() const = 0;
    virtual int GetOrientationIgnorePicture() const = 0;
    virtual int GetInvertionIgnorePicture() const = 0;
    virtual int GetDirectionIgnorePicture() const = 0;
    virtual PObj::CUnicodeString GetLanguageIgnorePicture(bool& empty) const = 0;
    virtual int GetTextTypeIgnorePicture() const = 0;
    ~ITableBlockProperties() override {}
};

class PELM_EXPORT IBarcodeBlockProperties : public virtual PObj::IObject {
public:
    virtual int GetBarcodeType() const = 0;
    virtual void SetBarcodeType(int type) = 0;
    virtual bool HasBarcodeBlocks() const = 0;
    ~IBarcodeBlockProperties() override {}
};

// The text settings read from and written to the text blocks of the selection's items: the common
// value of those blocks, or the mixed one (-1, an empty language) where they differ or where an item
// that is not text counts.
class PELM_EXPORT CTextSettingsProperties : public CBlockProperties, public virtual ITextSettingsProperties {
public:
    CTextSettingsProperties() = default;
    CTextSettingsProperties(IBoxImageView* view, const ILanguageDatabase* database)
        : CBlockProperties(view), database(database)
    {
    }
    PObj::CUnicodeString GetLanguage(bool& empty) const override { return commonLanguage(empty, false); }
    void SetLanguage(const PObj::CUnicodeString& language) override;
    int GetTextOrientation() const override;
    void SetTextOrientation(int value) override;
    int GetTextDirection() const override;
    void SetTextDirection(int value) override;
    int GetTextType() const override;
    void SetTextType(int value) override;
    int GetTextInvertion() const override;
    void SetTextInvertion(int value) override;
    void SetLanguageDatabase(const ILanguageDatabase* value) override { database = value; }
    const ILanguageDatabase* GetLanguageDatabase() const override { return database.Ptr(); }

protected:
    // Whether the selection has items whose text is set; none makes the getters and setters an
    // internal error (the getters that ignore pictures answer the mixed value instead).
    virtual bool hasTextItems() const = 0;
    // The text blocks of the items, and how many items are not text.
    virtual void textBlocks(PObj::CArray<ITextBlock*>& texts, int& others) const = 0;
    // The common value of the items' text blocks; items that are not text make it mixed unless
    // ignored.
    template <typename G>
    int common(G&& get, bool ignoreOthers) const;
    PObj::CUnicodeString commonLanguage(bool& empty, bool ignoreOthers) const;
    // Sets every text block of the items in one change.
    template <typename S>
    void setAll(S&& set);

    PObj::CPtr<const ILanguageDatabase> database;
};

class PELM_EXPORT CTextBlockProperties : public CTextSettingsProperties, public ITextBlockProperties {
public:
    using CTextSettingsProperties::CTextSettingsProperties;
    int GetTextBlockRole() const override;
    void SetTextBlockRole(int value) override;
    bool HasTextBlocks() const override { return HasBlocks(Engine::BT_Text); }

protected:
    bool hasTextItems() const override { return HasTextBlocks(); }
    void textBlocks(PObj::CArray<ITextBlock*>& texts, int& others) const override;
};

class PELM_EXPORT CTableBlockProperties : public CTextSettingsProperties, public ITableBlockProperties {
public:
    using CTextSettingsProperties::CTextSettingsProperties;
    bool GetApplyToWholeTable() const override { return applyToWholeTable; }
    void SetApplyToWholeTable(bool value) override;
    int GetTreatAsPicture() const override;
    void SetTreatAsPicture(int value) override;
    bool HasCells() const override { return !cells.IsEmpty(); }
    int SelectedCellsCount() const override { return cells.Size(); }
    bool IsAllCellsArePicture() const override;
    int GetOrientationIgnorePicture() const override;
    int GetInvertionIgnorePicture() const override;
    int GetDirectionIgnorePicture() const override;
    PObj::CUnicodeString GetLanguageIgnorePicture(bool& empty) const override { return commonLanguage(empty, true); }
    int GetTextTypeIgnorePicture() const override;

protected:
    bool hasTextItems() const override { return HasCells(); }
    void textBlocks(PObj::CArray<ITextBlock*>& texts, int& others) const override;
};

class PELM_EXPORT CBarcodeBlockProperties : public CBlockProperties, public IBarcodeBlockProperties {
public:
    CBarcodeBlockProperties() = default;
    explicit CBarcodeBlockProperties(IBoxImageView* view) : CBlockProperties(view) {}
    int GetBarcodeType() const override;
    void SetBarcodeType(int type) override;
    bool HasBarcodeBlocks() const override { return HasBlocks(Engine::BT_Barcode); }
};
