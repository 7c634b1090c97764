// Undo groups: scopes over one or several stacks, undoable objects, and stacks that fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PObjTesting.h"
#include "Toolset/Interfaces/UndoImpl.h"

namespace {

// Checks the objects that open a group on an undo stack and close it again, CUndoStackGroup for
// one stack and CUndoStackGroupArray for several, and the attaching of a stack to a CUndoableImpl.
// The stacks are stubs that log begin, end and detach and can be told to fail. Reference counts
// are checked beside the log: the fixture itself holds one reference, so 1 means that a group or
// document has let the stack go.
typedef std::vector<std::string> Log;

class CStack : public IUndoStack {
public:
    CStack(const char* name, Log& log) : name(name), log(log) {}
    void BeginGroup() override { note("begin", failBegin); }
    void EndGroup() override { note("end", failEnd); }
    void Detach() override { note("detach", false); }
    // The rest of the interface gives fixed answers or does nothing, and calls to it leave no
    // trace in the log.
    bool CanUndo() const override { return false; }
    bool CanRedo() const override { return false; }
    void Undo() override {}
    void Redo() override {}
    bool IsModified() const override { return false; }
    void SetModified(bool) override {}
    void AddEvent(IUndoEvent*) override {}
    bool IsReplaying() const override { return false; }

    bool failBegin = false;
    bool failEnd = false;

private:
    // Logs before it fails, so a call that raises an error is still visible in the log.
    void note(const char* what, bool fail)
    {
        log.push_back(name + ":" + what);
        if (fail)
            PObj::GenerateCheck(PObj::ERR_SYSTEM, L"5");
    }
    std::string name;
    Log& log;
};

class CDocument : public CUndoableImpl {};

class UndoGroups : public ::testing::Test {
protected:
    Log Take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }
    // Declared before the stacks because they keep a reference to it.
    Log log;
    PObj::CPtr<CStack> a{new CStack("A", log)};
    PObj::CPtr<CStack> b{new CStack("B", log)};
};

TEST_F(UndoGroups, AGroupIsOpenForTheScopeAndEndsOnce)
{
    {
        // The cast chooses the constructor that takes a stack over the one that takes an object.
        CUndoStackGroup group(static_cast<IUndoStack*>(a));
        EXPECT_EQ(2, a->RefCount());
        EXPECT_EQ((Log{"A:begin"}), Take());
        group.EndGroup();
        // The second call finds the group closed and does nothing, and so does the destructor at
        // the end of the scope.
        group.EndGroup();
        EXPECT_EQ((Log{"A:end"}), Take());
        EXPECT_EQ(1, a->RefCount());
    }
    EXPECT_TRUE(Take().empty());
    {
        CUndoStackGroup group(static_cast<IUndoStack*>(a));
    }
    EXPECT_EQ((Log{"A:begin", "A:end"}), Take());
    {
        // A null stack is accepted and gives a group that does nothing. A null object, tested
        // further down, is an internal error instead.
        CUndoStackGroup nothing(static_cast<IUndoStack*>(nullptr));
        nothing.EndGroup();
    }
    EXPECT_TRUE(Take().empty());
}

TEST_F(UndoGroups, AGroupOnAnUndoableObjectUsesItsStack)
{
    PObj::CPtr<CDocument> document(new CDocument);
    {
        CUndoStackGroup group(static_cast<PObj::IObject*>(document));  // no stack: does nothing
    }
    EXPECT_TRUE(Take().empty());
    document->AttachUndoStack(b);
    {
        CUndoStackGroup group(static_cast<PObj::IObject*>(document));
    }
    EXPECT_EQ((Log{"B:begin", "B:end"}), Take());

    // A stack is an object but not an undoable one, so the group has nothing to ask for a stack
    // and raises an internal error.
    PObj::CPtr<CStack> notUndoable(new CStack("X", log));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { CUndoStackGroup group(static_cast<PObj::IObject*>(notUndoable)); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { CUndoStackGroup group(static_cast<PObj::IObject*>(nullptr)); }));
    EXPECT_TRUE(Take().empty());
}

TEST_F(UndoGroups, GroupsOnSeveralStacksCloseInReverseOrder)
{
    {
        CUndoStackGroupArray groups;
        groups.BeginGroup(a);
        // The null stack is skipped, so two groups are open and they close as B, then A.
        groups.BeginGroup(nullptr);
        groups.BeginGroup(b);
        groups.EndGroup();
        EXPECT_EQ((Log{"A:begin", "B:begin", "B:end", "A:end"}), Take());
        groups.BeginGroup(b);  // usable again
    }
    EXPECT_EQ((Log{"B:begin", "B:end"}), Take());
    EXPECT_EQ(1, a->RefCount());
    EXPECT_EQ(1, b->RefCount());
}

TEST_F(UndoGroups, AFailingStackIsLetGoAndItsErrorPassesOn)
{
    a->failBegin = true;
    // C++ runs no destructor for an object whose constructor threw, so the constructor itself has
    // to give back the reference it took.
    EXPECT_EQ(L"ERR_SYSTEM", PObjTesting::CheckErrorOf([&] { CUndoStackGroup group(static_cast<IUndoStack*>(a)); }));
    EXPECT_EQ((Log{"A:begin"}), Take());  // no end for a group that never opened
    EXPECT_EQ(1, a->RefCount());

    CUndoStackGroupArray groups;
    // The failed stack must not stay in the array, or a later EndGroup would log an end for a
    // group that never opened.
    EXPECT_EQ(L"ERR_SYSTEM", PObjTesting::CheckErrorOf([&] { groups.BeginGroup(a); }));
    a->failBegin = false;
    groups.BeginGroup(a);
    groups.BeginGroup(b);
    b->failEnd = true;
    // b was opened last and is ended first. Its error leaves EndGroup before A is reached, but b
    // is already dropped, so the next call ends A alone.
    EXPECT_EQ(L"ERR_SYSTEM", PObjTesting::CheckErrorOf([&] { groups.EndGroup(); }));
    EXPECT_EQ(1, b->RefCount());
    EXPECT_EQ((Log{"A:begin", "A:begin", "B:begin", "B:end"}), Take());  // A keeps its group
    groups.EndGroup();
    EXPECT_EQ((Log{"A:end"}), Take());

    // In a destructor the error is shown, not thrown.
    {
        // b still fails on EndGroup, so the error arises when this scope closes. The reference is
        // given back all the same.
        CUndoStackGroup group(static_cast<IUndoStack*>(b));
        ::testing::internal::CaptureStderr();
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ((Log{"B:begin", "B:end"}), Take());
    EXPECT_EQ(1, b->RefCount());
}

TEST_F(UndoGroups, AttachingAndDetachingStacks)
{
    PObj::CPtr<CDocument> document(new CDocument);
    document->AttachUndoStack(a);
    EXPECT_EQ(static_cast<IUndoStack*>(a), document->GetUndoStack());
    // A second stack is refused while one is attached, and the first stays in place; it has to be
    // detached with null before another can follow.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { document->AttachUndoStack(b); }));
    EXPECT_EQ(static_cast<IUndoStack*>(a), document->GetUndoStack());

    // Attaching null tells the old stack to detach and gives back the reference to it.
    document->AttachUndoStack(nullptr);
    EXPECT_EQ((Log{"A:detach"}), Take());
    EXPECT_EQ(nullptr, document->GetUndoStack());
    EXPECT_EQ(1, a->RefCount());

    document->AttachUndoStack(b);
    document.Release();  // the owner going away does not detach
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(1, b->RefCount());
}

}  // namespace
