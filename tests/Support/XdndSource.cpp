// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/XdndSource.h"

// After the framework: the X headers define macros (None, Bool) that clash with it.
#include "Support/DesktopWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

namespace Velmora::Testing
{
namespace
{
    /** The protocol's atoms on one display. */
    struct XdndAtoms
    {
        // False makes the server create a name it does not know yet, so each atom can be compared
        // and sent even if no program has used it before.
        explicit XdndAtoms (Display* display)
            : aware (XInternAtom (display, "XdndAware", False)),
              enter (XInternAtom (display, "XdndEnter", False)),
              position (XInternAtom (display, "XdndPosition", False)),
              status (XInternAtom (display, "XdndStatus", False)),
              drop (XInternAtom (display, "XdndDrop", False)),
              leave (XInternAtom (display, "XdndLeave", False)),
              finished (XInternAtom (display, "XdndFinished", False)),
              selection (XInternAtom (display, "XdndSelection", False)),
              actionCopy (XInternAtom (display, "XdndActionCopy", False)),
              uriList (XInternAtom (display, "text/uri-list", False))
        {
        }

        Atom aware, enter, position, status, drop, leave, finished, selection, actionCopy, uriList;
    };

    /** One connection and one window of the dropping side, owner of the drop's selection. */
    class DropSource
    {
    public:
        // The display stays null when it can't be opened. The other methods don't check for that,
        // so a caller must before using them.
        DropSource() : display (XOpenDisplay (nullptr))
        {
            // Never mapped: its id names the source in each message, and it owns the drop's
            // selection.
            if (display != nullptr)
                window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        }

        ~DropSource()
        {
            if (display != nullptr)
            {
                XDestroyWindow (display, window);
                XCloseDisplay (display);
            }
        }

        /** The target's protocol version (at most 5), or -1 when it takes no drops. */
        long versionOf (Window target, const XdndAtoms& atoms) const
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* data = nullptr;
            long version = -1;

            // A window without the property leaves `data` null, and the version stays -1.
            if (XGetWindowProperty (display, target, atoms.aware, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                    &left, &data) == Success && data != nullptr)
            {
                // Xlib hands over 32-bit format data as C longs, hence the cast. A target that
                // announces 3 gives 3, one that announces 6 gives 5.
                if (format == 32 && count == 1)
                    version = juce::jmin (5L, (long) *reinterpret_cast<unsigned long*> (data));

                XFree (data);
            }

            return version;
        }

        // Sends one client message to the client that created `target`. The first of its five
        // values is this source's window, which tells the target whom to answer; the other four
        // depend on the message type.
        void send (Window target, Atom type, long l1, long l2, long l3, long l4)
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.display = display;
            event.xclient.window = target;
            event.xclient.message_type = type;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) window;
            event.xclient.data.l[1] = l1;
            event.xclient.data.l[2] = l2;
            event.xclient.data.l[3] = l3;
            event.xclient.data.l[4] = l4;
            XSendEvent (display, target, False, NoEventMask, &event);
            XFlush (display);
        }

        /** Hands the bytes to a request for the selection as text/uri-list; refuses others. */
        void answer (const XSelectionRequestEvent& request, const XdndAtoms& atoms, const std::string& bytes)
        {
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // None means refused, and is replaced only once the bytes have been written.
            reply.xselection.property = None;

            if (request.target == atoms.uriList && request.property != None)
            {
                // The property is written before the notification is sent, as the requestor reads
                // it on getting that.
                XChangeProperty (display, request.requestor, request.property, atoms.uriList, 8, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (bytes.data()), (int) bytes.size());
                reply.xselection.property = request.property;
            }

            XSendEvent (display, request.requestor, False, NoEventMask, &reply);
            XFlush (display);
        }

        /** The next event for this connection, waiting until `deadline` at most.

            Every fifth of a second without an answer, `target` is nudged (see `nudge`): the
            framework's answers to a drag wait in its buffer until an event comes. */
        bool nextEvent (XEvent& event, juce::uint32 deadline, Window target)
        {
            static constexpr int nudgeMs = 200;

            while (XPending (display) == 0)
            {
                const auto now = juce::Time::getMillisecondCounter();

                // Checked only while the queue is empty, so an event that has already arrived is
                // returned even after the deadline. Past this check `now` is below `deadline`, so
                // the unsigned difference below can't wrap.
                if (now >= deadline)
                    return false;

                pollfd descriptor { ConnectionNumber (display), POLLIN, 0 };

                // Zero means the wait ran out without input. With 1000 ms left it lasts 200 ms,
                // with 50 ms left only 50.
                if (::poll (&descriptor, 1, juce::jmin (nudgeMs, (int) (deadline - now))) == 0)
                    send (target, XInternAtom (display, "VELMORA_TEST_NUDGE", False), 0, 0, 0, 0);
            }

            XNextEvent (display, &event);
            return true;
        }

        Display* display;
        Window window = None;
    };
}

