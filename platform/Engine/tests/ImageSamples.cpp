// Sample images for tests that cannot include Leptonica.
#include "ImageSamples.h"

#include "ImageTesting.h"

namespace ImageSamples {

// Values stay below 256 at the far corner: red reaches 224, green 216 and grey 214, while blue
// falls no lower than 207.
std::vector<PObj::CPtr<Image::IImage>> ThreeFormats()
{
    return {
        ImageTesting::MakeImage(9, 7, 32, [](int x, int y) { return ImageTesting::Rgb(x * 28, y * 36, 255 - x * y); }),
        ImageTesting::MakeImage(9, 7, 8, [](int x, int y) { return uint32_t(x * 20 + y * 9); }),
        ImageTesting::MakeImage(9, 7, 1, [](int x, int y) { return uint32_t((x + y) % 3 == 0); }),
    };
}

// Gives three numbers per pixel whatever the format, 189 for a 9 x 7 image, so images of different
// formats can be compared.
std::vector<int> RgbOf(const Image::IImage* image)
{
    std::vector<int> out;
    for (int y = 0; y < image->GetHeight(); y++)
        for (int x = 0; x < image->GetWidth(); x++) {
            const uint32_t v = ImageTesting::PixelAt(image, x, y);
            switch (image->GetInternalFormat()) {
            case Image::IIF_BlackWhite:
                // A set bit is black, so 1 becomes 0 and 0 becomes 255.
                out.insert(out.end(), {v ? 0 : 255, v ? 0 : 255, v ? 0 : 255});
                break;
            case Image::IIF_Gray:
                out.insert(out.end(), {int(v), int(v), int(v)});
                break;
            default:
                // Red is the top byte; the lowest byte is left out.
                out.insert(out.end(), {int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF)});
            }
        }
    return out;
}

}  // namespace ImageSamples
