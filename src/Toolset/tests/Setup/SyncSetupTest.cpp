// Synchronised setup values: defaults written at construction, bound variables and callbacks that
// follow changes of the user defaults (in this process and in another), text forms and lists.
#include "PObj/StringLists.h"
#include "PObj/SyncSetup.h"
#include "PObjTesting.h"
#include "SetupTesting.h"
#include "ShellTools/PIDL.h"

namespace {

using PObjTesting::RaisesInternalError;

std::string Stored(const wchar_t* name)
{
    PObj::CUnicodeString text;
    UserDefaults::TKind kind = UserDefaults::Get(name, text);
    std::string prefix = kind == UserDefaults::K_None ? "none" : kind == UserDefaults::K_Number ? "number " : "string ";
    return prefix + PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

struct CallbackLog {
    std::vector<std::wstring> names;
    PObj::CSetupBaseAutoSync::TCallback Function()
    {
        return [this](const PObj::CUnicodeString& name) { names.push_back(name.Ptr()); };
    }
};

TEST_F(SettingsStoreTest, ANewSettingStoresItsDefault)
{
    PObj::CSyncSetup<int> number(L"View", L"ZoomStep", 5);
    EXPECT_EQ("number 5", Stored(L"ZoomStep"));
    EXPECT_EQ(5, number.Get());
    EXPECT_FALSE(number.CheckLastError());

    // A value of the wrong kind is replaced by the default.
    UserDefaults::SetString(L"Columns", L"three");
    PObj::CSyncSetup<int> columns(L"View", L"Columns", 2);
    EXPECT_EQ("number 2", Stored(L"Columns"));

    PObj::CSyncSetup<PObj::CUnicodeString> text(L"View", L"Title", L"untitled");
    EXPECT_EQ("string untitled", Stored(L"Title"));
    PObj::CSyncSetup<bool> flag(L"View", L"Ruler", true);
    EXPECT_EQ("number 1", Stored(L"Ruler"));
    EXPECT_EQ(PObj::CUnicodeString(L"1"), flag.GetDefaultString());
}

TEST_F(SettingsStoreTest, BoundVariablesFollowChangesAndOwnersAreNotified)
{
    PObj::CSyncSetup<int> number(L"View", L"ZoomStep", 5);
    int zoom = 0;
    CallbackLog log;
    number.AttachVar(&zoom);
    EXPECT_EQ(5, zoom);
    number.SetCallback(log.Function());
    log.names.clear();

    // Another part of the application changes the stored value.
    UserDefaults::SetNumber(L"ZoomStep", 8);
    EXPECT_EQ(8, zoom);
    ASSERT_EQ(1u, log.names.size());
    EXPECT_EQ(L"ZoomStep", log.names[0]);

    // A second setting of the same name follows the first one's Set.
    PObj::CSyncSetup<int> twin(L"Other", L"ZoomStep", 1);
    int twinZoom = 0;
    twin.AttachVar(&twinZoom);
    number.Set(11);
    EXPECT_EQ(11, twinZoom);
    EXPECT_EQ(11, zoom);

    // Removing the value brings back the default of the setting bound first.
    UserDefaults::Remove(L"ZoomStep");
    EXPECT_EQ("number 5", Stored(L"ZoomStep"));
    EXPECT_EQ(5, zoom);
    EXPECT_EQ(5, twinZoom);
}

TEST_F(SettingsStoreTest, ChangesFromAnotherProcessReachTheSetting)
{
    PObj::CSyncSetup<int> number(L"View", L"ZoomStep", 5);
    PObj::CSyncSetup<PObj::CUnicodeString> title(L"View", L"Title", L"untitled");
    int zoom = 0;
    PObj::CUnicodeString titleText;
    CallbackLog log;
    number.AttachVar(&zoom);
    title.AttachVar(&titleText);
    number.SetCallback(log.Function());
    title.SetCallback(log.Function());
    log.names.clear();

    EXPECT_EQ(0, UserDefaults::Synchronize());  // nothing changed yet
    Child({"default-number", "ZoomStep", "12"});
    Child({"default-string", "Title", "Report \xE2\x82\xAC"});
    EXPECT_EQ(5, zoom);  // not before the store is looked at
    EXPECT_EQ(2, UserDefaults::Synchronize());
    EXPECT_EQ(12, zoom);
    EXPECT_EQ(PObj::CUnicodeString(L"Report \u20AC"), titleText);
    EXPECT_EQ((std::vector<std::wstring>{L"ZoomStep", L"Title"}), log.names);
    EXPECT_EQ(0, UserDefaults::Synchronize());
}

TEST_F(SettingsStoreTest, TextFormsOfOtherTypes)
{
    UserDefaults::SetString(L"PageSize", L"wide");
    PObj::CSyncSetup<PObj::CSize> size(L"Page", L"PageSize", PObj::CSize(210, 297));
    EXPECT_TRUE(size.Get() == PObj::CSize(210, 297));
    size.Set(PObj::CSize(100, 200));
    EXPECT_EQ("string 100 200", Stored(L"PageSize"));
    EXPECT_TRUE(size.Get() == PObj::CSize(100, 200));

    PObj::CSyncSetup<PObj::rational> ratio(L"Page", L"Ratio", PObj::rational(3, 4));
    EXPECT_EQ("string 3/4", Stored(L"Ratio"));
    PObj::CSyncSetup<unsigned> mask(L"Page", L"Mask", 4294967295u);
    EXPECT_EQ("string 4294967295", Stored(L"Mask"));
    EXPECT_EQ(4294967295u, mask.Get());

    CPIDL place;
    place.AppendItem("\x01\x02", 2);
    place.AppendItem("", 0);
    EXPECT_EQ(PObj::CUnicodeString(L"4 1 2 2"), PObj::UnicodeStr(place));
    PObj::CSyncSetup<CPIDL> folder(L"Page", L"Folder", CPIDL());
    EXPECT_EQ("string ", Stored(L"Folder"));
    folder.Set(place);
    EXPECT_TRUE(folder.Get() == place);
    EXPECT_EQ(2, folder.Get().GetItemCount());
    CPIDL untouched = place;
    for (const wchar_t* bad : {L"4 1", L"1 0", L"4 256 0", L"4 1 2 x", L"a"})
        EXPECT_FALSE(PObj::Value(PObj::CUnicodeString(bad), untouched)) << bad;
    EXPECT_TRUE(untouched == place);
}

enum TUnits { Inches = 0, Millimetres = 1, Points = 2 };
const PObj::CEnumItem UnitNames[] = {{Inches, L"Inches"}, {Millimetres, L"Millimetres"}, {Points, L"Points"}, {0, nullptr}};

TEST_F(SettingsStoreTest, EnumerationSettings)
{
    PObj::CSyncSetupEnum<TUnits> units(L"Page", L"Units", Millimetres, UnitNames);
    EXPECT_EQ("number 1", Stored(L"Units"));
    EXPECT_EQ(PObj::CUnicodeString(L"Millimetres"), units.GetDefaultString());
    EXPECT_EQ(Points, units.ConvertFromString(L"points"));
    EXPECT_EQ(Millimetres, units.ConvertFromString(L"furlongs"));
    EXPECT_TRUE(RaisesInternalError([&] { units.GetVarPtr(); }));
    TUnits bound = Inches;
    units.AttachVar(&bound);
    EXPECT_EQ(Millimetres, bound);
    EXPECT_EQ(&bound, units.GetVarPtr());
    units.Set(Points);
    EXPECT_EQ(Points, bound);
    EXPECT_TRUE(RaisesInternalError([] { PObj::CSyncSetupEnum<TUnits>(L"Page", L"Units2", 0, nullptr); }));
}

TEST_F(SettingsStoreTest, ListSettings)
{
    PObj::CSyncSetupArray<PObj::CUnicodeStringArray> recent(L"Files", L"Recent");
    EXPECT_EQ("string ", Stored(L"Recent"));
    PObj::CUnicodeStringArray files;
    recent.AttachVar(&files);
    EXPECT_EQ(0, files.Size());
    PObj::CUnicodeStringArray written;
    written.Add(L"a,b");
    written.Add(L"c\\");
    recent.Set(written);
    EXPECT_EQ("string a\\,b,c\\\\", Stored(L"Recent"));
    ASSERT_EQ(2, files.Size());  // the bound array followed the store
    EXPECT_EQ(PObj::CUnicodeString(L"a,b"), files[0]);
    EXPECT_EQ(PObj::CUnicodeString(L"c\\"), files[1]);

    PObj::CSyncSetupArray<PObj::CArray<int>> numbers(L"Files", L"Numbers");
    PObj::CArray<int> values;
    numbers.AttachVar(&values);
    UserDefaults::SetString(L"Numbers", L"1,2,x");
    EXPECT_EQ(0, values.Size());
    UserDefaults::SetString(L"Numbers", L"1,-2");
    ASSERT_EQ(2, values.Size());
    EXPECT_EQ(-2, values[1]);
    numbers.SetDefault();
    EXPECT_EQ("string ", Stored(L"Numbers"));
    EXPECT_EQ(0, values.Size());
}

}  // namespace
