// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/XSelections.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <poll.h>

namespace Velmora::Testing
{
namespace
{
    /** Waits up to `milliseconds` for input on the display's connection. */
    void waitForInput (Display* display, int milliseconds)
    {
        pollfd connection { ConnectionNumber (display), POLLIN, 0 };
        ::poll (&connection, 1, milliseconds);
    }

    Window makeWindow (Display* display)
    {
        // The window is never mapped: it only gives the connection an identity, to own a selection
        // with or to receive a converted one on.
        return XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    }
}

// Two threads share this state: the test's thread calls `offer` and the getters, while `thread`
// runs the event loop in `run`. `bytes` is touched only under `lock`, and the flags and the count
// are atomic. When the display can't be opened, no thread is started and `offer` returns false.
struct SelectionOwner::Connection
{
    Connection()
        : display (XOpenDisplay (nullptr)),
          window (display != nullptr ? makeWindow (display) : 0),
          clipboard (display != nullptr ? XInternAtom (display, "CLIPBOARD", False) : 0),
          utf8String (display != nullptr ? XInternAtom (display, "UTF8_STRING", False) : 0),
          targets (display != nullptr ? XInternAtom (display, "TARGETS", False) : 0)
    {
        // Started in the body, when every member is constructed, because `run` reads the flags and
        // the atoms at once.
        if (display != nullptr)
            thread = std::thread ([this] { run(); });
    }

    ~Connection()
    {
        // The flag goes down before the join, so `run` leaves its loop after at most one short
        // poll. The connection is closed only after the join, since the thread uses it until then.
        running = false;

        if (thread.joinable())
            thread.join();

        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    void run()
    {
        // Polled in short rounds, so the destructor is never kept waiting for an event.
        while (running)
        {
            // The queue is emptied before the wait: `poll` watches only the socket and would not
            // wake for events Xlib has already read from it.
            while (running && XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                // Losing PRIMARY is passed over here, because `ownsClipboard` follows CLIPBOARD
                // alone.
                if (event.type == SelectionRequest)
                    answer (event.xselectionrequest);
                else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard)
                    ownsClipboard = false;
            }

            // The short limit also picks up events that a round trip in `offer`, on the other
            // thread, has moved from the socket into Xlib's queue.
            waitForInput (display, 20);
        }
    }

    void answer (const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply {};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // None tells the requestor it is refused. It stays so for a target other than the two
        // below, and the reply is sent all the same, so the requestor need not wait for its
        // timeout.
        reply.property = None;

        // A client of the oldest kind names no property: the target stands for it.
        const auto property = request.property != None ? request.property : request.target;

        if (request.target == targets)
        {
            // Xlib takes 32-bit format data as an array of C longs, which is what Atom is, and the
            // 2 below counts elements, not bytes.
            Atom offered[] { targets, utf8String };
            XChangeProperty (display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (offered), 2);
            reply.property = property;
        }
        else if (request.target == utf8String)
        {
            std::string text;

            {
                // Copied under the lock, so the lock is not held during the X calls and `offer`
                // can replace the bytes meanwhile.
                const std::lock_guard<std::mutex> guard (lock);
                text = bytes;
            }

            XChangeProperty (display, request.requestor, property, utf8String, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (text.data()), (int) text.size());
            reply.property = property;
            // Counts only requests for the text: a program that asks for TARGETS first and then
            // for UTF8_STRING adds one, not two.
            ++answered;
        }

        XSendEvent (display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*> (&reply));
        XFlush (display);
    }

    Display* display;
    Window window;
    Atom clipboard, utf8String, targets;
    std::mutex lock;
    std::string bytes;
    std::atomic<bool> running { true }, ownsClipboard { false };
    std::atomic<int> answered { 0 };
    std::thread thread;
};

SelectionOwner::SelectionOwner() : connection (std::make_unique<Connection>()) {}

SelectionOwner::~SelectionOwner() = default;

bool SelectionOwner::offer (const std::string& bytes, bool alsoClipboard)
{
    auto& c = *connection;

    if (c.display == nullptr)
        return false;

    {
        // The bytes are in place before the selections are taken, so the first request after that
        // already gets the new ones.
        const std::lock_guard<std::mutex> guard (c.lock);
        c.bytes = bytes;
    }

    // The test main has called XInitThreads, so the owner's thread may share the connection.
    const Window clipboardOwner = alsoClipboard ? c.window : None;
    XSetSelectionOwner (c.display, c.clipboard, clipboardOwner, CurrentTime);
    XSetSelectionOwner (c.display, XA_PRIMARY, c.window, CurrentTime);
    // Setting an owner reports no failure, so the server is asked who holds each selection. With
    // `alsoClipboard` false the expected owner of CLIPBOARD is None.
    const bool owns = XGetSelectionOwner (c.display, c.clipboard) == clipboardOwner
                   && XGetSelectionOwner (c.display, XA_PRIMARY) == c.window;
    c.ownsClipboard = owns && alsoClipboard;
    return owns;
}

bool SelectionOwner::ownsClipboard() const noexcept { return connection->ownsClipboard; }

int SelectionOwner::getNumAnswered() const noexcept { return connection->answered; }

std::optional<std::string> readClipboard (int timeoutMs)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return std::nullopt;

    const auto window = makeWindow (display);
    const auto clipboard = XInternAtom (display, "CLIPBOARD", False);
    const auto property = XInternAtom (display, "VELMORA_TEST_PASTE", False);
    // The conversion is asynchronous: the owner writes the text into `property` on this window,
    // then a SelectionNotify arrives, which the loop below waits for.
    XConvertSelection (display, clipboard, XInternAtom (display, "UTF8_STRING", False), property, window, CurrentTime);
    XFlush (display);

    std::optional<std::string> text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    bool replied = false;

    while (! replied && std::chrono::steady_clock::now() < deadline)
    {
        XEvent event;

        if (XCheckTypedWindowEvent (display, window, SelectionNotify, &event))
        {
            // A refusal is a reply too: it ends the loop at once and leaves `text` empty of a
            // value.
            replied = true;

            if (event.xselection.property != None)
            {
                Atom type = None;
                int format = 0;
                unsigned long count = 0, left = 0;
                unsigned char* data = nullptr;

                // The length is counted in units of four bytes, so 1 << 20 reads up to 4 MiB, and
                // True deletes the property once it is read to its end. A property that does not
                // exist comes back with format 0, which leaves no value.
                if (XGetWindowProperty (display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                        &count, &left, &data) == Success && format == 8 && data != nullptr)
                    text = std::string (reinterpret_cast<const char*> (data), count);

                if (data != nullptr)
                    XFree (data);
            }
        }
        else
        {
            waitForInput (display, 20);
        }
    }

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    return text;
}
}
