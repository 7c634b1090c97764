// The X server's own times of what happens on a display: pointer presses and windows mapped,
// recorded through its RECORD extension, so that a test or a benchmark measures how long a program
// takes to answer a click without timing anything itself. Header only: link x11 and xtst.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/record.h>

class CServerEvents {
public:
    struct CEvent {
        int Type = 0;         // ButtonPress or MapNotify
        Time At = 0;          // the server's time, in milliseconds
        uint32_t Window = 0;  // the window mapped
    };

    // Records on the display named (DISPLAY when empty).
    explicit CServerEvents(const std::string& name = std::string())
    {
        control = XOpenDisplay(name.empty() ? nullptr : name.c_str());
        data = XOpenDisplay(name.empty() ? nullptr : name.c_str());
        int major = 0, minor = 0;
        if (!control || !data || !XRecordQueryVersion(control, &major, &minor))
            return;
        XRecordRange* range = XRecordAllocRange();
        range->device_events.first = ButtonPress;
        range->device_events.last = ButtonPress;
        range->delivered_events.first = MapNotify;
        range->delivered_events.last = MapNotify;
        XRecordClientSpec clients = XRecordAllClients;
        context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
        XFree(range);
        XSync(control, False);
        if (context && XRecordEnableContextAsync(data, context, &CServerEvents::Take, reinterpret_cast<XPointer>(this)))
            enabled = true;
    }
    ~CServerEvents()
    {
        if (context) {
            XRecordDisableContext(control, context);
            XRecordFreeContext(control, context);
            XSync(control, False);
        }
        if (data)
            XCloseDisplay(data);
        if (control)
            XCloseDisplay(control);
    }
    CServerEvents(const CServerEvents&) = delete;
    CServerEvents& operator=(const CServerEvents&) = delete;

    bool Enabled() const { return enabled; }

    // Takes in what the server recorded until now: after a round trip on the other connection the
    // server has sent it, and the data connection is read until it stays quiet.
    void Catch()
    {
        XSync(control, False);
        XRecordProcessReplies(data);
        for (pollfd fd{ConnectionNumber(data), POLLIN, 0}; poll(&fd, 1, 20) > 0; fd.revents = 0)
            XRecordProcessReplies(data);
    }

    // Takes what the server recorded until the condition on the events holds or the seconds pass.
    template <typename F>
    bool WaitFor(double seconds, F&& condition)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition(events)) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            pollfd fd{ConnectionNumber(data), POLLIN, 0};
            poll(&fd, 1, 50);
            XRecordProcessReplies(data);
        }
        return true;
    }

    // The milliseconds by the server's clock from the first press recorded after the event at
    // `from` to the next window mapped (the window given, when one is); false when the press or the
    // window did not come within the seconds.
    bool PressToMap(size_t from, double seconds, Time& milliseconds, uint32_t window = 0)
    {
        Time pressed = 0, mapped = 0;
        const bool came = WaitFor(seconds, [&](const std::vector<CEvent>& recorded) {
            for (size_t i = from; i < recorded.size() && !mapped; i++) {
                if (recorded[i].Type == ButtonPress && !pressed)
                    pressed = recorded[i].At;
                else if (recorded[i].Type == MapNotify && pressed && (!window || recorded[i].Window == window))
                    mapped = recorded[i].At;
            }
            return mapped != 0;
        });
        milliseconds = came ? mapped - pressed : 0;
        return came;
    }

    std::vector<CEvent> events;

private:
    static void Take(XPointer self, XRecordInterceptData* intercepted)
    {
        if (intercepted->category == XRecordFromServer && intercepted->data_len > 0) {
            const unsigned char* bytes = intercepted->data;
            CEvent event;
            event.Type = bytes[0] & 0x7F;
            event.At = intercepted->server_time;
            if (event.Type == MapNotify)
                std::memcpy(&event.Window, bytes + 8, sizeof event.Window);
            reinterpret_cast<CServerEvents*>(self)->events.push_back(event);
        }
        XRecordFreeData(intercepted);
    }

    Display* control = nullptr;
    Display* data = nullptr;
    XRecordContext context = 0;
    bool enabled = false;
};
