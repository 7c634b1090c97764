/*
 * Turns built-in language names into the data codes Tesseract reads with, and checks those codes
 * against the installed data. A name must first be in the built-in table; it is then split at "+"
 * and each member looked up in the code table, giving either all its codes or none. The page
 * reader's language text, the installed check and the list of missing packages all start from that
 * list and compare it with the codes the Tesseract backing reports. The installed check alone
 * keeps its answers, in a map shared between threads under a mutex.
 */
#include "ReadingLanguages.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "Engine/Languages.h"
#include "LanguageTable.h"
#include "PageReader.h"
#include "ReadingTesseract.h"

namespace EngineImpl {

namespace {

// Several names may share one code, as Dutch and DutchBelgian share "nld", so the order of the
// entries decides which name a code gives back.
struct CReadingCode {
    const wchar_t* InternalName;
    const char* Code;
};

// Languages the reader has data for, with their codes.
const CReadingCode ReadingCodes[] = {
    {L"Afrikaans", "afr"},         {L"Albanian", "sqi"},          {L"Arabic", "ara"},
    {L"ArmenianEastern", "hye"},   {L"AzeriCyrillic", "aze_cyrl"}, {L"AzeriLatin", "aze"},
    {L"Basque", "eus"},            {L"Belarusian", "bel"},        {L"Breton", "bre"},
    {L"Bulgarian", "bul"},         {L"Catalan", "cat"},           {L"ChinesePRC", "chi_sim"},
    {L"ChineseTaiwan", "chi_tra"}, {L"Corsican", "cos"},          {L"Croatian", "hrv"},
    {L"Czech", "ces"},             {L"Danish", "dan"},            {L"Dutch", "nld"},
    {L"DutchBelgian", "nld"},      {L"English", "eng"},           {L"Esperanto", "epo"},
    {L"Estonian", "est"},          {L"Faeroese", "fao"},          {L"Finnish", "fin"},
    {L"French", "fra"},            {L"Frisian", "fry"},           {L"GaelicScottish", "gla"},
    {L"Galician", "glg"},          {L"German", "deu"},            {L"GermanNewSpelling", "deu"},
    {L"Greek", "ell"},             {L"Hebrew", "heb"},            {L"Hungarian", "hun"},
    {L"Icelandic", "isl"},         {L"Indonesian", "ind"},        {L"Irish", "gle"},
    {L"Italian", "ita"},           {L"Japanese", "jpn"},          {L"Kazakh", "kaz"},
    {L"Kirgiz", "kir"},            {L"Korean", "kor"},            {L"Kurdish", "kmr"},
    {L"Latin", "lat"},             {L"Latvian", "lav"},           {L"Lithuanian", "lit"},
    {L"Macedonian", "mkd"},        {L"Malay", "msa"},             {L"Maltese", "mlt"},
    {L"Maori", "mri"},             {L"Mongol", "mon"},            {L"Norwegian", "nor"},
    {L"NorwegianBokmal", "nor"},   {L"NorwegianNynorsk", "nor"},  {L"Polish", "pol"},
    {L"PortugueseBrazilian", "por"}, {L"PortugueseStandard", "por"}, {L"Provencal", "oci"},
    {L"Quechua", "que"},           {L"Romanian", "ron"},          {L"Russian", "rus"},
    {L"SerbianCyrillic", "srp"},   {L"SerbianLatin", "srp_latn"}, {L"Slovak", "slk"},
    {L"Slovenian", "slv"},         {L"Spanish", "spa"},           {L"Sunda", "sun"},
    {L"Swahili", "swa"},           {L"Swedish", "swe"},           {L"Tagalog", "tgl"},
    {L"Tajik", "tgk"},             {L"Tatar", "tat"},             {L"Thai", "tha"},
    {L"Tongan", "ton"},            {L"Turkish", "tur"},
    {L"Ukrainian", "ukr"},         {L"UzbekCyrillic", "uzb_cyrl"}, {L"UzbekLatin", "uzb"},
    {L"Vietnamese", "vie"},        {L"Welsh", "cym"},             {L"Yiddish", "yid"},
};

// The pointer returned is to a string literal of the table, so it stays valid and nobody frees it.
const char* CodeOf(const PObj::CUnicodeString& name)
{
    for (const CReadingCode& entry : ReadingCodes)
        if (name == PObj::CUnicodeString(entry.InternalName))
            return entry.Code;
    return nullptr;
}

bool IsBuiltIn(const PObj::CUnicodeString& name)
{
    for (int i = 0; i < BuiltInLanguagesCount; i++)
        if (name == PObj::CUnicodeString(BuiltInLanguages[i].InternalName))
            return true;
    return false;
}

// The text is registered before the message is built from its id, so one initialiser can do both
// for a namespace constant.
PObj::CMessage Registered(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

// Format puts the language's internal name in place of %0.
const PObj::CMessage MSG_EN_LANGUAGE_NOT_INSTALLED = Registered(
    L"MSG_EN_LANGUAGE_NOT_INSTALLED", L"The recognition language %0 is not installed: the page was not read.");

}  // namespace

// All or nothing: a combined language with one member lacking a code gives an empty list, so
// callers take empty to mean unreadable and never read with part of the members.
std::vector<std::string> ReadingCodesOf(const PObj::CUnicodeString& internalName)
{
    std::vector<std::string> codes;
    if (!IsBuiltIn(internalName))
        return codes;
    // A combined entry names its members joined by "+".
    const std::string name = Utf8(internalName);
    size_t start = 0;
    // For "Japanese+English" the first pass takes 0 to 8, the second 9 to 16, and start becomes
    // 17, past the size of 16, which ends the loop. Because of the "<=", a trailing "+" still
    // yields an empty member, which has no code and so empties the result.
    while (start <= name.size()) {
        const size_t plus = std::min(name.find('+', start), name.size());
        const char* code = CodeOf(Wide(name.substr(start, plus - start)));
        if (!code)
            return std::vector<std::string>();
        // Members sharing a code, such as NorwegianBokmal and NorwegianNynorsk, give "nor" once.
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
        start = plus + 1;
    }
    return codes;
}

// The first entry with the code wins: "deu" gives German, not GermanNewSpelling, and "por" gives
// PortugueseBrazilian. Reordering the table changes these answers.
PObj::CUnicodeString LanguageOfReadingCode(const std::string& code)
{
    for (const CReadingCode& entry : ReadingCodes)
        if (code == entry.Code)
            return PObj::CUnicodeString(entry.InternalName);
    return PObj::CUnicodeString();
}

std::vector<std::string> InstalledReadingCodes()
{
    std::vector<std::string> codes;
    if (const EngineTesseract::CBacking* backing = TesseractBacking(nullptr))
        backing->InstalledLanguages(codes);
    return codes;
}

bool IsReadingLanguageInstalled(const PObj::CUnicodeString& internalName)
{
    // Asked for every language of the table whenever a language database is made: the answers are
    // kept, since the installed data does not change while the process runs.
    static std::mutex lock;
    static std::map<std::string, bool> answers;
    const std::string key = Utf8(internalName);
    {
        // Held only for the lookup, not while the installed data is listed. Two threads may work
        // out the same name at once; they reach the same answer, and emplace keeps the first.
        std::lock_guard<std::mutex> guard(lock);
        if (auto found = answers.find(key); found != answers.end())
            return found->second;
    }
    const std::vector<std::string> codes = ReadingCodesOf(internalName);
    // A language without codes must start as not installed, since the loop below would find
    // nothing missing.
    bool installed = !codes.empty();
    if (installed) {
        const std::vector<std::string> present = InstalledReadingCodes();
        for (const std::string& code : codes)
            installed = installed && std::find(present.begin(), present.end(), code) != present.end();
    }
    std::lock_guard<std::mutex> guard(lock);
    answers.emplace(key, installed);
    return installed;
}

std::string ReadingLanguageText(const std::vector<PObj::CUnicodeString>& internalNames)
{
    std::vector<std::string> codes;
    // Listed once for the whole call rather than once for each language.
    const std::vector<std::string> installed = InstalledReadingCodes();
    for (const PObj::CUnicodeString& name : internalNames) {
        const std::vector<std::string> own = ReadingCodesOf(name);
        // A name with no codes counts as missing too, so an unknown language raises the same
        // failure as one whose data is absent.
        bool present = !own.empty();
        for (const std::string& code : own)
            present = present && std::find(installed.begin(), installed.end(), code) != installed.end();
        if (!present)
            throw new CPageReadFailure(MSG_EN_LANGUAGE_NOT_INSTALLED.Format(&name, 1));
        // Codes keep the order in which the languages were given: Dutch, DutchBelgian and English
        // make "nld+eng".
        for (const std::string& code : own)
            if (std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(code);
    }
    // Reached only when no languages were given, as a name without codes has already raised the
    // failure.
    if (codes.empty())
        codes.push_back("eng");
    std::string text;
    for (const std::string& code : codes)
        text += (text.empty() ? "" : "+") + code;
    return text;
}

namespace {

class CReadingLanguageData : public IReadingLanguageData {
public:
    PObj::CUnicodeString FindBuiltInLanguage(const PObj::CUnicodeString& name) const override
    {
        // Case is ignored here but the table's own spelling is returned, so "english" gives
        // "English", the form the lookups by internal name compare with.
        for (int i = 0; i < BuiltInLanguagesCount; i++)
            if (name.CompareNoCase(BuiltInLanguages[i].InternalName) == 0)
                return PObj::CUnicodeString(BuiltInLanguages[i].InternalName);
        return PObj::CUnicodeString();
    }
    // Packages are separated by spaces. The result is empty when nothing is missing, but also when
    // the language has no codes at all, so empty alone does not mean installed.
    PObj::CUnicodeString MissingDataPackages(const PObj::CUnicodeString& internalName) const override
    {
        const std::vector<std::string> installed = InstalledReadingCodes();
        std::string packages;
        for (const std::string& code : ReadingCodesOf(internalName)) {
            if (std::find(installed.begin(), installed.end(), code) != installed.end())
                continue;
            // Debian names the package of "chi_sim" tesseract-ocr-chi-sim.
            std::string package = "tesseract-ocr-" + code;
            std::replace(package.begin(), package.end(), '_', '-');
            packages += (packages.empty() ? "" : " ") + package;
        }
        return Wide(packages);
    }
};

// Its constructor runs during static initialisation and registers the class under this name.
PObj::CClassRegistrar<CReadingLanguageData> readingDataRegistrar(L"Engine.ReadingLanguageData");

}  // namespace

}  // namespace EngineImpl
