// SPDX-License-Identifier: GPL-3.0-or-later
// A name that a thread exchanges, again and again, between a regular file and a named pipe
// (renameat2 with RENAME_EXCHANGE, so the name always leads to one of the two): code that looks
// at the name and then opens it by the name again may open the pipe, and opening a pipe for
// reading waits for a writer. The pipe has none; readers are run against a bound, and when the
// bound passes, whatever waits on the pipe is freed (a writer's open that does not wait succeeds
// only while a reader waits), so the test fails instead of hanging.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Testing
{
    class NameSwappedWithPipe
    {
    public:
        /** `write` makes the regular file at the path it is given; the pipe is made beside it,
            under a name of its own, and the two are then exchanged until this ends. */
        NameSwappedWithPipe (const juce::File& path, const std::function<bool (const juce::File&)>& write)
            : name (path), other (path.getSiblingFile ("." + path.getFileName() + ".other"))
        {
            made = write (name) && ::mkfifo (other.getFullPathName().toRawUTF8(), 0644) == 0;

            if (made)
                swapper = std::thread ([this] { swap(); });
        }

        ~NameSwappedWithPipe()
        {
            stopSwapping();
            ::unlink (name.getFullPathName().toRawUTF8());
            ::unlink (other.getFullPathName().toRawUTF8());
        }

        /** Ends the exchanges, leaving the regular file under the name. */
        void stopSwapping()
        {
            stopping = true;

            if (swapper.joinable())
                swapper.join();
        }

        bool isReady() const noexcept { return made; }
        const juce::File& getFile() const noexcept { return name; }

        /** How many times the two have been exchanged so far. */
        int swaps() const noexcept { return exchanged.load(); }

        /** Calls `read` on this thread `times` times while the name is being swapped, and
            stops early once `read` returns false. True when every call came back within
            `boundMs` in all; otherwise whatever waits on the pipe is freed until the calls
            end (and `read` is not called again), and false. */
        bool readWhileSwapping (int times, const std::function<bool()>& read, int boundMs)
        {
            std::atomic<bool> done { false }, late { false };
            juce::WaitableEvent finished;

            std::thread watch ([&]
            {
                if (finished.wait ((double) boundMs))
                    return;

                late = true;

                // A writer's open that does not wait succeeds only while a reader waits: that
                // frees it. The two names are tried, whichever the pipe has now.
                while (! done)
                {
                    for (const auto* path : { &name, &other })
                        if (const auto fd = ::open (path->getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                            ::close (fd);

                    std::this_thread::yield();
                }
            });

            // The swapping runs already: wait until it has begun, so the reads meet it.
            while (swaps() == 0 && ! stopping)
                std::this_thread::yield();

            for (int i = 0; i < times && ! late; ++i)
                if (! read())
                    break;

            done = true;
            finished.signal();
            watch.join();
            return ! late;
        }

    private:
        void swap()
        {
            const auto a = name.getFullPathName().toStdString(), b = other.getFullPathName().toStdString();
            while (! stopping)
            {
                // As fast as the system exchanges them: the moment between a look and an open is short.
                if (::renameat2 (AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
                    ++exchanged;
            }

            // The regular file goes back under its name.
            struct stat info {};

            if (::stat (a.c_str(), &info) == 0 && ! S_ISREG (info.st_mode))
                ::renameat2 (AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        }

        juce::File name, other;
        bool made = false;
        std::atomic<bool> stopping { false };
        std::atomic<int> exchanged { 0 };
        std::thread swapper;

        JUCE_DECLARE_NON_COPYABLE (NameSwappedWithPipe)
    };
}
