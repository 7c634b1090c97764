// The language database (built-in table plus the user's languages) and recognition languages.
#include <vector>

#include "EngineInternal.h"
#include "LanguageTable.h"
#include "Languages.h"
#include "ReadingLanguages.h"
#include "Spelling.h"

namespace EngineImpl {

namespace {

// Keeps the list of languages and resolves the names a user picks into the base languages that
// read and spell a text. The list is filled from the built-in table at construction; user
// languages, marked by type 0, are appended, removed or loaded from an archive. Groups and user
// languages hold only names, which addBases looks up and expands on each request. An index is a
// position in that one list, so it can shift when a user language goes. A separate object stores a
// choice of names with its attribute and checks it against a database.
const wchar_t* const LatinLetters = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const wchar_t* const Punctuation = L".,;:!?-()\"'";

// The 64 letters U+0410 to U+044F, capitals and then small ones, stand in one unbroken run.
PObj::CUnicodeString cyrillicLetters()
{
    PObj::CUnicodeString letters;
    for (wchar_t c = 0x0410; c <= 0x044F; c++)
        letters += PObj::CUnicodeString(&c, 1);
    return letters;
}

// The run from capital alpha to small omega has one unassigned code, U+03A2, which is left out.
// That makes 56 characters, the accented ones between the capitals and the small letters included.
PObj::CUnicodeString greekLetters()
{
    PObj::CUnicodeString letters;
    for (wchar_t c = 0x0391; c <= 0x03C9; c++)
        if (c != 0x03A2)
            letters += PObj::CUnicodeString(&c, 1);
    return letters;
}

}  // namespace

// A language of the database.
class CLanguage : public IStdLanguage {
public:
    CLanguage(CLanguageDatabase* database, const PObj::CUnicodeString& internal, const PObj::CUnicodeString& external,
              int type, int category)
        : database(database), internalName(internal), externalName(external), type(type), category(category)
    {
    }
    PObj::CUnicodeString GetInternalName() const override { return internalName; }
    PObj::CUnicodeString GetExternalName() const override { return externalName; }
    int GetLanguageType() const override { return type; }
    int GetCategory() const override { return category; }
    ILanguageDatabase* LanguageDatabase() const override { return database; }

    // A plain pointer back, since the database owns its languages and a counted one would make a
    // ring. It is null once the language has left the database or the database is gone.
    CLanguageDatabase* database;
    PObj::CUnicodeString internalName, externalName;
    // The type is the table's number for a built-in language and 0 for a user's. Removing, storing
    // and expanding a language all go by that 0.
    int type, category;
};

// Serves both a built-in language and a user's. The first carries its own identifier and script;
// the second has only base names and leaves the other fields at their defaults.
class CSimpleLanguage : public CLanguage, public IStdSimpleLanguage {
public:
    CSimpleLanguage(CLanguageDatabase* database, const CBuiltInLanguage& entry)
        : CLanguage(database, entry.InternalName, entry.ExternalName, entry.Type, entry.Category),
          languageId(entry.LanguageId), morphologyKind(entry.MorphologyKind), script(entry.Script)
    {
    }
    // A language of the user over base languages.
    CSimpleLanguage(CLanguageDatabase* database, const PObj::CUnicodeString& internal,
                    const PObj::CUnicodeString& external, const std::vector<PObj::CUnicodeString>& bases)
        : CLanguage(database, internal, external, 0, 0), baseNames(bases)
    {
    }
    uint16_t GetLanguageId() const override
    {
        if (type != 0)
            return languageId;
        // A user language answers the identifier of its first base language.
        for (const PObj::CUnicodeString& base : baseNames) {
            int index = database->Find(base);
            // At does not check its index, so a base that is not in the list has to be caught
            // first. A base that is a group fails the cast and is passed over.
            auto* simple = index < 0 ? nullptr : dynamic_cast<CSimpleLanguage*>(database->At(index));
            // A language that names itself as a base is skipped; asking it again would recurse
            // without end.
            if (simple && simple != this)
                return simple->GetLanguageId();
        }
        // The answer when none of the bases leads to a simple language of the list.
        return 0x0400;
    }
    int GetMorphologyKind() const override { return morphologyKind; }
    PObj::CUnicodeString GetLetters(int kind) const override
    {
        // Punctuation is the same for all scripts, so it is answered before the script is looked
        // at.
        if (kind == LS_Punctuation)
            return Punctuation;
        if (kind != LS_Alphabet)
            return PObj::CUnicodeString();
        // A user language keeps SC_None, so its alphabet is empty here, as is that of SC_Other.
        switch (script) {
        case SC_Latin:
            return LatinLetters;
        case SC_Cyrillic:
            return cyrillicLetters();
        case SC_Greek:
            return greekLetters();
        default:
            return PObj::CUnicodeString();
        }
    }
    int GetTypeCode() const override { return 0; }

