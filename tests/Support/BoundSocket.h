// SPDX-License-Identifier: GPL-3.0-or-later
// A socket bound at a path, as a program listening on one leaves it: an item whose type holds
// the folder bit, so the framework's own test took it for a folder. It is neither a file nor a
// folder to open.
#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Velmora::Testing
{
    class BoundSocket
    {
    public:
        /** Binds a socket at `path` (its folder must exist, and the path fit a socket's name). */
        explicit BoundSocket (const juce::File& path) : socketPath (path)
        {
            const auto text = path.getFullPathName().toStdString();
            sockaddr_un address {};
            address.sun_family = AF_UNIX;

            if (text.size() >= sizeof (address.sun_path))
                return;

            std::memcpy (address.sun_path, text.c_str(), text.size() + 1);
            descriptor = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            bound = descriptor >= 0 && ::bind (descriptor, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
        }

        ~BoundSocket()
        {
            if (descriptor >= 0)
                ::close (descriptor);

            if (bound)
                ::unlink (socketPath.getFullPathName().toRawUTF8());
        }

        bool isReady() const noexcept { return bound; }
        const juce::File& getFile() const noexcept { return socketPath; }

    private:
        juce::File socketPath;
        int descriptor = -1;
        bool bound = false;

        JUCE_DECLARE_NON_COPYABLE (BoundSocket)
    };
}
