// Message loops and modal sessions: Win32-style waiting by pumping events in slices, and a stack of
// modal states whose top session is the one every loop pumps. Main thread only.
#pragma once

#include "Cocoa/NSApplication.h"
#include "Wemu/WemuBase.h"

class NSView;

// Pumps the main loop, or the current modal session, until Continue answers false.
class WEMU_API CMessageLoop {
public:
    CMessageLoop();
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;
    // Not virtual: loops are destroyed through their own type.
    ~CMessageLoop();

    // Whether to go on; derived loops answer their stop condition.
    virtual BOOL Continue() { return TRUE; }
    // PumpMessage until it answers false.
    virtual void DoMessageLoop();

    // One step of the current modal session (true while it goes on), or, without one, dispatches the
    // events queued now (true). The arguments are not read.
    static BOOL PumpMessages(HWND window = nullptr, UINT firstMessage = 0, UINT lastMessage = 0);
    // One slice: a step of the current modal session and a pass of the loop in the modal-panel mode,
    // or at most 0.1 s of the main loop in the default mode; then Continue. False when the session
    // stopped or nothing could run the loop.
    BOOL PumpMessage();
    // Whether a CMessageLoop is alive.
    static BOOL isVQLoop() { return myLoopCounter > 0; }

    static int32_t myLoopCounter;
};

// Runs one window's modal session while it lives.
class WEMU_API CModalMessageLoop {
public:
    // A handle that is not an NSWindow raises an internal error and begins no session.
    explicit CModalMessageLoop(HWND window);
    CModalMessageLoop(const CModalMessageLoop&) = delete;
    CModalMessageLoop& operator=(const CModalMessageLoop&) = delete;
    virtual ~CModalMessageLoop();
    // Steps the session until it stops or the window is hidden.
    void DoMessageLoop();
    NSModalSession GetModalSession() const { return session; }

private:
    NSWindow* window = nullptr;
    NSModalSession session = nullptr;
};

// One modal state on the process-wide stack.
class WEMU_API CModalState {
public:
    CModalState() = default;
    CModalState(const CModalState&) = delete;
    CModalState& operator=(const CModalState&) = delete;
    // Ends the state while it still has a session.
    ~CModalState();

    static CModalState* GetCurrentModalState() { return currentModalState; }
    NSModalSession GetModalSession() const { return session; }
    CModalState* GetPrevious() const { return previous; }

    // Takes a session the caller began and ends; pushes the state.
    void Begin(NSModalSession session);
    // Begins a session for the window (the second is not read); pushes the state.
    void Begin(NSWindow* window, NSWindow* secondWindow);
    // Begins a session for the view's window, or for a new zero-sized borderless window when the
    // view is in none; pushes the state. The second handle is not read.
    void Begin(HWND view, HWND secondView);
    // Pops the state and ends the session it began. Only the current state may end: another one
    // raises an internal error and is ended all the same.
    void End();

    // A new state on the heap, begun for the window; answers its session.
    static NSModalSession CreateModalState(NSWindow* window, NSWindow* secondWindow);
    // Ends and frees the current state, which must have the session and be made by CreateModalState.
    static void RemoveModalState(NSModalSession session);

    static CModalState* currentModalState;

private:
    void push();

    CModalState* previous = nullptr;
    NSRef<NSWindow> window;
    NSModalSession session = nullptr;
    bool created = false;
};