    uint16_t languageId = 0;
    int morphologyKind = 0;
    TScript script = SC_None;
    // Names rather than pointers, so a base may be absent from the list or leave it later; each
    // use looks it up again.
    std::vector<PObj::CUnicodeString> baseNames;  // user languages only
};

// A combined language. Its internal name is the names of its members joined by plus signs, and the
// member list is derived from it.
class CGroupLanguage : public CLanguage, public IStdGroupLanguage {
public:
    CGroupLanguage(CLanguageDatabase* database, const CBuiltInLanguage& entry)
        : CLanguage(database, entry.InternalName, entry.ExternalName, entry.Type, entry.Category)
    {
        PObj::CUnicodeString name(entry.InternalName);
        int start = 0;
        // Runs one step past the last character so that the final member is added as well; the
        // length is tested first, so that step reads no character. "A+B" gives "A" at i = 1 and
        // "B" at i = 3. A name without a plus is its own single member.
        for (int i = 0; i <= name.Length(); i++)
            if (i == name.Length() || name[i] == L'+') {
                members.push_back(name.Mid(start, i - start));
                start = i + 1;
            }
    }
    int GetMembersCount() const override { return static_cast<int>(members.size()); }
    PObj::CUnicodeString GetMemberName(int index) const override
    {
        if (index < 0 || index >= GetMembersCount()) {
            POBJ_INTERNAL_ERROR();
            return PObj::CUnicodeString();
        }
        return members[static_cast<size_t>(index)];
    }

