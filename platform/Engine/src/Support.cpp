// The batch support helpers and the image-format list.
#include <dirent.h>

#include <cstring>
#include <mutex>

#include "EngineInternal.h"
#include "FileLocks.h"
#include "LanguageTable.h"
#include "PObj/Archive.h"
#include "PObj/FileSystem.h"
#include "Toolset/Xml/XMLDataExchange.h"

namespace EngineImpl {

// Answers the batch code's small questions, describes image formats and keeps the scan settings of
// the process. The batch helpers hold no state of their own: they look at folders, held user
// files, language numbers and option objects, and mostly answer a bad argument with an internal
// error and a neutral result. The format lists are constant tables whose rows are copied out by
// index, so callers first ask for a count or search for a format number. The scan settings sit in
// one mutex-guarded static shared by all objects of their class. The registrars at the end tie the
// three classes to the names they are created by.
class CBatchSupport : public IBatchSupport {
public:
    // A folder with the engine's batch file.
    bool IsBatchFolderPath(const PObj::CUnicodeString& folder) const override
    {
        // The checks run from left to right and stop at the first failure, so the merged path is
        // built only for a folder that is there.
        return !folder.IsEmpty() && PObj::FileSystem::AccessDir(folder) &&
               PObj::FileSystem::AccessFile(PObj::FileSystem::Merge(folder, L"engine.xml"), 0);
    }
    bool IsOldVersionException(const PObj::CCheckException* exception) const override
    {
        // The error is told by its identifier, not by its message. A null exception answers false,
        // so a caller need not check first.
        return exception && exception->Error().Id() == PObj::CUnicodeString(L"ERR_EN_OLD_BATCH_VERSION");
    }
    // The user files some process holds: files left by a crash or copied with the folder do not
    // count. A memory batch has its one user.
    int GetUsersCount(const IBatch* batch) const override
    {
        // A closed batch is a caller's mistake, reported as an internal error; the 0 returned then
        // does not mean that nobody uses the batch.
        if (!batch || !batch->IsOpened()) {
            POBJ_INTERNAL_ERROR();
            return 0;
        }
        const PObj::CUnicodeString users = PObj::FileSystem::Merge(batch->GetPath(), L"users");
        // The directory functions take bytes, so the wide path goes out as UTF-8 and each entry
        // name comes back through Wide below.
        DIR* folder = ::opendir(Utf8(users).c_str());
        // Whatever the reason the folder cannot be opened, the answer is one user, not zero and
        // not an error.
        if (!folder)
            return 1;
        int count = 0;
        while (dirent* entry = ::readdir(folder)) {
            // The name must be longer than the suffix: "a.user" has 6 characters and is compared
            // from offset 1, while a bare ".user" has 5 and is skipped. Only then is the file
            // asked whether it is held, so other entries cost no lock test.
            const size_t length = std::strlen(entry->d_name);
            if (length > 5 && std::strcmp(entry->d_name + length - 5, ".user") == 0 &&
                CHeldFile::IsHeldByAnyone(PObj::FileSystem::Merge(users, Wide(entry->d_name))))
                count++;
        }
        ::closedir(folder);
        // May be 0 when the folder opens but none of its user files is held.
        return count;
    }
    // The copy goes into the folder: it is made when missing.
    void PrepareCopyTarget(const PObj::CUnicodeString& folder) const override
    {
        // An empty path is refused before the directory test. A folder that exists is left as it
        // is, with whatever it contains.
        if (folder.IsEmpty()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (!PObj::FileSystem::AccessDir(folder))
            PObj::FileSystem::MakeDir(folder);
    }
    // Kind 1: English, when the database (the built-in one when none is given) has it.
    PObj::CPtr<IBatchRecognitionLanguage> GetDefaultRecognitionLanguage(int kind,
                                                                       const ILanguageDatabase* database) const override
    {
        // Any other kind is an internal error and gives a null pointer, the same result as a
        // database without English, so callers must be ready for null in both cases.
        if (kind != 1) {
            POBJ_INTERNAL_ERROR();
            return PObj::CPtr<IBatchRecognitionLanguage>();
        }
        // Declared outside the condition on purpose: database is a plain pointer, and this
        // reference keeps the created object alive until the lookup below is done.
        PObj::CPtr<ILanguageDatabase> builtIn;
        if (!database) {
            builtIn = PObj::CreateObject<ILanguageDatabase>(L"Engine.LanguageDatabase");
            database = builtIn;
        }
        // Find gives a negative index for a name it does not know. The same spelling is stored in
        // the result below, so the two literals must change together.
        if (database->Languages()->Find(L"English") < 0)
            return PObj::CPtr<IBatchRecognitionLanguage>();
        PObj::CPtr<IBatchRecognitionLanguage> language =
            PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
        PObj::CArray<PObj::CUnicodeString> names;
        names.Add(L"English");
        language->SetNames(names);
        return language;
    }
    // Kind 2: the PDF pictures: automatic kind, resolution and quality, pictures kept.
    void GetDefaultPictureOptions(int kind, Engine::CExportFormatPictureOptions& options) const override
    {
        if (kind != 2) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // A freshly constructed object carries the defaults, so whatever the caller had set before
        // is overwritten as a whole. With a wrong kind the caller's options stay untouched.
        options = Engine::CExportFormatPictureOptions();
    }
    void WriteOptionsXml(XML::CXmlElement& element, const IBatchOptions* options, int a, int b, int c) const override
    {
        // The exchange interface is reached by a cast across the object's bases, and it is not
        // const because the same call serves reading and writing; the write mode is passed below.
        // Null options give a null pointer here and end in the check that follows.
        auto* exchange = dynamic_cast<IXMLDDXObject*>(const_cast<IBatchOptions*>(options));
        // The three numbers are accepted in this one combination only. Anything else is reported
        // and leaves the element unwritten.
        if (element.IsNull() || !exchange || a != 1 || b != 82 || c != 9) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        exchange->DoDataExchage(element.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    }
    // Single entries: the main languages the database has; the combined entry: English with German.
    void GetDefaultLanguageLists(const ILanguageDatabase* database, PObj::CArray<PObj::CUnicodeString>& single,
                                 PObj::CArray<PObj::CUnicodeString>& combined) const override
    {
        // Both lists are emptied before the database is checked, so a failed call leaves no
        // entries from an earlier one.
        single.DeleteAll();
        combined.DeleteAll();
        if (!database) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // Names missing from the database are left out without an error and the order of the
        // literals is kept. Without German the combined list is just English, so callers cannot
        // count on two entries.
        ILanguages* languages = database->Languages();
        for (const wchar_t* name : {L"English", L"German", L"French", L"Spanish", L"Italian", L"Russian"})
            if (languages->Find(name) >= 0)
                single.Add(name);
        for (const wchar_t* name : {L"English", L"German"})
            if (languages->Find(name) >= 0)
                combined.Add(name);
    }
    // Chinese, Japanese and Korean words are checked against the reader's other readings of their
    // characters, not against dictionaries.
    bool IsCheckedWithLetterRecognitionVariants(uint16_t languageId) const override
    {
        // The low ten bits of a Windows language identifier are the primary language and the bits
        // above them the regional variant. So 0x0804 and 0x0404 both give 0x04, and every variant
        // of Chinese is treated alike.
        const uint16_t primary = languageId & 0x3FF;
        return primary == 0x04 || primary == 0x11 || primary == 0x12;
    }
    bool IsWrittenWithoutBlanks(uint16_t languageId) const override
    {
        // Thai, Lao, Khmer and Burmese, again whatever the variant: 0x041E gives 0x1E.
        const uint16_t primary = languageId & 0x3FF;
        return primary == 0x1E || primary == 0x54 || primary == 0x53 || primary == 0x55;
    }
    // Distributed justification: Chinese, Japanese and Korean; Thai.
    bool IsEastAsianJustificationLanguage(uint16_t languageId) const override
    {
        // The same three languages as in the letter variant check, but a separate rule: changing
        // one does not change the other.
        const uint16_t primary = languageId & 0x3FF;
        return primary == 0x04 || primary == 0x11 || primary == 0x12;
    }
    // Thai alone, a narrower set than that of IsWrittenWithoutBlanks: Lao, Khmer and Burmese
    // answer false here.
    bool IsThaiJustificationLanguage(uint16_t languageId) const override { return (languageId & 0x3FF) == 0x1E; }
    // Whether a recognition language of the options is written from right to left.
    bool IsRightToLeft(const IBatchOptions* options) const override
    {
        // Missing options mean left to right, not an error.
        if (!options || !options->OCROptions())
            return false;
        PObj::CArray<PObj::CUnicodeString> names;
        options->OCROptions()->GetRecognitionLanguage()->GetNames(names);
        // One right-to-left language is enough: English together with Arabic answers true. A name
        // that the built-in table does not have is passed over and cannot make the answer true.
        for (int i = 0; i < names.Size(); i++)
            for (int k = 0; k < EngineImpl::BuiltInLanguagesCount; k++) {
                const EngineImpl::CBuiltInLanguage& language = EngineImpl::BuiltInLanguages[k];
                if (names[i] != language.InternalName)
                    continue;
                // Arabic, Hebrew, Urdu, Persian and Yiddish.
                const uint16_t primary = language.LanguageId & 0x3FF;
                if (primary == 0x01 || primary == 0x0D || primary == 0x20 || primary == 0x29 || primary == 0x3D)
                    return true;
            }
        return false;
    }
    // What the views show in place of a page that left the batch.
    PObj::CUnicodeString GetDeletedPageText() const override { return L"This page has been deleted."; }
};

// The readable image formats, in a fixed order.
class CImage9Support : public IImage9Support {
public:
    // Taken from the table itself, so a new row needs no change here. Valid indexes run from 0 to
    // one less than this.
    int GetFormatsCount() const override { return static_cast<int>(sizeof(Formats) / sizeof(Formats[0])); }
    void GetFormatInfo(int index, CImageFormatInfo& info) const override
    {
        // Emptied first because fill only appends; an object used for a second format would
        // otherwise keep the extensions of the first. After a bad index the list is empty and the
        // other fields are as they were.
        info.Extensions.DeleteAll();
        if (index < 0 || index >= GetFormatsCount()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        fill(Formats[index], info);
    }
    int FindSaveFormat(Engine::TShellImageSaveFormat format) const override
    {
        // The result is a position in the table, to be handed to GetSaveFormatInfo, and not the
        // format number itself. A format that is not listed gives -1, which GetSaveFormatInfo
        // would report as an error.
        for (int i = 0; i < saveFormatsCount(); i++)
            if (SaveFormats[i].Id == format)
                return i;
        return -1;
    }
    void GetSaveFormatInfo(int index, CImageFormatInfo& info) const override
    {
        info.Extensions.DeleteAll();
        if (index < 0 || index >= saveFormatsCount()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        fill(SaveFormats[index], info);
    }
    bool IsMultiPageSaveFormat(Engine::TShellImageSaveFormat format) const override
    {
        // The range tests lean on the numeric order of the enumeration: every value between the
        // first and the last TIFF or DjVu name counts as multi-page, including one inserted there
        // later.
        return (format >= Engine::SISF_TiffBwNone && format <= Engine::SISF_TiffColorLzw) ||
               format == Engine::SISF_Pdf || (format >= Engine::SISF_DjVuBw && format <= Engine::SISF_DjVuColor);
    }

private:
    // One row of either table. The identifier is a plain int because the two tables number their
    // rows from different enumerations.
    struct Format {
        const wchar_t* Description;
        const wchar_t* Name;
        const wchar_t* Extensions;  // blank-separated, the default first
        int Id;
    };
    // The row order is the index order that callers see, so moving a row changes what an index
    // means.
    static constexpr Format Formats[] = {
        {L"TIFF images", L"TIFF", L"tif tiff", Image::IFF_TIFF},
        {L"PNG images", L"PNG", L"png", Image::IFF_PNG},
        {L"JPEG images", L"JPEG", L"jpg jpeg jpe", Image::IFF_JPEG},
        {L"BMP images", L"BMP", L"bmp dib", Image::IFF_BMP},
        {L"GIF images", L"GIF", L"gif", Image::IFF_GIF},
        {L"JPEG 2000 images", L"JPEG 2000", L"jp2 j2k jpf jpx", Image::IFF_JPEG2000},
        {L"WebP images", L"WebP", L"webp", Image::IFF_WebP},
        {L"PNM images", L"PNM", L"pnm pbm pgm ppm", Image::IFF_PNM},
        {L"PDF files", L"PDF", L"pdf", Image::IFF_PDF},
    };
    // The formats the engine writes, by save format number. Leptonica writes all of them; PDF and DjVu
    // go through the document writers; PCX, DCX, JBIG and XPS images are not written.
    static constexpr Format SaveFormats[] = {
        {L"BMP black and white", L"BMP", L"bmp", Engine::SISF_BmpBw},
        {L"BMP greyscale", L"BMP", L"bmp", Engine::SISF_BmpGray},
        {L"BMP colour", L"BMP", L"bmp", Engine::SISF_BmpColor},
        {L"JPEG greyscale", L"JPEG", L"jpg jpeg", Engine::SISF_JpegGray},
        {L"JPEG colour", L"JPEG", L"jpg jpeg", Engine::SISF_JpegColor},
        {L"PNG black and white", L"PNG", L"png", Engine::SISF_PngBw},
        {L"PNG greyscale", L"PNG", L"png", Engine::SISF_PngGray},
        {L"PNG colour", L"PNG", L"png", Engine::SISF_PngColor},
        {L"TIFF black and white, uncompressed", L"TIFF", L"tif tiff", Engine::SISF_TiffBwNone},
        {L"TIFF black and white, CCITT Group 3", L"TIFF", L"tif tiff", Engine::SISF_TiffBwG3},
        {L"TIFF black and white, CCITT Group 4", L"TIFF", L"tif tiff", Engine::SISF_TiffBwG4},
        {L"TIFF black and white, Packbits", L"TIFF", L"tif tiff", Engine::SISF_TiffBwPackbits},
        {L"TIFF black and white, LZW", L"TIFF", L"tif tiff", Engine::SISF_TiffBwLzw},
        {L"TIFF black and white, ZIP", L"TIFF", L"tif tiff", Engine::SISF_TiffBwZip},
        {L"TIFF greyscale, uncompressed", L"TIFF", L"tif tiff", Engine::SISF_TiffGrayNone},
        {L"TIFF greyscale, Packbits", L"TIFF", L"tif tiff", Engine::SISF_TiffGrayPackbits},
        {L"TIFF greyscale, JPEG", L"TIFF", L"tif tiff", Engine::SISF_TiffGrayJpeg},
        {L"TIFF greyscale, lossless", L"TIFF", L"tif tiff", Engine::SISF_TiffGrayLossless},
        {L"TIFF greyscale, ZIP", L"TIFF", L"tif tiff", Engine::SISF_TiffGrayZip},
        {L"TIFF greyscale, LZW", L"TIFF", L"tif tiff", Engine::SISF_TiffGrayLzw},
        {L"TIFF colour, uncompressed", L"TIFF", L"tif tiff", Engine::SISF_TiffColorNone},
        {L"TIFF colour, Packbits", L"TIFF", L"tif tiff", Engine::SISF_TiffColorPackbits},
        {L"TIFF colour, JPEG", L"TIFF", L"tif tiff", Engine::SISF_TiffColorJpeg},
        {L"TIFF colour, lossless", L"TIFF", L"tif tiff", Engine::SISF_TiffColorLossless},
        {L"TIFF colour, ZIP", L"TIFF", L"tif tiff", Engine::SISF_TiffColorZip},
        {L"TIFF colour, LZW", L"TIFF", L"tif tiff", Engine::SISF_TiffColorLzw},
        {L"JPEG 2000 greyscale", L"JPEG 2000", L"jp2", Engine::SISF_Jpeg2000Gray},
        {L"JPEG 2000 colour", L"JPEG 2000", L"jp2", Engine::SISF_Jpeg2000Color},
        {L"GIF black and white", L"GIF", L"gif", Engine::SISF_GifBw},
        {L"GIF greyscale", L"GIF", L"gif", Engine::SISF_GifGray},
        {L"GIF colour", L"GIF", L"gif", Engine::SISF_GifColor},
        {L"PDF", L"PDF", L"pdf", Engine::SISF_Pdf},
        {L"DjVu black and white", L"DjVu", L"djvu djv", Engine::SISF_DjVuBw},
        {L"DjVu greyscale", L"DjVu", L"djvu djv", Engine::SISF_DjVuGray},
        {L"DjVu colour", L"DjVu", L"djvu djv", Engine::SISF_DjVuColor},
    };
    static int saveFormatsCount() { return static_cast<int>(sizeof(SaveFormats) / sizeof(SaveFormats[0])); }
    // Expects an empty extension list from the caller, since the default is taken from its first
    // entry.
    static void fill(const Format& f, CImageFormatInfo& info)
    {
        info.Description = f.Description;
        info.Name = f.Name;
        info.Id = f.Id;
        PObj::CUnicodeString extensions(f.Extensions);
        int start = 0;
        // The loop runs one step past the last character so that the final piece is added too. For
        // "tif tiff" the blank at 3 yields "tif" and moves start to 4, and the end at 8 yields
        // "tiff". Two blanks in a row would yield an empty extension.
        for (int i = 0; i <= extensions.Length(); i++)
            if (i == extensions.Length() || extensions[i] == L' ') {
                info.Extensions.Add(extensions.Mid(start, i - start));
                start = i + 1;
            }
        info.DefaultExtension = info.Extensions[0];
    }
};

// "Engine.ScanSourcesSupport": the scan settings of the process (the chosen source and its
// settings word), one record in the settings archive. Every object made shares them.
class CScanSupport : public IScanSupport {
public:
    void Reset() override
    {
        // Both fields change under one lock, so no other thread sees a cleared source with the old
        // settings word.
        std::lock_guard<std::mutex> hold(state().lock);
        state().source = PObj::CUnicodeString();
        state().word = 0;
    }
    // Version 1: the source's name, the settings word (uint32). A damaged record changes nothing.
    void Serialize(PObj::CArchive& archive) override
    {
        // Held through the whole exchange with the archive, so a stored record is a matching pair.
        // The guard releases the mutex even when reading throws.
        std::lock_guard<std::mutex> hold(state().lock);
        if (archive.IsStoring()) {
            archive.SerializeVersion(1);
            archive << state().source << state().word;
            return;
        }
        // On reading, the call gives the version found in the archive; anything below 1 is refused
        // before a field is read.
        if (archive.SerializeVersion(1) < 1)
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE_VERSION, archive.Name());
        // Read into locals first: if the archive throws halfway, the shared state has not been
        // touched. The order must stay that of the writing branch, source and then word.
        PObj::CUnicodeString source;
        unsigned word = 0;
        archive >> source >> word;
        state().source = source;
        state().word = word;
    }

private:
    // The mutex lives beside the data it guards. A lock in each object would protect nothing,
    // since all objects share one state.
    struct CState {
        std::mutex lock;
        PObj::CUnicodeString source;
        unsigned word = 0;
    };
    static CState& state()
    {
        // Built on the first call, which the language makes safe between threads, so it does not
        // depend on the order in which static objects are initialised.
        static CState shared;
        return shared;
    }
};

namespace {
// These objects register their classes while static objects are initialised. The names are plain
// strings that the compiler cannot check against their users, and the second one is spelled with a
// double colon, unlike its neighbours.
PObj::CClassRegistrar<CScanSupport> scanSupportRegistrar(L"Engine.ScanSourcesSupport");
PObj::CClassRegistrar<CBatchSupport> supportRegistrar(L"Engine::IBatchSupport");
PObj::CClassRegistrar<CImage9Support> image9Registrar(L"Engine.Image9Support");
}  // namespace

}  // namespace EngineImpl
