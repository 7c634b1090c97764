// The language holder and the recently used recognition languages.
#include "ShellTools/LanguageHolder.h"

#include "Engine/Batch.h"
#include "PObj/Core.h"
#include "PObj/StringLists.h"
#include "PObj/TextForms.h"
#include "Toolset/TextFiles/TextFiles.h"

// Keeps a list of recently used recognition languages in step with a batch's options and converts
// languages to text identifiers and back. CLanguageHolder owns a duplicate of one language, and
// the list is a vector of such holders, newest first. Initialize subscribes to the language
// database and the OCR options; a change in either moves the current language to the front, then
// refreshes its cached name and identifier. LoadMRU and CreateMRU replace the list and run the
// same refresh, so Initialize must have supplied options before them. The queries walk the list in
// order and hand out copies or text.
const wchar_t* const languageIDDelimiter = L";";

namespace {

const wchar_t escapeCharacter = L'%';

PObj::CPtr<IBatchRecognitionLanguage> newLanguage()
{
    PObj::CPtr<IBatchRecognitionLanguage> language =
        PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
    if (language == nullptr)
        POBJ_INTERNAL_ERROR();
    return language;
}

// Casts across to the notification interface. A null object also gives null from dynamic_cast, so
// both cases end in the internal error and callers use the result unchecked.
IGenericNotifySource* sourceOf(PObj::IObject* object)
{
    IGenericNotifySource* source = dynamic_cast<IGenericNotifySource*>(object);
    if (source == nullptr)
        POBJ_INTERNAL_ERROR();
    return source;
}

bool isValid(const CLanguageHolder& holder, const ILanguageDatabase* database)
{
    return holder.Language()->IsValid(database);
}

// Bit 0 of the attribute alone decides: 1 and 3 count as combined, 0 and 2 do not.
bool isCombined(const IBatchRecognitionLanguage* language)
{
    return (language->GetAttribute() & 0x1) != 0;
}

}  // namespace

// The constructors and the assignment that take an existing language go through here, so a holder
// works on its own duplicate and a null source is stopped before it can be stored.
PObj::CPtr<IBatchRecognitionLanguage> CLanguageHolder::duplicate(const IBatchRecognitionLanguage* source)
{
    if (source == nullptr)
        POBJ_INTERNAL_ERROR();
    PObj::CPtr<IBatchRecognitionLanguage> copy = PObj::DuplicateObject(source);
    if (copy == nullptr)
        POBJ_INTERNAL_ERROR();
    return copy;
}

CLanguageHolder::CLanguageHolder(const IBatchRecognitionLanguage* source) : language(duplicate(source)) {}

CLanguageHolder::CLanguageHolder(const PObj::CUnicodeString& identifier) : language(createLanguageFromID(identifier)) {}

CLanguageHolder::CLanguageHolder(const CLanguageHolder& other) : language(duplicate(other.language.Ptr())) {}

CLanguageHolder& CLanguageHolder::operator=(const CLanguageHolder& other)
{
    // The duplicate is made before the old pointer is replaced, so a failed copy leaves this
    // holder as it was.
    if (this != &other)
        language = duplicate(other.language.Ptr());
    return *this;
}

bool CLanguageHolder::operator==(const CLanguageHolder& other) const
{
    if (language == nullptr)
        POBJ_INTERNAL_ERROR();
    return language->IsEqual(other.language.Ptr());
}

// Joins the display names with "; ", for example "English; German". One name that the database
// does not know makes the whole result empty rather than partial.
PObj::CUnicodeString CLanguageHolder::GetExternalName(const ILanguageDatabase* database) const
{
    PObj::CArray<PObj::CUnicodeString> names;
    language->GetNames(names);
    ILanguages* languages = database->Languages();
    PObj::CUnicodeString result;
    for (int i = 0; i < names.Size(); i++) {
        const int index = languages->Find(names[i]);
        if (index < 0)
            return PObj::CUnicodeString();
        if (!result.IsEmpty())
            result += L"; ";
        result += languages->Item(index)->GetExternalName();
    }
    return result;
}

