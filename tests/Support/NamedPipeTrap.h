// SPDX-License-Identifier: GPL-3.0-or-later
// A named pipe that the code under test must never open. Opening a pipe for reading waits for a
// writer, so code that opens it would block the test for ever: a watch opens the other end as
// soon as a reader is waiting (a writer's open that does not wait succeeds only then), which
// frees that reader at once, and counts it. The test checks the count instead of hanging.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Testing
{
    class NamedPipeTrap
    {
    public:
        /** Makes a named pipe at `path` (its folder must exist) and starts the watch. */
        explicit NamedPipeTrap (const juce::File& path)
            : pipe (path),
              made (::mkfifo (path.getFullPathName().toRawUTF8(), 0644) == 0)
        {
            if (made)
                watch = std::thread ([this] { run(); });
        }

        ~NamedPipeTrap()
        {
            stopping = true;

            if (watch.joinable())
                watch.join();

            ::unlink (pipe.getFullPathName().toRawUTF8());
        }

        bool isReady() const noexcept { return made; }
        const juce::File& getFile() const noexcept { return pipe; }
        juce::String getPath() const { return pipe.getFullPathName(); }

        /** How many times something opened the pipe for reading (and was freed by the watch). */
        int timesOpened() const noexcept { return opened.load(); }

    private:
        void run()
        {
            const auto path = pipe.getFullPathName().toStdString();

            while (! stopping)
            {
                if (const auto fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                {
                    ++opened;
                    ::close (fd);
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }

        juce::File pipe;
        bool made = false;
        std::atomic<bool> stopping { false };
        std::atomic<int> opened { 0 };
        std::thread watch;

        JUCE_DECLARE_NON_COPYABLE (NamedPipeTrap)
    };
}
