// Zoom settings of the views: a scale ("PulmUI.Scale") is a percentage or one of the fitting modes;
// a scale array ("PulmUI.ScaleArray") holds the sorted percentages of up to 32 step lists, one per
// bit of a list mask.
#pragma once

#include "PObj/Base.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

enum TScaleType : int {
    ST_Normal = 0,        // percentage: the value is the zoom in percent
    ST_Width = 1,         // fit the page width into the view
    ST_Height = 2,        // fit the page height into the view
    ST_Whole = 3,         // whole page
    ST_PixelToPixel = 4,  // one image pixel per screen pixel
};

class PELM_EXPORT IScale : public virtual PObj::IObject {
public:
    // Parses a percentage typed by the user (blanks around it and "%" signs are ignored); a text
    // that is no number above 0 leaves the scale unchanged and answers false.
    virtual bool SetScale(const PObj::CUnicodeString& text) = 0;
    // A percentage of that value (no range test).
    virtual void SetScale(int value) = 0;
    // Sets a fitting type and keeps the value; ST_Normal is an internal error.
    virtual void SetScale(TScaleType type) = 0;
    // Copies the other scale's type and value.
    virtual void SetScale(const IScale* other) = 0;
    virtual TScaleType GetType() const = 0;
    virtual int GetValue() const = 0;
    // The display text: "150%", "Fit to Width", ...
    virtual PObj::CUnicodeString GetScaleString() const = 0;
    // A percentage of 0 or less.
    virtual bool IsEmpty() const = 0;
    // Equal types, and for percentages equal values.
    virtual bool IsEqual(const IScale* other) const = 0;
    ~IScale() override {}
};

class PELM_EXPORT IScaleArray : public virtual PObj::IObject {
public:
    // Adds the value to the lists; a value below 1 is an internal error.
    virtual void AddItem(unsigned lists, int value) = 0;
    // The smallest value above the given one among the items of any of the lists; -1 when none.
    virtual int GetNext(unsigned lists, int value) const = 0;
    // The largest value below the given one among the items of any of the lists; -1 when none.
    virtual int GetPrev(unsigned lists, int value) const = 0;
    // Adds from, from + step, ... up to the last value not above to; needs 0 < from < to, step >= 1.
    virtual void FillScaleInterval(unsigned lists, int from, int to, int step) = 0;
    // The combo box list (1), the small steps (2) and the large steps (4) up to the maximum (>= 400).
    virtual void DefaultInitialize(int maximum) = 0;
    virtual void DeleteAll() = 0;
    // The largest value of all items; -1 when there are none.
    virtual int GetMaxValue() const = 0;
    ~IScaleArray() override {}
};

namespace PelmUI {
// A new scale of the registered class, of the type (and, for percentages, the value). Made by name,
// so that modules which load the view library on demand make their scales the same way; without the
// class it is an internal error.
inline PObj::CPtr<IScale> CreateScale(TScaleType type, int value = 0)
{
    PObj::CPtr<IScale> scale = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    if (scale == nullptr) {
        POBJ_INTERNAL_ERROR();
        return scale;
    }
    if (type == ST_Normal)
        scale->SetScale(value);
    else
        scale->SetScale(type);
    return scale;
}
}  // namespace PelmUI