std::string fileUrl (const juce::String& path)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string url = "file://";

    // Goes over the UTF-8 bytes, not the characters, so "é" gives two escapes, "%C3%A9", and a
    // space gives "%20". Slashes stay as they are and keep separating the folders.
    for (const auto c : path.toStdString())
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' || c == '-')
        {
            url += c;
        }
        else
        {
            // A plain char may be negative for bytes above 127, which would give an index outside
            // `digits`. As unsigned, 0xC3 gives 12 and 3, so "C3".
            const auto byte = static_cast<unsigned char> (c);
            url += '%';
            url += digits[byte >> 4];
            url += digits[byte & 15];
        }
    }

    return url;
}

namespace
{
    /** The viewable window of that title that takes drops, its protocol version and the
        drop's position on the screen; `problem` says why there is none. */
    struct DropTarget
    {
        // `problem` stays empty only when the window was found and takes drops. The version and
        // the position mean something only then, so callers look at `problem` first.
        DropTarget (DropSource& source, const XdndAtoms& atoms, const juce::String& windowName, juce::Point<int> position)
        {
            const auto root = DefaultRootWindow (source.display);
            window = findWindowNamed (source.display, root, windowName);

            if (window == None)
            {
                problem = "no window named " + windowName;
                return;
            }

            version = source.versionOf (window, atoms);

            // This also catches the -1 of a window that has no XdndAware property.
            if (version < 3)
            {
                problem = "the window takes no drops (XdndAware " + juce::String (version) + ")";
                return;
            }

            Window child = None;
            // XdndPosition carries coordinates of the root window, while `position` is relative to
            // the target. For a window at (100, 50), the position (20, 30) becomes (120, 80).
            XTranslateCoordinates (source.display, window, root, position.x, position.y, &x, &y, &child);
        }

        Window window = None;
        long version = -1;
        int x = 0, y = 0;
        juce::String problem;
    };
}

void nudge (const juce::String& windowName)
{
    DropSource source;

    // Without a display or a window of that name this does nothing, and the caller is not told.
    if (source.display != nullptr)
        if (const auto window = findWindowNamed (source.display, DefaultRootWindow (source.display), windowName); window != None)
            source.send (window, XInternAtom (source.display, "VELMORA_TEST_NUDGE", False), 0, 0, 0, 0);
}

