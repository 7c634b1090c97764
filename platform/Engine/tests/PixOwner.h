// A Leptonica image owned by a test's scope.
#pragma once

#include <leptonica/allheaders.h>

namespace PixTesting {

struct CPixOwner {
    Pix* pix = nullptr;
    explicit CPixOwner(Pix* pix) : pix(pix) {}
    ~CPixOwner() { pixDestroy(&pix); }
    CPixOwner(const CPixOwner&) = delete;
    CPixOwner& operator=(const CPixOwner&) = delete;
};

}  // namespace PixTesting
