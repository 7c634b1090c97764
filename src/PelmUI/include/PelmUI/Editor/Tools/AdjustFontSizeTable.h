// The scale of font sizes that the editor's larger and smaller commands step along (twips).
#pragma once

#include "PObj/Array.h"

class PELM_EXPORT CAdjustFontSizeTable {
public:
    // An interval of sizes [From, To] in steps of Step, counted from either end.
    struct CAdjustInterval {
        int From;
        int To;
        int Step;
    };
    static const int MinFontSize;  // 4 pt
    static const int MaxFontSize;  // 200 pt

    // The next larger and the next smaller size on the scale; 200 pt stays when made larger,
    // 4 pt when made smaller; sizes above 200 pt step down on the last interval's grid.
    static int GetNextSize(int size);
    static int GetPrevSize(int size);

private:
    static const PObj::CArray<CAdjustInterval>& table();
    static int intervalOf(int size);
};