// Writes the names in order and then the attribute as a decimal number, so English and German with
// attribute 1 give "English;German;1". createLanguageFromID relies on the attribute being the last
// element.
PObj::CUnicodeString CLanguageHolder::createIDFromLanguage(const IBatchRecognitionLanguage* source)
{
    PObj::CArray<PObj::CUnicodeString> elements;
    source->GetNames(elements);
    elements.Add(PObj::UnicodeStr(static_cast<unsigned>(source->GetAttribute())));
    PObj::CUnicodeString identifier;
    for (int i = 0; i < elements.Size(); i++) {
        if (i > 0)
            identifier += languageIDDelimiter;
        // A delimiter inside a name is covered, so that splitting the identifier later does not
        // cut the name in two.
        identifier += SharedToolset::CoverSpecialCharacters(elements[i], languageIDDelimiter, escapeCharacter);
    }
    return identifier;
}

// Reverses createIDFromLanguage: the last part is the attribute and the parts before it are names.
// "English;German;1" gives two names and attribute 1. A malformed attribute raises an internal
// error before the new language is filled.
PObj::CPtr<IBatchRecognitionLanguage> CLanguageHolder::createLanguageFromID(const PObj::CUnicodeString& identifier)
{
    PObj::CUnicodeStringArray parts;
    PObj::SplitStringsByDelimiter(parts, identifier, PObj::CUnicodeString(languageIDDelimiter), false);
    PObj::CPtr<IBatchRecognitionLanguage> created = newLanguage();
    if (parts.Size() == 0)
        POBJ_INTERNAL_ERROR();
    const PObj::CUnicodeString last = SharedToolset::UncoverSpecialCharacters(parts[parts.Size() - 1], escapeCharacter);
    unsigned attribute = 0;
    // Starting from the empty test rejects an empty last part, which the loop below would let
    // through. Signs, spaces and letters are rejected too, so the conversion sees decimal digits
    // only.
    bool digits = !last.IsEmpty();
    for (int i = 0; i < last.Length(); i++)
        digits = digits && last[i] >= L'0' && last[i] <= L'9';
    if (!digits || !PObj::Value(last, attribute, 10))
        POBJ_INTERNAL_ERROR();
    PObj::CArray<PObj::CUnicodeString> names;
    // The bound i + 1 leaves out the last part, which has already been read as the attribute.
    for (int i = 0; i + 1 < parts.Size(); i++)
        names.Add(SharedToolset::UncoverSpecialCharacters(parts[i], escapeCharacter));
    created->SetAttribute(0, attribute);
    created->SetNames(names);
    return created;
}

CBatchOptionsLanguagesMRU::CBatchOptionsLanguagesMRU(int limit) : limit(limit) {}

// Ends both subscriptions, so that neither source is left holding a pointer to a destroyed
// listener.
CBatchOptionsLanguagesMRU::~CBatchOptionsLanguagesMRU()
{
    if (database != nullptr)
        sourceOf(database.Ptr())->GenericUnadvise(this);
    if (options != nullptr)
        sourceOf(options->OCROptions())->GenericUnadvise(this);
}

// Options and database are set together or cleared together; a mixed pair is refused before any
// subscription changes.
void CBatchOptionsLanguagesMRU::advise(IBatchOptions* newOptions, ILanguageDatabase* newDatabase)
{
    if ((newOptions == nullptr) != (newDatabase == nullptr))
        POBJ_INTERNAL_ERROR();
    // The old sources are reached through the stored pointers, so unsubscribing has to come before
    // these are overwritten.
    if (database != nullptr)
        sourceOf(database.Ptr())->GenericUnadvise(this);
    if (options != nullptr)
        sourceOf(options->OCROptions())->GenericUnadvise(this);
    database = newDatabase;
    options = newOptions;
    if (database != nullptr)
        sourceOf(database.Ptr())->GenericAdvise(this, 0);
    if (options != nullptr)
        sourceOf(options->OCROptions())->GenericAdvise(this, 0);
}

// Passing the options already in use does nothing, not even a refresh. Passing null ends the
// subscriptions but keeps the list and the cached texts.
void CBatchOptionsLanguagesMRU::Initialize(IBatchOptions* newOptions)
{
    if (newOptions == options.Ptr())
        return;
    advise(newOptions, newOptions ? newOptions->GetLanguageDatabase() : nullptr);
    if (options != nullptr) {
        updateSelectedLanguage();
        updateSelectedLanguageData();
    }
}

