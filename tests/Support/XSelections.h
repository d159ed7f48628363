// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>

/** The X selections (CLIPBOARD and PRIMARY) of the test display, held and read as another
    program does. No X header here: its macros clash with the test framework's. */
namespace Velmora::Testing
{
    /** Owns CLIPBOARD and PRIMARY and answers every request for them as UTF8_STRING with the
        bytes it offers, whatever they are (other targets are refused, TARGETS lists
        UTF8_STRING). It has a display connection and a thread of its own: the framework's paste
        waits on the message thread for the answer. */
    class SelectionOwner
    {
    public:
        SelectionOwner();
        ~SelectionOwner();

        /** Offers `bytes` from now on and takes both selections (again), or only PRIMARY, with
            CLIPBOARD left without an owner; false when it could not. */
        bool offer (const std::string& bytes, bool alsoClipboard = true);

        /** Whether it still holds CLIPBOARD (another program may have taken it since). */
        bool ownsClipboard() const noexcept;

        /** The requests for its text answered so far. */
        int getNumAnswered() const noexcept;

    private:
        struct Connection;
        std::unique_ptr<Connection> connection;
    };

    /** What the owner of CLIPBOARD gives as UTF8_STRING, byte for byte; nothing when no owner
        answers within `timeoutMs` or it refuses. */
    std::optional<std::string> readClipboard (int timeoutMs = 2000);
}
