/*
 * Checks an archive that stores graphs of objects and keeps their identity: an object met again is
 * written as a reference to the first one. The fixture writes through one archive into a file in
 * memory, closes it, then rewinds the file and reads with a second archive, so the two sides share
 * nothing but the bytes. Classes are found by registered name, and both sides must make matching
 * calls in the same order, Erase included. Further tests fix the byte form and the errors for
 * corrupt input and misuse.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PObj/MemoryFile.h"
#include "PObjTesting.h"
#include "Toolset/Buffers/ObjectArchive.h"

using PObjExt::CObjectArchive;

namespace {

// A node of an object graph; it writes its children through the identity-keeping archive.
class CNode : public virtual PObj::IObject {
public:
    int value = 0;
    PObj::CPtr<CNode> left;
    PObj::CPtr<CNode> right;

    void Serialize(PObj::CArchive& archive) override
    {
        // The cast isn't checked, so a CNode must be serialised through a CObjectArchive.
        CObjectArchive& objects = static_cast<CObjectArchive&>(archive);
        archive.Serialize(value);
        if (archive.IsStoring()) {
            objects.WriteObject(left);
            objects.WriteObject(right);
        } else {
            // Read in the order written: the stream has no field names, so a swap would exchange
            // the two children.
            left = objects.ReadObject<CNode>();
            right = objects.ReadObject<CNode>();
        }
    }
};
const PObj::CClassRegistrar<CNode> nodeRegistrar(L"BuffersTest.Node");

// A class known to the writer only.
class CUnlisted : public virtual PObj::IObject {
public:
    void Serialize(PObj::CArchive&) override {}
};

PObj::CPtr<CNode> Node(int value, CNode* left = nullptr, CNode* right = nullptr)
{
    PObj::CPtr<CNode> node(new CNode);
    node->value = value;
    node->left = left;
    node->right = right;
    return node;
}

// Writes with one archive and reads back with another over the same bytes.
class ObjectArchiveTest : public ::testing::Test {
protected:
    template <typename F>
    void Write(F&& write)
    {
        CObjectArchive archive(&file, PObj::CArchive::store, 4096, L"graph");
        write(archive);
        // Closed before the bytes are looked at, so that what the archive still buffers reaches
        // the file.
        archive.Close();
    }
    CObjectArchive* Reader()
    {
        // Writing left the file at its end. The returned archive belongs to the fixture and lives
        // until the next call replaces it.
        file.Seek(0, PObj::CBaseFile::begin);
        reader.reset(new CObjectArchive(&file, PObj::CArchive::load, 4096, L"graph"));
        return reader.get();
    }
    std::vector<unsigned char> Bytes() const
    {
        return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }

    // Declared before reader and so destroyed after it, because the archive is built on this
    // file's address.
    PObj::CMemoryFile file;
    std::unique_ptr<CObjectArchive> reader;
};


TEST_F(ObjectArchiveTest, AnObjectWrittenTwiceReadsBackAsOne)
{
    PObj::CPtr<CNode> shared = Node(7);
    Write([&](CObjectArchive& a) {
        a.WriteObject(shared);
        a.WriteObject(shared);
        a.WriteObject(nullptr);
    });
    CObjectArchive* r = Reader();
    PObj::CPtr<CNode> first = r->ReadObject<CNode>();
    PObj::CPtr<CNode> second = r->ReadObject<CNode>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Ptr(), second.Ptr());
    EXPECT_EQ(7, first->value);
    EXPECT_FALSE(r->ReadObject());
}

TEST_F(ObjectArchiveTest, GraphsKeepTheirSharing)
{
    // A diamond: the root's two children share one grandchild.
    PObj::CPtr<CNode> bottom = Node(4);
    // The inner nodes are temporaries, held by their parent's left and right before the statement
    // ends.
    PObj::CPtr<CNode> root = Node(1, Node(2, bottom), Node(3, nullptr, bottom));
    Write([&](CObjectArchive& a) { a.WriteObject(root); });
    PObj::CPtr<CNode> back = Reader()->ReadObject<CNode>();
    ASSERT_TRUE(back && back->left && back->right);
    EXPECT_EQ(2, back->left->value);
    EXPECT_EQ(3, back->right->value);
    ASSERT_TRUE(back->left->left);
    EXPECT_EQ(back->left->left.Ptr(), back->right->right.Ptr());
    EXPECT_EQ(4, back->left->left->value);
    EXPECT_FALSE(back->right->left);
}

TEST_F(ObjectArchiveTest, ByteForm)
{
    PObj::CPtr<CNode> a = Node(5), b = Node(6);
    Write([&](CObjectArchive& archive) {
        archive.WriteObject(nullptr);
        archive.WriteObject(a);
        archive.WriteObject(b);
        // The object a has been written in full above, so this second time it goes out as a
        // reference, without its value.
        archive.WriteObject(a);
    });
    std::vector<unsigned char> expected = {0xFF, 0x00, 0x00, 0x00, 0x80, 0x00,  // name 0: empty (null)
                                           0xFF, 0x01, 0x00, 0x00, 0x80, 16};   // name 1, new
    // The 16 above is the length of this name; its characters follow as two bytes each, low byte
    // first.
    for (wchar_t c : std::wstring(L"BuffersTest.Node")) {
        expected.push_back(static_cast<unsigned char>(c));
        expected.push_back(0);
    }
    const std::vector<unsigned char> nodeA = {5, 0, 0, 0, 0xFF, 0, 0, 0, 0x80, 0xFF, 0, 0, 0, 0x80};
    expected.insert(expected.end(), nodeA.begin(), nodeA.end());  // value, null children
    const std::vector<unsigned char> nodeB = {0xFF, 0x01, 0x00, 0x00, 0x80,  // name 1 again
                                              6, 0, 0, 0, 0xFF, 0, 0, 0, 0x80, 0xFF, 0, 0, 0, 0x80};
    expected.insert(expected.end(), nodeB.begin(), nodeB.end());
    // -1, then index 0: a null takes no index.
    const std::vector<unsigned char> backToA = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    expected.insert(expected.end(), backToA.begin(), backToA.end());
    EXPECT_EQ(expected, Bytes());
}

TEST_F(ObjectArchiveTest, EraseForgetsWhatWasMet)
{
    PObj::CPtr<CNode> shared = Node(9);
    Write([&](CObjectArchive& a) {
        a.WriteObject(shared);
        // Makes the next write of the same object a full one; the reader has to erase at the same
        // point.
        a.Erase();
        a.WriteObject(shared);
    });
    CObjectArchive* r = Reader();
    PObj::CPtr<CNode> first = r->ReadObject<CNode>();
    r->Erase();
    PObj::CPtr<CNode> second = r->ReadObject<CNode>();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Ptr(), second.Ptr());
    EXPECT_EQ(9, second->value);
}

TEST_F(ObjectArchiveTest, CorruptReferencesAndUnknownClasses)
{
    struct Case {
        std::vector<unsigned char> bytes;
        const wchar_t* error;
    };
    // A well-formed new name, NoX, for which no class is registered; it gives a different error
    // from the corrupt references.
    std::vector<unsigned char> unknown = {0xFF, 0x00, 0x00, 0x00, 0x80, 3, 'N', 0, 'o', 0, 'X', 0};
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, L"ERR_BAD_ARCHIVE"},        // back to object 0 of none
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, L"ERR_BAD_ARCHIVE"},  // index -1
        {{0xFF, 0x05, 0x00, 0x00, 0x80}, L"ERR_BAD_ARCHIVE"},               // a name never introduced
        {{0x05}, L"ERR_BAD_ARCHIVE"},                                       // neither a name nor -1
        {unknown, L"ERR_BAD_ARCHIVE_VERSION"},
    };
    for (const Case& c : cases) {
        // The cases share one file, so it is emptied; otherwise the end of a longer case would
        // remain behind a shorter one.
        file.SetLength(0);
        file.Seek(0, PObj::CBaseFile::begin);
        file.Write(c.bytes.data(), static_cast<int>(c.bytes.size()));
        std::wstring param;
        CObjectArchive* r = Reader();
        EXPECT_EQ(c.error, PObjTesting::CheckErrorOf([&] { r->ReadObject(); }, &param));
        EXPECT_EQ(L"graph", param);
    }
}

TEST_F(ObjectArchiveTest, WritingMisusesAreInternalErrors)
{
    // CUnlisted has no registrar, so there is no name to write it under.
    PObj::CPtr<CUnlisted> unlisted(new CUnlisted);
    Write([&](CObjectArchive& a) {
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { a.WriteObject(unlisted); }));
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { a.ReadObject(); }));
    });
}

}  // namespace
