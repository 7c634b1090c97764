// Every registered name of the engine is there, with its interface; what is not provided yet
// raises the internal error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Options.h"
#include "EngineTesting.h"
#include "PObjTesting.h"

namespace RegistrationTesting {

// Makes a predicate that passes when the object can be cast to I. The cast asks the object itself,
// so one class that implements several interfaces passes for each of them, and a null object gives
// false. Names that must give two interfaces at once have a lambda of their own in the table
// instead.
template <typename I>
std::function<bool(PObj::IObject*)> Is()
{
    return [](PObj::IObject* o) { return dynamic_cast<I*>(o) != nullptr; };
}

TEST(Registration, EveryNameGivesItsInterface)
{
    // Each row carries its own check. The checks are held as std::function because the rows mix
    // what Is() returns with handwritten lambdas, and those have different types.
    struct {
        const wchar_t* name;
        std::function<bool(PObj::IObject*)> is;
    } cases[] = {
        {L"Engine::IBatch", Is<IBatch>()},
        {L"Engine::IBatchOptions", Is<IBatchOptions>()},
        {L"Engine::IExportOptions", Is<IExportOptions>()},
        {L"Engine::IBatchSupport", Is<IBatchSupport>()},
        {L"Engine.UserSession", Is<IUserSession>()},
        {L"Engine.BackgroundProcessesManager", Is<IBackgroundProcessesManager>()},
        {L"Engine.DebugEngineSupportClass", [](PObj::IObject* o) {
             return dynamic_cast<IDebugEngineSupport*>(o) && dynamic_cast<IBinaryAttributes*>(o);
         }},
        {L"Engine.Image9Support", Is<IImage9Support>()},
        {L"Engine.ScanSourcesSupport", Is<IScanSupport>()},
        {L"Engine::IClipboardExporter", Is<IClipboardExporter>()},
        {L"Engine::UndoStackGroupInfo", [](PObj::IObject* o) {
             return dynamic_cast<IUndoStackGroupInfo*>(o) && dynamic_cast<IBinaryAttributes*>(o);
         }},
        {L"Engine::ITextStyleNameTool", Is<ITextStyleNameTool>()},
        {L"UndoStack", [](PObj::IObject* o) {
             return dynamic_cast<IUndoStack*>(o) && dynamic_cast<IUndoStackWithInfo*>(o);
         }},
        {L"BatchRecognitionLanguage", Is<IBatchRecognitionLanguage>()},
        {L"Engine.LanguageDatabase", Is<ILanguageDatabase>()},
        {L"ShellLayoutSupport", Is<IShellLayoutSupport>()},
        {L"MorphologyEngine.5", Is<Morphology::IEngine>()},
        {L"Text::AbstractText", Is<IAbstractText>()},
        {L"Text::CharParams", Is<ICharParams>()},
        {L"Text::FontFormatting", Is<IFontFormatting>()},
        {L"Text::ParagraphParams", Is<IParagraphParams>()},
        {L"Text::Hyperlink", Is<IHyperlink>()},
        {L"Text.RecognizedCharParams", Is<IRecognizedCharParams>()},
        {L"TextRendering.Renderer", Is<TextRendering::IRenderer>()},
        {L"TextRendering.TextSupport", Is<TextRendering::ITextSupport>()},
        {L"Image.ImageServices", [](PObj::IObject* o) {
             return dynamic_cast<Image::IImageServices*>(o) && dynamic_cast<Image::IImageProcessingServices*>(o);
         }},
        {L"Image.ImageTransformationServices", Is<Image::IImageTransformationServices>()},
        {L"Image.ImageModification", Is<Image::IImageModification>()},
        {L"Image.Region", Is<Image::IRegion>()},
        {L"Image.PaintRegions", Is<Image::IPaintRegions>()},
        {L"Image.ReplacePaintRegions", Is<Image::IPaintRegions>()},
        {L"Image.RegionsWithGarbage", Is<Image::IRegionsWithGarbage>()},
        {L"Image.CompoundCoordinatesConverter", Is<Image::ICompoundCoordinatesConverter>()},
        {L"Image.AlgorithmClass", Is<Image::IAlgorithm>()},
    };
    // A name that creates nothing stops the test at once, since there is no object left to ask; a
    // wrong interface is only noted, and the loop goes on to the next name.
    for (const auto& c : cases) {
        PObj::CPtr<PObj::IObject> object = PObj::DoCreateObject(c.name);
        ASSERT_TRUE(object) << EngineTesting::Utf8Of(c.name);
        EXPECT_TRUE(c.is(object)) << EngineTesting::Utf8Of(c.name);
    }
    // The first string is a stem and the second a full name: {"Cut", "CutTransformer"} gives
    // "Image.CutParams" and "Image.CutTransformer". The transformer is spelled out because it does
    // not follow from the stem: IsolatedPointsRemoval goes with IsolatedPointsFilter.
    const wchar_t* pairs[][2] = {
        {L"Inversion", L"InversionTransformer"},
        {L"ColorityConversion", L"ColorityConversionToGrayTransformer"},
        {L"Cut", L"CutTransformer"},
        {L"IsolatedPointsRemoval", L"IsolatedPointsFilter"},
        {L"Painting", L"PaintingTransformer"},
        {L"BWPixelReplacement", L"BWPixelReplacementTransformer"},
        {L"GarbageRemoval", L"GarbageRemovalTransformer"},
        {L"Stretch", L"StretchTransformer"},
        {L"Rotation", L"RotationalImageTransformer"},
        {L"BrightnessContrastCorrection", L"BrightnessContrastCorrectionTransformer"},
        {L"LevelsAdjustment", L"LevelsAdjustmentTransformer"},
    };
    for (const auto& p : pairs) {
        PObj::CUnicodeString params = PObj::CUnicodeString(L"Image.") + p[0] + L"Params";
        PObj::CUnicodeString transformer = PObj::CUnicodeString(L"Image.") + p[1];
        // The temporary pointer keeps the new object alive until the cast has been turned into a
        // result, so the raw pointer is not used after its owner has gone.
        EXPECT_TRUE(dynamic_cast<Image::IImageTransformerParams*>(PObj::DoCreateObject(params).Ptr()))
            << EngineTesting::Utf8Of(params);
        EXPECT_TRUE(dynamic_cast<Image::IImageTransformer*>(PObj::DoCreateObject(transformer).Ptr()))
            << EngineTesting::Utf8Of(transformer);
    }
}

TEST(Registration, TheSupportObjectAnswersForLanguagesAndDeletedPages)
{
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    EXPECT_TRUE(support->IsEastAsianJustificationLanguage(0x0411));   // Japanese
    EXPECT_FALSE(support->IsEastAsianJustificationLanguage(0x0409));  // English
    EXPECT_TRUE(support->IsThaiJustificationLanguage(0x041E));
    EXPECT_EQ("This page has been deleted.", EngineTesting::Utf8Of(support->GetDeletedPageText()));
    // Pages read right to left when a recognition language is written so.
    PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    // The first element names the pair type, which the bare braces after it take over.
    for (const auto& c : {std::pair<const wchar_t*, bool>{L"English", false}, {L"Hebrew", true}, {L"Arabic", true}}) {
        // The same options serve all three rounds, so each round has to replace the names of the
        // one before. The language is also set back after its names change, so the check holds
        // whether the getter hands out the live object or a copy.
        PObj::CPtr<IBatchRecognitionLanguage> language = options->OCROptions()->GetRecognitionLanguage();
        PObj::CArray<PObj::CUnicodeString> names;
        names.Add(c.first);
        language->SetNames(names);
        options->OCROptions()->SetRecognitionLanguage(language);
        EXPECT_EQ(c.second, support->IsRightToLeft(options)) << EngineTesting::Utf8Of(c.first);
    }
    // Null options are accepted and count as left to right.
    EXPECT_FALSE(support->IsRightToLeft(nullptr));
}

TEST(Registration, TheReadableImageFormatsAreEveryInputFormat)
{
    PObj::CPtr<IImage9Support> formats = PObj::CreateObject<IImage9Support>(L"Engine.Image9Support");
    std::vector<std::string> names;
    // The formats are read by index and their order is part of the contract: the whole list is
    // compared below, so an added, missing or moved format fails the test.
    for (int i = 0; i < formats->GetFormatsCount(); i++) {
        CImageFormatInfo info;
        formats->GetFormatInfo(i, info);
        names.push_back(EngineTesting::Utf8Of(info.Name) + ":" + EngineTesting::Utf8Of(info.DefaultExtension));
        // The default extension must be the first in the list of extensions, so a format needs at
        // least one.
        EXPECT_GT(info.Extensions.Size(), 0);
        EXPECT_EQ(info.DefaultExtension, info.Extensions[0]);
    }
    // Each entry is the name and the default extension joined by a colon. A new input format needs
    // its entry here, at the index where it is reported.
    EXPECT_EQ((std::vector<std::string>{"TIFF:tif", "PNG:png", "JPEG:jpg", "BMP:bmp", "GIF:gif", "JPEG 2000:jp2",
                                        "WebP:webp", "PNM:pnm", "PDF:pdf"}),
              names);
}

}  // namespace RegistrationTesting