// Serves both subscriptions without looking at the source, since a database change can alter the
// display name just as an options change can alter the language.
void CBatchOptionsLanguagesMRU::NotifyAfterChange(PObj::IObject* source)
{
    UpdateSelectedLanguage();
}

void CBatchOptionsLanguagesMRU::UpdateSelectedLanguage()
{
    updateSelectedLanguage();
    updateSelectedLanguageData();
}

// Moves the current language to the front, or inserts it there if it is new. With the list A, B,
// C, selecting C gives C, A, B, and selecting D gives D, A, B, C. A language already in front
// leaves the list untouched.
void CBatchOptionsLanguagesMRU::updateSelectedLanguage()
{
    if (options == nullptr)
        POBJ_INTERNAL_ERROR();
    CLanguageHolder current(options->OCROptions()->GetRecognitionLanguage().Ptr());
    for (size_t i = 0; i < list.size(); i++) {
        if (list[i] == current) {
            if (i == 0)
                return;
            list.erase(list.begin() + static_cast<long>(i));
            break;
        }
    }
    list.insert(list.begin(), current);
}

// Caches the texts of the current language. The name may be empty when the database lacks one of
// its names, while the identifier is still complete.
void CBatchOptionsLanguagesMRU::updateSelectedLanguageData()
{
    if (options == nullptr || database == nullptr)
        POBJ_INTERNAL_ERROR();
    PObj::CPtr<IBatchRecognitionLanguage> current = options->OCROptions()->GetRecognitionLanguage();
    selectedExternalName = CLanguageHolder(current.Ptr()).GetExternalName(database.Ptr());
    selectedIdentifier = CLanguageHolder::createIDFromLanguage(current.Ptr());
}

const ILanguageDatabase* CBatchOptionsLanguagesMRU::requireDatabase() const
{
    if (database == nullptr)
        POBJ_INTERNAL_ERROR();
    return database.Ptr();
}

void CBatchOptionsLanguagesMRU::LoadMRU(const PObj::CArray<PObj::CUnicodeString>& identifiers)
{
    // All entries are made first, so that a damaged identifier leaves the list as it was.
    std::vector<CLanguageHolder> loaded;
    for (int i = 0; i < identifiers.Size() && i <= limit; i++)
        loaded.emplace_back(identifiers[i]);
    list = loaded;
    // The current language is put in front even if the stored identifiers do not contain it.
    updateSelectedLanguage();
    updateSelectedLanguageData();
}

// Clears the output first and writes in list order, so LoadMRU can restore the same order of use.
void CBatchOptionsLanguagesMRU::StoreMRU(PObj::CArray<PObj::CUnicodeString>& identifiers) const
{
    identifiers.DeleteAll();
    for (const CLanguageHolder& holder : list)
        identifiers.Add(CLanguageHolder::createIDFromLanguage(holder.Language()));
}

// Builds the list from the engine's defaults: one entry for each single language, then one entry
// joining the combined names. The current language is moved or added to the front afterwards.
void CBatchOptionsLanguagesMRU::CreateMRU()
{
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    if (support == nullptr)
        POBJ_INTERNAL_ERROR();
    PObj::CArray<PObj::CUnicodeString> single;
    PObj::CArray<PObj::CUnicodeString> combined;
    support->GetDefaultLanguageLists(database.Ptr(), single, combined);
    std::vector<CLanguageHolder> created;
    for (int i = 0; i < single.Size(); i++) {
        PObj::CPtr<IBatchRecognitionLanguage> language = newLanguage();
        PObj::CArray<PObj::CUnicodeString> one;
        one.Add(single[i]);
        language->SetNames(one);
        created.emplace_back(language.Ptr());
    }
    // Fewer than two names do not form a combination, so no combined entry is made for them.
    if (combined.Size() > 1) {
        PObj::CPtr<IBatchRecognitionLanguage> language = newLanguage();
        language->SetNames(combined);
        language->SetAttribute(0, 1);
        created.emplace_back(language.Ptr());
    }
    list = created;
    updateSelectedLanguage();
    updateSelectedLanguageData();
}

PObj::CPtr<IBatchRecognitionLanguage> CBatchOptionsLanguagesMRU::CreateLanguage(
    const PObj::CUnicodeString& identifier) const
{
    // The returned pointer is built before the temporary holder is destroyed at the end of the
    // statement.
    return CLanguageHolder(identifier).Language();
}

