// Tool tips and the MFC-shaped shells, the internet state from the routing tables, the free-space
// check and the property update guard.
#include <sys/statvfs.h>

#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSURL.h"
#include "MiscTesting.h"
#include "Wemu/FreeSpace.h"
#include "Wemu/Internet.h"
#include "Wemu/Shells.h"
#include "Wemu/ToolTipCtrl.h"

namespace {

TEST(ToolTipTest, EveryOperationIsUnsupported)
{
    MiscTesting::ReportAndReturn errors;
    {
        WEMU::CToolTipCtrl tips;
    }
    EXPECT_EQ(0u, errors.Count());

    WEMU::CToolTipCtrl tips;
    auto* window = reinterpret_cast<WEMU::CWindow*>(&tips);  // never looked at
    tips.UpdateTipText(window, static_cast<WEMU::CWindow*>(nullptr), L"tip");
    EXPECT_EQ(1u, errors.Count());
    EXPECT_FALSE(tips.Create(0, window));
    EXPECT_FALSE(tips.HasTool(window, window));
    EXPECT_TRUE(tips.GetText(window, WEMU::CToolTipCtrl::TToolId(7)).IsEmpty());
    EXPECT_EQ(nullptr, tips.GetWindowFromPoint(PObj::CPoint(1, 2)));
    EXPECT_EQ(5u, errors.Count());
}

TEST(ShellsTest, DialogsAlwaysExistAndColoursStayEmpty)
{
    CDialog dialog;
    EXPECT_TRUE(dialog.IsWindow());
    CShellColor color = CShellColor::CreateColor(0x0000FF);
    EXPECT_EQ(0, color.Colors().Size());
    EXPECT_EQ(0, color.Types().Size());
    CShellColor copy(color);
    copy = CShellColor::CreateSysColorMix(1, 2, 128);
    EXPECT_EQ(0, copy.Colors().Size());
    EXPECT_EQ(0, copy.Types().Size());
}

TEST(InternetTest, ConnectedOnlyWithADefaultRouteThatIsUp)
{
    const std::string heading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const struct {
        std::string table;
        bool connected;
    } v4[] = {
        {heading + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                   "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", true},
        {heading + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", false},  // local net only
        {heading + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", false},  // not up
        {heading, false},  // every interface down
        {"", false},
    };
    for (const auto& c : v4)
        EXPECT_EQ(c.connected, WEMU::HasIPv4DefaultRoute(c.table)) << c.table;

    const std::string zero(32, '0');
    const std::string unreachable = zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200200 lo\n";
    EXPECT_FALSE(WEMU::HasIPv6DefaultRoute(unreachable));
    EXPECT_TRUE(WEMU::HasIPv6DefaultRoute(unreachable + zero + " 00 " + zero + " 00 fe800000000000000000000000000001 "
                                                               "00000400 00000001 00000000 00000003 eth0\n"));

    DWORD flags = 0x5A5A;
    InternetGetConnectedState(&flags, 0);
    EXPECT_EQ(0x5A5Au, flags);
}

TEST(FreeSpaceTest, StrictlyMoreMegabytesThanAsked)
{
    const uint64_t mb = 1 << 20;
    const struct {
        uint64_t freeBytes;
        int asked;
        bool enough;
    } cases[] = {
        {200 * mb, 200, false}, {201 * mb - 1, 200, false}, {201 * mb, 200, true},
        {0, 0, false},          {1 * mb, 0, true},          {~0ull, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.enough, WEMU::HasMoreFreeMegabytes(c.freeBytes, c.asked)) << c.freeBytes << " " << c.asked;

    MiscTesting::TempFolder folder;
    struct statvfs volume {};
    ASSERT_EQ(0, statvfs(folder.path.c_str(), &volume));
    const int freeMegabytes = static_cast<int>((uint64_t(volume.f_bavail) * volume.f_frsize) >> 20);
    NSRef<NSURL> url = NSURL::fileURLWithPath(NSStr(folder.path.string()));
    if (freeMegabytes > 64) {
        EXPECT_TRUE(CheckFreeSpace(url, freeMegabytes - 64));
    }
    EXPECT_FALSE(CheckFreeSpace(url, freeMegabytes + 64));
    EXPECT_FALSE(CheckFreeSpace(NSURL::fileURLWithPath(NSStr("/no/such/volume/here")), 0));
}

// Records the order of the changes announced to it.
class ChangeLog : public NSObject {
public:
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        changes.push_back(keyPath->utf8());
    }
    std::vector<std::string> changes;
};

class Observed : public NSObject {
public:
    NSRef<NSObject> valueForKey(const NSString*) const override { return nullptr; }
};

TEST(UpdatePropertyTest, NestedGuardsAnnounceOneChangeWhenTheBlockEnds)
{
    NSRef<Observed> object = NSMake<Observed>();
    NSRef<ChangeLog> log = NSMake<ChangeLog>();
    NSRef<NSString> key = NSStr("pages");
    object->addObserver(log, key, NSKeyValueObservingOptionNew, nullptr);
    {
        CUpdateProperty outer(object, key);
        {
            CUpdateProperty inner(object, key);
            EXPECT_TRUE(log->changes.empty());
        }
        EXPECT_EQ(1u, log->changes.size());
    }
    EXPECT_EQ((std::vector<std::string>{"pages", "pages"}), log->changes);
    object->removeObserver(log, key);
}

}  // namespace