    std::vector<PObj::CUnicodeString> members;
};

// The resolved answer of BuildRecognitionLanguage, which fills `bases` directly; through the
// interface it can only be read.
class CRecognitionLanguage : public IRecognitionLanguage {
public:
    int GetBaseLanguagesCount() const override { return static_cast<int>(bases.size()); }
    CBaseLanguage GetBaseLanguage(int index) const override
    {
        if (index < 0 || index >= GetBaseLanguagesCount()) {
            POBJ_INTERNAL_ERROR();
            return CBaseLanguage();
        }
        return bases[static_cast<size_t>(index)];
    }
    std::vector<CBaseLanguage> bases;
};

// --- the database -----------------------------------------------------------------------------

CLanguageDatabase::CLanguageDatabase()
{
    // The page-image reader reads the languages whose data is installed (a combined entry: all of
    // its members'); the test reader reads every one.
    PObj::CPtr<IDebugEngineSupport> debug = PObj::CreateObject<IDebugEngineSupport>(L"Engine.DebugEngineSupportClass");
    // An object that does not offer the attributes gives null here, which counts as not being the
    // test reader.
    const auto* bits = dynamic_cast<const IBinaryAttributes*>(debug.Ptr());
    const bool everyLanguage = bits && bits->HasAttribute(Engine::DEA_TestReader);
    for (int i = 0; i < BuiltInLanguagesCount; i++) {
        const CBuiltInLanguage& entry = BuiltInLanguages[i];
        // Skipped entries leave no gap, so an index into the list is not an index into the table.
        if (!everyLanguage && !IsReadingLanguageInstalled(entry.InternalName))
            continue;
        if (entry.Type == 3)
            languages.push_back(PObj::CPtr<CLanguage>(new CGroupLanguage(this, entry)));
        else
            languages.push_back(PObj::CPtr<CLanguage>(new CSimpleLanguage(this, entry)));
    }
}

CLanguageDatabase::~CLanguageDatabase()
{
    // Callers may still hold counted pointers to languages handed out by Item. Clearing the link
    // keeps those from pointing at a destroyed database.
    for (auto& language : languages)
        language->database = nullptr;
}

ILanguages* CLanguageDatabase::Languages() const
{
    // The database is its own list of languages. The cast is needed because the interface answers
    // a changeable list from a const method.
    return const_cast<CLanguageDatabase*>(this);
}

int CLanguageDatabase::Count() const
{
    return static_cast<int>(languages.size());
}

PObj::CPtr<IStdLanguage> CLanguageDatabase::Item(int index) const
{
    if (index < 0 || index >= Count()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<IStdLanguage>();
    }
    return PObj::CPtr<IStdLanguage>(languages[static_cast<size_t>(index)].Ptr());
}

// Compares whole internal names, not external ones, and answers -1 when none matches.
int CLanguageDatabase::Find(const PObj::CUnicodeString& internalName) const
{
    for (size_t i = 0; i < languages.size(); i++)
        if (languages[i]->internalName == internalName)
            return static_cast<int>(i);
    return -1;
}

CLanguage* CLanguageDatabase::At(int index) const
{
    // No range check: the index has to come from Find, tested for -1, or from a loop within Count.
    return languages[static_cast<size_t>(index)].Ptr();
}

// Walks a name down to built-in simple languages and appends each one once, in the order first
// met. With "A+B" and then "B" the list becomes A, B. The list is added to, not cleared, so that
// several names can share it.
void CLanguageDatabase::addBases(const PObj::CUnicodeString& name, std::vector<CBaseLanguage>& bases, int depth) const
{
    int index = Find(name);
    // An unknown name is dropped without an error, which also covers a group member that is not in
    // the list. The depth limit ends the walk when user languages name each other as bases; names
    // at depths 0 to 8 are followed.
    if (index < 0 || depth > 8)
        return;
    CLanguage* language = At(index);
    if (auto* group = dynamic_cast<CGroupLanguage*>(language)) {
        for (const PObj::CUnicodeString& member : group->members)
            addBases(member, bases, depth + 1);
        return;
    }
    auto* simple = dynamic_cast<CSimpleLanguage*>(language);
    if (!simple)
        return;
    // A user language stands for its bases and never appears in the result itself.
    if (simple->type == 0) {
        for (const PObj::CUnicodeString& base : simple->baseNames)
            if (base != name)
                addBases(base, bases, depth + 1);
        return;
    }
    // Two groups may share a member, and a name may be picked both alone and within a group.
    for (const CBaseLanguage& present : bases)
        if (present.Name == simple->internalName)
            return;
    CBaseLanguage base;
    base.Name = simple->internalName;
    base.LanguageId = simple->languageId;
    bases.push_back(base);
}

PObj::CPtr<IRecognitionLanguage> CLanguageDatabase::BuildRecognitionLanguage(
    const PObj::CArray<PObj::CUnicodeString>& names, uint32_t flags) const
{
    PObj::CPtr<CRecognitionLanguage> result(new CRecognitionLanguage);
    // The order of the names decides the order of the bases. When no name is known the result is
    // still an object, with no bases in it.
    for (int i = 0; i < names.Size(); i++)
        addBases(names[i], result->bases, 0);
    return PObj::CPtr<IRecognitionLanguage>(result.Ptr());
}

void CLanguageDatabase::ParseBlockLanguageText(const PObj::CUnicodeString& text,
                                               PObj::CArray<PObj::CUnicodeString>& names) const
{
    names.DeleteAll();
    int start = 0;
    // Goes on to i equal to the length so that the last name, which no separator follows, is added
    // too. "A; B,,C" gives A, B and C: the blank is trimmed and the empty piece between the commas
    // is dropped.
    for (int i = 0; i <= text.Length(); i++) {
        if (i < text.Length() && text[i] != L';' && text[i] != L',')
            continue;
        PObj::CUnicodeString part = text.Mid(start, i - start);
        part.TrimLeft();
        part.TrimRight();
        if (!part.IsEmpty())
            names.Add(part);
        start = i + 1;
    }
}

void CLanguageDatabase::SetTempFolder(const PObj::CUnicodeString& folder)
{
    tempFolder = folder;
}

bool CLanguageDatabase::SetCustomDictionaryPath(const PObj::CUnicodeString& path)
{
    // The path is only stored here, without looking whether a file is there; the answer is true
    // for any path.
    customDictionaryPath = path;
    return true;
}

void CLanguageDatabase::GetLanguageProcessors(const PObj::CUnicodeString& internalName,
                                              PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>>& processors)
{
    // A group or a user language is checked with the dictionaries of its base languages.
    std::vector<CBaseLanguage> bases;
    addBases(internalName, bases, 0);
    std::vector<PObj::CUnicodeString> names;
    for (const CBaseLanguage& base : bases)
        names.push_back(base.Name);
    // Emptied before the call so that processors left from an earlier language do not stay in the
    // list.
    processors.DeleteAll();
    GetSpellingProcessors(names, processors);
}

int CLanguageDatabase::AddUserLanguage(const PObj::CUnicodeString& internalName, const PObj::CUnicodeString& externalName,
                                       const PObj::CArray<PObj::CUnicodeString>& baseNames)
{
    // Names have to be unique because Find answers the first match only. An empty or taken name
    // gives -1 and changes nothing; the base names are not checked here.
    if (internalName.IsEmpty() || Find(internalName) != -1)
        return -1;
    std::vector<PObj::CUnicodeString> bases;
    for (int i = 0; i < baseNames.Size(); i++)
        bases.push_back(baseNames[i]);
    languages.push_back(PObj::CPtr<CLanguage>(new CSimpleLanguage(this, internalName, externalName, bases)));
    // Sent after the list has changed, so that whoever is told finds the new language in it.
    SendGenericAfterChangeNotify();
    return Count() - 1;
}

bool CLanguageDatabase::RemoveUserLanguage(const PObj::CUnicodeString& internalName)
{
    int index = Find(internalName);
    // Built-in languages have a type other than 0 and cannot be removed.
    if (index < 0 || At(index)->type != 0)
        return false;
    // Cut loose before it leaves the list, since someone may still hold the language and the
    // destructor will no longer reach it. Erasing moves the languages behind it down by one index.
    languages[static_cast<size_t>(index)]->database = nullptr;
    languages.erase(languages.begin() + index);
    SendGenericAfterChangeNotify();
    return true;
}

// Archive form: version 1; the number of user languages (int); each: internal name, external
// name, the number of base names (int), the base names. Built-in languages are not stored.
void CLanguageDatabase::Serialize(PObj::CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.SerializeVersion(1);
        std::vector<CSimpleLanguage*> users;
        for (auto& language : languages)
            if (language->type == 0)
                users.push_back(static_cast<CSimpleLanguage*>(language.Ptr()));
        archive << static_cast<int>(users.size());
        for (CSimpleLanguage* user : users) {
            archive << user->internalName << user->externalName << static_cast<int>(user->baseNames.size());
            for (const PObj::CUnicodeString& base : user->baseNames)
                archive << base;
        }
        return;
    }
    archive.SerializeVersion(1);
    int count = 0;
    archive >> count;
    // Each language takes at least two empty names and a count.
    archive.CheckCount(count, 6);
    struct Loaded {
        PObj::CUnicodeString internal, external;
        std::vector<PObj::CUnicodeString> bases;
    };
    // All entries are read and checked before the list is touched, so an archive refused halfway
    // leaves the present user languages in place.
    std::vector<Loaded> loaded;
    for (int i = 0; i < count; i++) {
        Loaded entry;
        int bases = 0;
        archive >> entry.internal >> entry.external >> bases;
        archive.CheckCount(bases, 1);
        for (int b = 0; b < bases; b++) {
            PObj::CUnicodeString base;
            archive >> base;
            entry.bases.push_back(base);
        }
        loaded.push_back(std::move(entry));
    }
    // A user language may not take the name of another language.
    for (size_t i = 0; i < loaded.size(); i++) {
        int index = Find(loaded[i].internal);
        // Only a built-in language clashes. A user language of the same name in the list is no
        // obstacle, because the loaded ones are about to replace it.
        bool clash = loaded[i].internal.IsEmpty() || (index != -1 && At(index)->type != 0);
        // Compares with the earlier entries of the archive alone, so each pair is looked at once.
        // For X, Y, X the third entry meets the first and the archive is refused.
        for (size_t j = 0; j < i && !clash; j++)
            clash = loaded[j].internal == loaded[i].internal;
        if (clash)
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
    }
    // Goes backwards so that erasing does not move an entry not yet visited. The decrement sits in
    // the test because an unsigned index can never fall below 0 to end the loop.
    for (size_t i = languages.size(); i-- > 0;)
        if (languages[i]->type == 0) {
            languages[i]->database = nullptr;
            languages.erase(languages.begin() + static_cast<long>(i));
        }
    for (Loaded& entry : loaded)
        languages.push_back(PObj::CPtr<CLanguage>(new CSimpleLanguage(this, entry.internal, entry.external, entry.bases)));
    // One notice for the whole exchange, sent once the old languages are out and the new ones in.
    SendGenericAfterChangeNotify();
}