PObj::CUnicodeString CBatchOptionsLanguagesMRU::GetExternalName(
    const PObj::CPtr<IBatchRecognitionLanguage>& language) const
{
    return CLanguageHolder(language.Ptr()).GetExternalName(requireDatabase());
}

// Appends to both arrays without clearing them. Name and identifier are added in pairs, so entries
// added by one call correspond by position. Languages that are invalid in the current database are
// skipped and do not count towards maximum.
void CBatchOptionsLanguagesMRU::GetValidLanguagesMRUList(PObj::CArray<PObj::CUnicodeString>& names,
                                                         PObj::CArray<PObj::CUnicodeString>& identifiers,
                                                         bool combined, int maximum) const
{
    const ILanguageDatabase* db = requireDatabase();
    int counted = 0;
    for (const CLanguageHolder& holder : list) {
        if (isValid(holder, db) && isCombined(holder.Language()) == combined) {
            names.Add(holder.GetExternalName(db));
            identifiers.Add(CLanguageHolder::createIDFromLanguage(holder.Language()));
            counted++;
        }
        if (counted >= maximum)
            break;
    }
}

// With allKinds false, combined languages are left out. Names are appended in order of use and the
// array is not cleared.
void CBatchOptionsLanguagesMRU::FindValidLanguageNames(PObj::CArray<PObj::CUnicodeString>& names, bool allKinds,
                                                       int maximum) const
{
    const ILanguageDatabase* db = requireDatabase();
    int appended = 0;
    for (const CLanguageHolder& holder : list) {
        if (isValid(holder, db) && (allKinds || !isCombined(holder.Language()))) {
            names.Add(holder.GetExternalName(db));
            if (++appended >= maximum)
                break;
        }
    }
}

// Gives a copy of the most recently used valid combined language, or null when there is none, so
// callers must test the result.
PObj::CPtr<IBatchRecognitionLanguage> CBatchOptionsLanguagesMRU::FindDefaultLanguage() const
{
    const ILanguageDatabase* db = requireDatabase();
    for (const CLanguageHolder& holder : list)
        if (isValid(holder, db) && isCombined(holder.Language()))
            return CLanguageHolder(holder).Language();
    return nullptr;
}

// Appends the selected language and then, if the list has one, a language of the other kind. The
// selected one is rebuilt from the cached identifier, which must have been filled by an earlier
// refresh.
void CBatchOptionsLanguagesMRU::GetLastLanguages(PObj::CArray<PObj::CPtr<IBatchRecognitionLanguage>>& languages) const
{
    PObj::CPtr<IBatchRecognitionLanguage> selected = CreateLanguage(selectedIdentifier);
    languages.Add(selected);
    const bool kind = isCombined(selected.Ptr());
    const CLanguageHolder* chosen = nullptr;
    for (const CLanguageHolder& holder : list) {
        if (isCombined(holder.Language()) == kind)
            continue;
        // The first entry of the other kind is kept as a fallback, and a later valid one replaces
        // it. For a single selection and the list single, invalid combined, valid combined, the
        // third entry is chosen; without it, the second is.
        if (chosen == nullptr)
            chosen = &holder;
        if (database != nullptr && isValid(holder, database.Ptr())) {
            chosen = &holder;
            break;
        }
    }
    if (chosen != nullptr)
        languages.Add(CLanguageHolder(*chosen).Language());
}

// Unlike GetLastLanguages, this clears the output first. Invalid languages are included, and the
// copies keep callers from changing the list's own objects.
void CBatchOptionsLanguagesMRU::GetAllMRULanguages(PObj::CArray<PObj::CPtr<IBatchRecognitionLanguage>>& languages) const
{
    languages.DeleteAll();
    for (const CLanguageHolder& holder : list)
        languages.Add(CLanguageHolder(holder).Language());
}

// Display names are compared exactly, and if several valid entries share a name, the most recently
// used one is returned. Null means no match.
PObj::CPtr<IBatchRecognitionLanguage> CBatchOptionsLanguagesMRU::FindValidLanguageByExternalName(
    const PObj::CUnicodeString& name) const
{
    const ILanguageDatabase* db = requireDatabase();
    for (const CLanguageHolder& holder : list)
        if (isValid(holder, db) && holder.GetExternalName(db) == name)
            return CLanguageHolder(holder).Language();
    return nullptr;
}
