// SPDX-License-Identifier: GPL-3.0-or-later
// A drop of files onto another program's window as a file manager makes one: the drag and drop
// protocol of X (XDND), spoken from a window of the test's own.
#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <string>

namespace Velmora::Testing
{
    /** Drops `uriList` (a text/uri-list: file URLs as the bytes given, one a line) at
        `position` of the viewable window titled `windowName`: XdndEnter offering text/uri-list,
        XdndPosition, the list handed over when the target asks for the selection, a second
        XdndPosition, XdndDrop, and the target's XdndFinished awaited. Every wait is bounded
        (`timeoutMs` in all). Empty when the target finished the drop, else what went wrong. */
    /** The file URL of `path` as a file manager writes it: every byte but ASCII letters and
        digits and "/._-" as %XX. */
    std::string fileUrl (const juce::String& path);

    /** Sends the viewable window titled `windowName` a message of no meaning to it. The
        framework writes what it asks of the X server (a window shown or hidden, an answer to a
        drag) without flushing it, and an idle program flushes only when an event comes, as the
        pointer's motion brings them: this stands in for that motion. */
    void nudge (const juce::String& windowName);

    /** Whether the viewable window titled `windowName` answers a drag over `position` within
        `timeoutMs` (XdndEnter, XdndPosition, its XdndStatus awaited, then XdndLeave): its
        program is reading its events again after a busy moment. */
    bool answersDrag (const juce::String& windowName, juce::Point<int> position, int timeoutMs = 120000);

    juce::String dropUriList (const juce::String& windowName, juce::Point<int> position, const std::string& uriList,
                              int timeoutMs = 60000);
}