// --- recognition languages --------------------------------------------------------------------

class CBatchRecognitionLanguage : public IBatchRecognitionLanguage {
public:
    uint32_t GetAttribute() const override { return attribute; }
    void SetAttribute(int index, uint32_t value) override
    {
        // There is a single attribute, so 0 is the only index accepted.
        if (index != 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        attribute = value;
    }
    void GetNames(PObj::CArray<PObj::CUnicodeString>& out) const override
    {
        out.DeleteAll();
        for (const PObj::CUnicodeString& name : names)
            out.Add(name);
    }
    void SetNames(const PObj::CArray<PObj::CUnicodeString>& in) override
    {
        names.clear();
        for (int i = 0; i < in.Size(); i++)
            names.push_back(in[i]);
    }
    bool IsValid(const ILanguageDatabase* database) const override
    {
        // A choice without names is not valid, even though it can be stored and compared.
        if (!database || names.empty())
            return false;
        ILanguages* languages = database->Languages();
        if (!languages)
            return false;
        // One name missing from the list makes the whole choice invalid, for instance after a user
        // language was removed.
        for (const PObj::CUnicodeString& name : names)
            if (languages->Find(name) < 0)
                return false;
        return true;
    }
    bool IsEqual(const IBatchRecognitionLanguage* other) const override
    {
        if (!other) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        PObj::CArray<PObj::CUnicodeString> otherNames;
        other->GetNames(otherNames);
        // The sizes are compared first, so the loop below can index both lists. Order counts: A, B
        // is not equal to B, A.
        if (other->GetAttribute() != attribute || otherNames.Size() != static_cast<int>(names.size()))
            return false;
        for (int i = 0; i < otherNames.Size(); i++)
            if (!(otherNames[i] == names[static_cast<size_t>(i)]))
                return false;
        return true;
    }
    bool IsEmpty() const override { return names.empty(); }

    // Archive form: version 0; the attribute (unsigned); the number of names (int); the names.
    void Serialize(PObj::CArchive& archive) override
    {
        if (archive.IsStoring()) {
            archive.SerializeVersion(0);
            archive << static_cast<unsigned>(attribute) << static_cast<int>(names.size());
            for (const PObj::CUnicodeString& name : names)
                archive << name;
            return;
        }
        archive.SerializeVersion(0);
        unsigned loadedAttribute = 0;
        int count = 0;
        archive >> loadedAttribute >> count;
        archive.CheckCount(count, 1);
        // Read into locals and moved into the object at the end, so a failure while reading leaves
        // the attribute and the names as they were.
        std::vector<PObj::CUnicodeString> loaded;
        for (int i = 0; i < count; i++) {
            PObj::CUnicodeString name;
            archive >> name;
            loaded.push_back(name);
        }
        attribute = loadedAttribute;
        names.swap(loaded);
    }

private:
    uint32_t attribute = 0;
    std::vector<PObj::CUnicodeString> names;
};

namespace {
PObj::CClassRegistrar<CLanguageDatabase> databaseRegistrar(L"Engine.LanguageDatabase");
PObj::CClassRegistrar<CBatchRecognitionLanguage> languageRegistrar(L"BatchRecognitionLanguage");
}  // namespace

}  // namespace EngineImpl