bool answersDrag (const juce::String& windowName, juce::Point<int> position, int timeoutMs)
{
    DropSource source;

    if (source.display == nullptr)
        return false;

    const XdndAtoms atoms (source.display);
    const DropTarget target (source, atoms, windowName, position);

    if (target.problem.isNotEmpty())
        return false;

    // The time starts once the window is found, so the search for it is not counted.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The protocol version goes into the top byte, so 5 becomes 0x05000000. The lowest bit stays
    // clear: the types offered fit into the message's three places, of which one is used.
    source.send (target.window, atoms.enter, target.version << 24, (long) atoms.uriList, None, None);
    // Both coordinates share one value, x in the upper 16 bits: (120, 80) becomes 0x00780050.
    source.send (target.window, atoms.position, 0, (target.x << 16) | target.y, CurrentTime, (long) atoms.actionCopy);
    bool answered = false;

    // Other events are taken off the queue and passed over. Any status counts, whether the target
    // would accept the drop or not.
    for (XEvent event; ! answered && source.nextEvent (event, deadline, target.window);)
        answered = event.type == ClientMessage && event.xclient.message_type == atoms.status;

    // Sent after a timeout as well, so the target isn't left with a drag that never ends.
    source.send (target.window, atoms.leave, 0, 0, 0, 0);
    return answered;
}

juce::String dropUriList (const juce::String& windowName, juce::Point<int> position, const std::string& uriList, int timeoutMs)
{
    DropSource source;

    if (source.display == nullptr)
        return "no X display";

    auto* display = source.display;
    const XdndAtoms atoms (display);
    const DropTarget dropTarget (source, atoms, windowName, position);

    if (dropTarget.problem.isNotEmpty())
        return dropTarget.problem;

    const auto target = dropTarget.window;
    const auto version = dropTarget.version;
    const auto x = dropTarget.x, y = dropTarget.y;
    // The selection is owned before the first message goes out, since the target may ask for the
    // list as soon as it knows of the drag.
    XSetSelectionOwner (display, atoms.selection, source.window, CurrentTime);
    if (XGetSelectionOwner (display, atoms.selection) != source.window)
        return "the drop's selection could not be owned";

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The target answers each position and asks for the list at the first one; it looks for
    // the component under the drop at the next position, and is then given the drop.
    enum class Step { firstPosition, secondPosition, drop };
    // The step moves only forward, by at most one for each event, and a message is sent at each
    // move.
    auto step = Step::firstPosition;
    // `statusesAtStep` keeps the count from when the second position was sent, so that a later
    // status can be told from the earlier ones.
    int statuses = 0, statusesAtStep = 0;
    bool handedOver = false;

    source.send (target, atoms.enter, version << 24, (long) atoms.uriList, None, None);
    source.send (target, atoms.position, 0, (x << 16) | y, CurrentTime, (long) atoms.actionCopy);

    for (XEvent event; source.nextEvent (event, deadline, target);)
    {
        if (event.type == SelectionRequest)
        {
            source.answer (event.xselectionrequest, atoms, uriList);
            // Stays true once the list has been asked for; a request for another type is refused
            // and does not count.
            handedOver = handedOver || event.xselectionrequest.target == atoms.uriList;
        }
        else if (event.type == ClientMessage && event.xclient.message_type == atoms.status)
        {
            ++statuses;
        }
        else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished)
        {
            // An empty string reports success, and only a finish that follows the drop gives it.
            return step == Step::drop ? juce::String() : juce::String ("the target finished before the drop");
        }

        // The request for the list and the first status may come in either order, so both are
        // awaited before going on.
        if (step == Step::firstPosition && handedOver && statuses > 0)
        {
            step = Step::secondPosition;
            statusesAtStep = statuses;
            // One pixel to the right, so that the second position differs from the first.
            source.send (target, atoms.position, 0, ((x + 1) << 16) | y, CurrentTime, (long) atoms.actionCopy);
        }
        else if (step == Step::secondPosition && statuses > statusesAtStep)
        {
            step = Step::drop;
            source.send (target, atoms.drop, 0, CurrentTime, 0, 0);
        }
    }

    // Reached when the deadline passes. How far the exchange came picks the message: dropped but
    // not finished, list taken but too few statuses, or list never asked for.
    if (step == Step::drop)
        return "the target did not finish the drop";

    return handedOver ? "the target did not answer the positions" : "the target never asked for the list";
}
}
