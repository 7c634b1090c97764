// The page-image region of recognised characters: neighbouring characters join into runs, and each
// run gives one rectangle per line and per stretch of like characters.
#pragma once

#include "Engine/Text.h"
#include "Image/ImageLibrary.h"
#include "PObj/Array.h"
#include "PObj/Ptr.h"

class PELM_EXPORT CRecognizedTextRegionBuilder {
public:
    // A recognised character: its text (not owned), its index there, and whether it continues the
    // symbol added before it.
    struct CRecognizedSymbol {
        const IRecognizedText* Text = nullptr;
        int Index = -1;
        bool Continues = false;
    };

    // Adds the symbol after every symbol of the same text.
    void AddSymbol(const IRecognizedText* text, int index, bool continues);
    // A new region of the symbols' rectangles. Symbols outside every line of their text are left out.
    PObj::CPtr<Image::IRegion> GetRegion() const;

private:
    struct CPlace {
        const IRecognizedText* Text = nullptr;
        int Line = -1;
        int Char = -1;
    };
    static void addUnited(Image::IRegion* region, const CPlace& start, const CPlace& end);
    static void addInLine(Image::IRegion* region, const IRecognizedText* text, int first, int count);

    PObj::CArray<CRecognizedSymbol> symbols;
};
