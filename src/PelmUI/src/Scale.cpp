// Zoom scales and scale arrays.
#include "PelmUI/Scale.h"

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/Core.h"
#include "PObj/TextForms.h"

namespace {

PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

const PObj::CMessage MSG_QX_SCALE_FORMAT = registeredMessage(L"MSG_QX_SCALE_FORMAT", L"%0%");
const PObj::CMessage MSG_QX_SCALE_WIDTH = registeredMessage(L"MSG_QX_SCALE_WIDTH", L"Fit to Width");
const PObj::CMessage MSG_QX_SCALE_HEIGHT = registeredMessage(L"MSG_QX_SCALE_HEIGHT", L"Fit to Height");
const PObj::CMessage MSG_QX_SCALE_WHOLE = registeredMessage(L"MSG_QX_SCALE_WHOLE", L"Best Fit");
const PObj::CMessage MSG_QX_SCALE_PIXEL = registeredMessage(L"MSG_QX_SCALE_PIXEL", L"Pixel-to-Pixel");

class CScale : public IScale {
public:
    bool SetScale(const PObj::CUnicodeString& text) override
    {
        PObj::CUnicodeString digits(text);
        digits.Trim();
        digits.Replace(L"%", L"");
        int number = 0;
        if (!digits.Value(number, 10) || number <= 0)
            return false;
        type = ST_Normal;
        value = number;
        return true;
    }
    void SetScale(int newValue) override
    {
        type = ST_Normal;
        value = newValue;
    }
    void SetScale(TScaleType newType) override
    {
        if (newType == ST_Normal) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        type = newType;
    }
    void SetScale(const IScale* other) override
    {
        if (!other) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        type = other->GetType();
        value = other->GetValue();
    }
    TScaleType GetType() const override { return type; }
    int GetValue() const override { return value; }
    PObj::CUnicodeString GetScaleString() const override
    {
        switch (type) {
        case ST_Normal: {
            PObj::CUnicodeString number = PObj::UnicodeStr(value);
            return MSG_QX_SCALE_FORMAT.Format(&number, 1);
        }
        case ST_Width:
            return MSG_QX_SCALE_WIDTH.Text();
        case ST_Height:
            return MSG_QX_SCALE_HEIGHT.Text();
        case ST_Whole:
            return MSG_QX_SCALE_WHOLE.Text();
        case ST_PixelToPixel:
            return MSG_QX_SCALE_PIXEL.Text();
        }
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    bool IsEmpty() const override { return type == ST_Normal && value <= 0; }
    bool IsEqual(const IScale* other) const override
    {
        if (!other) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        if (type != other->GetType())
            return false;
        return type != ST_Normal || value == other->GetValue();
    }
    void Serialize(PObj::CArchive& archive) override
    {
        archive.SerializeVersion(0);
        if (archive.IsStoring()) {
            archive.WriteSmallValue(static_cast<int>(type));
            archive << value;
        } else {
            int storedType = archive.ReadSmallValue();
            int storedValue = 0;
            archive >> storedValue;
            if (storedType < ST_Normal || storedType > ST_PixelToPixel)
                PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
            type = static_cast<TScaleType>(storedType);
            value = storedValue;
        }
    }

private:
    TScaleType type = ST_Normal;
    int value = 0;
};

class CScaleArray : public IScaleArray {
public:
    void AddItem(unsigned lists, int value) override
    {
        if (value < 1) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        for (int i = 0; i < items.Size(); i++) {
            if (items[i].value == value) {
                items[i].lists |= lists;
                return;
            }
            if (items[i].value > value) {
                items.InsertAt(CItem{value, lists}, i);
                return;
            }
        }
        items.Add(CItem{value, lists});
    }
    int GetNext(unsigned lists, int value) const override
    {
        for (int i = 0; i < items.Size(); i++)
            if ((items[i].lists & lists) != 0 && items[i].value > value)
                return items[i].value;
        return -1;
    }
    int GetPrev(unsigned lists, int value) const override
    {
        for (int i = items.Size() - 1; i >= 0; i--)
            if ((items[i].lists & lists) != 0 && items[i].value < value)
                return items[i].value;
        return -1;
    }
    void FillScaleInterval(unsigned lists, int from, int to, int step) override
    {
        if (from <= 0 || from >= to || step < 1) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        for (long long v = from; v <= to; v += step)
            AddItem(lists, static_cast<int>(v));
    }
    void DefaultInitialize(int maximum) override
    {
        if (maximum < 400) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        FillScaleInterval(2, 5, 50, 5);
        FillScaleInterval(2, 50, 150, 10);
        FillScaleInterval(2, 150, 400, 25);
        // At a maximum of exactly 400 the small steps end at 400.
        if (maximum > 400)
            FillScaleInterval(2, 400, maximum, 50);
        AddItem(2, maximum);
        FillScaleInterval(4, 5, 25, 5);
        FillScaleInterval(4, 25, 200, 25);
        FillScaleInterval(4, 200, maximum, 100);
        AddItem(4, maximum);
        for (int v : {25, 50, 75, 100, 125, 150, 175, 200})
            AddItem(1, v);
    }
    void DeleteAll() override { items.DeleteAll(); }
    int GetMaxValue() const override { return items.IsEmpty() ? -1 : items[items.Size() - 1].value; }

private:
    struct CItem {
        int value;
        unsigned lists;
    };
    PObj::CArray<CItem> items;
};

PObj::CClassRegistrar<CScale> registrarScale(L"PulmUI.Scale");
PObj::CClassRegistrar<CScaleArray> registrarScaleArray(L"PulmUI.ScaleArray");

}  // namespace
