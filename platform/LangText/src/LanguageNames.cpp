// Language identifiers and their English names, for the identifiers the recognition languages use:
// the system's language identifiers where they exist, private ones from 0x0600 otherwise, and 0x0400
// for the user's own languages ("User").
#include <cstring>

#include "LangText/LangText.h"

namespace Languages {

namespace {

// Answers questions about language identifiers from one constant table of identifiers and English
// names. Lookups by identifier go through the binary search in findId, which needs the rows in
// strictly ascending order; a row added out of place could make it and others unfindable. Lookup
// by name scans the rows one after another with sameName, since the names are not sorted. 0 is no
// row's identifier, so it can stand for "not found". GetPrimaryLanguage does without the table and
// just masks bits.
struct CLanguageName {
    uint16_t id;
    const wchar_t* name;
};

// Sorted by identifier.
const CLanguageName languageNames[] = {
    {0x0400, L"User"},
    {0x0401, L"Arabic"},
    {0x0402, L"Bulgarian"},
    {0x0403, L"Catalan"},
    {0x0404, L"Chinese Taiwan"},
    {0x0405, L"Czech"},
    {0x0406, L"Danish"},
    {0x0407, L"German"},
    {0x0408, L"Greek"},
    {0x0409, L"English"},
    {0x040B, L"Finnish"},
    {0x040C, L"French"},
    {0x040D, L"Hebrew"},
    {0x040E, L"Hungarian"},
    {0x040F, L"Icelandic"},
    {0x0410, L"Italian"},
    {0x0411, L"Japanese"},
    {0x0412, L"Korean"},
    {0x0413, L"Dutch"},
    {0x0414, L"Norwegian"},
    {0x0415, L"Polish"},
    {0x0416, L"Portuguese Brazilian"},
    {0x0418, L"Romanian"},
    {0x0419, L"Russian"},
    {0x041A, L"Croatian"},
    {0x041B, L"Slovak"},
    {0x041C, L"Albanian"},
    {0x041D, L"Swedish"},
    {0x041E, L"Thai"},
    {0x041F, L"Turkish"},
    {0x0421, L"Indonesian"},
    {0x0422, L"Ukrainian"},
    {0x0423, L"Belarusian"},
    {0x0424, L"Slovenian"},
    {0x0425, L"Estonian"},
    {0x0426, L"Latvian"},
    {0x0427, L"Lithuanian"},
    {0x0428, L"Tajik"},
    {0x042A, L"Vietnamese"},
    {0x042B, L"Armenian Eastern"},
    {0x042C, L"Azeri Latin"},
    {0x042D, L"Basque"},
    {0x042E, L"Sorbian"},
    {0x042F, L"Macedonian"},
    {0x0432, L"Tswana"},
    {0x0434, L"Xhosa"},
    {0x0435, L"Zulu"},
    {0x0436, L"Afrikaans"},
    {0x0438, L"Faeroese"},
    {0x043A, L"Maltese"},
    {0x043B, L"Lappish"},
    {0x043D, L"Yiddish"},
    {0x043E, L"Malay"},
    {0x043F, L"Kazakh"},
    {0x0440, L"Kirgiz"},
    {0x0441, L"Swahili"},
    {0x0442, L"Turkmen"},
    {0x0443, L"Uzbek Latin"},
    {0x0444, L"Tatar"},
    {0x0450, L"Mongol"},
    {0x0452, L"Welsh"},
    {0x0456, L"Galician"},
    {0x0462, L"Frisian"},
    {0x0464, L"Tagalog"},
    {0x0468, L"Hausa"},
    {0x046B, L"Quechua"},
    {0x046C, L"Sotho"},
    {0x046D, L"Bashkir"},
    {0x0474, L"Guarani"},
    {0x0475, L"Hawaiian"},
    {0x0476, L"Latin"},
    {0x0477, L"Somali"},
    {0x047C, L"Mohawk"},
    {0x047E, L"Breton"},
    {0x0481, L"Maori"},
    {0x0483, L"Corsican"},
    {0x0485, L"Yakut"},
    {0x0487, L"Ruanda"},
    {0x0488, L"Wolof"},
    {0x0491, L"Gaelic Scottish"},
    {0x0492, L"Kurdish"},
    {0x0600, L"Abkhaz"},
    {0x0601, L"Aymara"},
    {0x0602, L"Esperanto"},
    {0x0603, L"Ido"},
    {0x0604, L"Kpelle"},
    {0x0605, L"Kumyk"},
    {0x0606, L"Malagasy"},
    {0x0607, L"Nyanja"},
    {0x0608, L"Occidental"},
    {0x0609, L"Ossetic"},
    {0x060A, L"Papiamento"},
    {0x060B, L"Rundi"},
    {0x060C, L"Tongan"},
    {0x060D, L"Adyghe"},
    {0x060E, L"Agul"},
    {0x060F, L"Altaic"},
    {0x0610, L"Awar"},
    {0x0611, L"Bemba"},
    {0x0612, L"Blackfoot"},
    {0x0613, L"Bugotu"},
    {0x0614, L"Buryat"},
    {0x0615, L"Chamorro"},
    {0x0616, L"Chechen"},
    {0x0617, L"Chukcha"},
    {0x0618, L"Chuvash"},
    {0x0619, L"Crimean Tatar"},
    {0x061A, L"Crow"},
    {0x061B, L"Dargwa"},
    {0x061C, L"Dungan"},
    {0x061D, L"Eskimo Cyrillic"},
    {0x061E, L"Eskimo Latin"},
    {0x061F, L"Even"},
    {0x0620, L"Evenki"},
    {0x0621, L"Fijian"},
    {0x0622, L"Friulian"},
    {0x0623, L"Gagauz"},
    {0x0624, L"Ganda"},
    {0x0625, L"Hani"},
    {0x0626, L"Ingush"},
    {0x0627, L"Interlingua"},
    {0x0628, L"Kabardian"},
    {0x0629, L"Kalmyk"},
    {0x062A, L"Karachay Balkar"},
    {0x062B, L"Karakalpak"},
    {0x062C, L"Kasub"},
    {0x062D, L"Kawa"},
    {0x062E, L"Khakas"},
    {0x062F, L"Khanty"},
    {0x0630, L"Kikuyu"},
    {0x0631, L"Kongo"},
    {0x0632, L"Koryak"},
    {0x0633, L"Lak"},
    {0x0634, L"Latvian Gothic"},
    {0x0635, L"Lezgin"},
    {0x0636, L"Luba"},
    {0x0637, L"Malinke"},
    {0x0638, L"Mansi"},
    {0x0639, L"Mari"},
    {0x063A, L"Maya"},
    {0x063B, L"Miao"},
    {0x063C, L"Minankabaw"},
    {0x063D, L"Mordvin"},
    {0x063E, L"Nahuatl"},
    {0x063F, L"Nenets"},
    {0x0640, L"Nivkh"},
    {0x0641, L"Nogay"},
    {0x0642, L"Ojibway"},
    {0x0643, L"Old English"},
    {0x0644, L"Old French"},
    {0x0645, L"Old German"},
    {0x0646, L"Old Italian"},
    {0x0647, L"Old Spanish"},
    {0x0648, L"Pidgin English"},
    {0x0649, L"Provencal"},
    {0x064A, L"Rhaeto Romanic"},
    {0x064B, L"Romany"},
    {0x064C, L"Samoan"},
    {0x064D, L"Selkup"},
    {0x064E, L"Shona"},
    {0x064F, L"Sioux"},
    {0x0650, L"Sunda"},
    {0x0651, L"Swazi"},
    {0x0652, L"Tabassaran"},
    {0x0653, L"Tahitian"},
    {0x0654, L"Tinpo"},
    {0x0655, L"Tun"},
    {0x0656, L"Tuvin"},
    {0x0657, L"Udmurt"},
    {0x0658, L"Uighur Cyrillic"},
    {0x0659, L"Uighur Latin"},
    {0x065A, L"Visayan"},
    {0x065B, L"Zapotec"},
    {0x0804, L"Chinese PRC"},
    {0x0812, L"Korean Hangul"},
    {0x0813, L"Dutch Belgian"},
    {0x0814, L"Norwegian Nynorsk"},
    {0x0816, L"Portuguese Standard"},
    {0x0818, L"Romanian Moldavia"},
    {0x081A, L"Serbian Latin"},
    {0x082B, L"Armenian Western"},
    {0x082C, L"Azeri Cyrillic"},
    {0x083C, L"Irish"},
    {0x0843, L"Uzbek Cyrillic"},
    {0x0C0A, L"Spanish"},
    {0x0C1A, L"Serbian Cyrillic"},
    {0x0C2B, L"Armenian Grabar"},
    {0x1007, L"German Luxembourg"},
};

// Finds the first row whose identifier is not below id, then checks that it is the one asked for.
// The pointer leads into the constant table, so callers neither free it nor worry about its
// lifetime.
const CLanguageName* findId(uint16_t id)
{
    size_t low = 0;
    size_t high = sizeof(languageNames) / sizeof(languageNames[0]);
    // Rows before low have smaller identifiers, and rows from high on have equal or larger ones.
    // Each turn shrinks the range, because middle is below high, and the loop ends with low equal
    // to high.
    while (low < high) {
        size_t middle = (low + high) / 2;
        if (languageNames[middle].id < id)
            low = middle + 1;
        else
            high = middle;
    }
    const size_t count = sizeof(languageNames) / sizeof(languageNames[0]);
    // An id above the last row, such as 0xFFFF, leaves low at count, so the bound is tested before
    // the row is read. An id in a gap, such as 0x040A, stops at the row of 0x040B and fails the
    // equality.
    return low < count && languageNames[low].id == id ? &languageNames[low] : nullptr;
}

// Compares an 8-bit name with an English name, ignoring case and blanks.
bool sameName(const char* name, const wchar_t* english)
{
    const char* a = name;
    const wchar_t* b = english;
    for (;;) {
        // Blanks are skipped on both sides before every comparison, so leading, trailing and inner
        // ones don't count: "PortugueseBrazilian" equals "Portuguese Brazilian". Only the space
        // character is skipped, not tabs.
        while (*a == ' ')
            a++;
        while (*b == L' ')
            b++;
        // Both names must end together; otherwise a mere beginning such as "Portuguese" would
        // match the first longer name.
        if (*a == 0 || *b == 0)
            return *a == 0 && *b == 0;
        // Where char is signed, a byte from 0x80 up would turn negative. Through unsigned char it
        // stays in 128 to 255 and equals no letter of the table, whose names are ASCII.
        wchar_t x = static_cast<unsigned char>(*a);
        wchar_t y = *b;
        // Folds A to Z by arithmetic, so the result doesn't depend on the process's locale.
        if (x >= L'A' && x <= L'Z')
            x = x - L'A' + L'a';
        if (y >= L'A' && y <= L'Z')
            y = y - L'A' + L'a';
        if (x != y)
            return false;
        a++;
        b++;
    }
}

}  // namespace

// Keeps the low ten bits, which regional variants share: 0x0416 and 0x0816 both give 0x16. The
// private identifiers keep a part of their own, 0x0600 giving 0x200, while 0x0400 gives 0.
uint16_t GetPrimaryLanguage(uint16_t id)
{
    return static_cast<uint16_t>(id & 0x3FF);
}

// Takes the first row whose name matches regardless of case and blanks. Null gives 0, and so does
// an empty or blank name, since every row's name has letters.
uint16_t GetId(const char* name)
{
    if (name == nullptr)
        return 0;
    for (const CLanguageName& entry : languageNames)
        if (sameName(name, entry.name))
            return entry.id;
    return 0;
}

// Earlier contents of ids are dropped, and the identifiers arrive in the table's ascending order.
void GetValidIds(PObj::CArray<uint16_t>& ids)
{
    ids.DeleteAll();
    for (const CLanguageName& entry : languageNames)
        ids.Add(entry.id);
}

// False for 0, so a failed GetId can be passed on here without a test of its own.
bool IsValidId(uint16_t id)
{
    return findId(id) != nullptr;
}

// An identifier without a row gives an empty string. That includes some that GetIdFromIso returns:
// "en-gb" maps to 0x0809, which has no name here, so callers must be ready for an empty name.
PObj::CUnicodeString GetDisplayName(uint16_t id)
{
    const CLanguageName* entry = findId(id);
    return entry ? PObj::CUnicodeString(entry->name) : PObj::CUnicodeString();
}

}  // namespace Languages
