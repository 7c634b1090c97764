// Single characters read by the page-image reader, with the other candidates it weighed.
#include <leptonica/allheaders.h>

#include "Image/ImagePix.h"
#include "ReadingLanguages.h"
#include "ReadingTesseract.h"
#include "TextModel.h"

namespace EngineImpl {

namespace {
// The reader is best with letters of about this height (the height given is the text's, capitals
// and ascenders: small letters come out smaller).
const int ReadingHeight = 32;
}  // namespace

void ReadCharVariants(const Image::IImage* image, const std::vector<PObj::CUnicodeString>& languages, int heightInPixels,
                      std::vector<PObj::CUnicodeString>& variants)
{
    variants.clear();
    const std::string codes = ReadingLanguageText(languages);
    Pix* pix = Image::PixFromImage(image);
    if (!pix)
        return;
    // The character is brought to the reader's size and gets a white margin, as on a page.
    const float scale = static_cast<float>(ReadingHeight) / static_cast<float>(heightInPixels);
    Pix* scaled = pixScale(pix, scale, scale);
    pixDestroy(&pix);
    if (!scaled)
        return;
    const int depth = pixGetDepth(scaled);
    const l_uint32 white = depth == 1 ? 0 : depth == 8 ? 255 : 0xFFFFFF00;
    Pix* framed = pixAddBorder(scaled, ReadingHeight, white);
    pixDestroy(&scaled);
    if (!framed)
        return;
    std::vector<EngineTesseract::CVariant> read;
    {
        CReaderLease reader(codes);
        reader->ReadChar(framed, read);
    }
    pixDestroy(&framed);
    for (const EngineTesseract::CVariant& variant : read)
        variants.push_back(Wide(variant.Utf8));
}

}  // namespace EngineImpl
