// SPDX-License-Identifier: GPL-3.0-or-later
// Which files another process opens or reads: a test's view of where a program looks.
#pragma once

#include <juce_core/juce_core.h>

#include <map>

#include <sys/inotify.h>
#include <unistd.h>

namespace Velmora::Testing
{
    /** Every open or read of the given files and folders, by any process, from the making of
        the object on (inotify). */
    class ReadWatch
    {
    public:
        explicit ReadWatch (const juce::Array<juce::File>& items)
            : fd (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
        {
            for (const auto& item : items)
                if (const auto wd = fd >= 0 ? ::inotify_add_watch (fd, item.getFullPathName().toRawUTF8(), IN_OPEN | IN_ACCESS) : -1; wd >= 0)
                    watched[wd] = item;

            ready = fd >= 0 && (int) watched.size() == items.size();
        }

        ~ReadWatch()
        {
            if (fd >= 0)
                ::close (fd);
        }

        bool isReady() const noexcept { return ready; }

        /** What was opened or read so far, each path once. */
        juce::StringArray itemsRead()
        {
            juce::StringArray read;
            alignas (inotify_event) char buffer[16384];

            for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
            {
                for (const auto* at = buffer; at < buffer + got;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (at);
                    auto path = watched[event->wd].getFullPathName();

                    if (event->len > 0)
                        path << "/" << juce::String::fromUTF8 (event->name);

                    read.addIfNotAlreadyThere (path);
                    at += sizeof (inotify_event) + event->len;
                }
            }

            return read;
        }

    private:
        int fd;
        std::map<int, juce::File> watched;
        bool ready = false;
        JUCE_DECLARE_NON_COPYABLE (ReadWatch)
    };
}
