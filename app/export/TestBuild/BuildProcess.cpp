// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TestBuild/BuildProcess.h"

#include "Utils/Platform.h"
#include "Utils/SystemError.h"
#include "Utils/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // Runs one child program with fork and exec and collects its output through a non-blocking
    // pipe. start() fills in pid, processGroup and outputFd; the caller then drains readOutput()
    // and asks isRunning(), which also collects the exit status. pid goes back to -1 once the
    // child has been waited for, while processGroup stays set until stop(), so that helpers of an
    // ended program can still be signalled. stop() ends the group, waits for the child and closes
    // the pipe. findProgram() and getSearchPath() turn a tool's name into the file to start.
    constexpr int maxBytesPerRead = 1 << 16;

    bool isExecutableFile (const juce::File& file)
    {
        // The file test comes first because a folder can pass the X_OK check too.
        return file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
    }

    // Turns a waitpid status into one number, as shells do: an exit with 2 gives 2, an end by
    // SIGKILL (9) gives 137.
    int exitCodeOf (int status)
    {
        if (WIFEXITED (status))
            return WEXITSTATUS (status);

        if (WIFSIGNALED (status))
            return 128 + WTERMSIG (status);

        return -1;
    }

    // Resets the caller's variable, so a second call does nothing and cannot close a descriptor
    // number that has been handed out again.
    void closeQuietly (int& fd)
    {
        if (fd >= 0)
            ::close (fd);

        fd = -1;
    }
}

BuildProcess::~BuildProcess()
{
    if (pid > 0)
        stop (500);

    closePipe();
}

juce::String BuildProcess::getSearchPath()
{
    // Split as bytes, each folder checked on its own: a folder whose name is not UTF-8 cannot
    // be searched and is left out, and the others still are.
    const auto bytes = Velmora::Platform::getEnvironmentBytes ("PATH");

    if (! bytes)
        return {};

    juce::StringArray folders;

    for (size_t start = 0;;)
    {
        // Without another colon find() returns npos, which min() turns into the end of the text.
        // "/a::/b" gives 0 to 2, then the empty 3 to 3, then 4 to 6, where the loop ends.
        const auto end = std::min (bytes->find (':', start), bytes->size());

        if (const auto folder = Velmora::Utf8::decode (bytes->data() + start, end - start))
            folders.add (*folder);

        if (end == bytes->size())
            break;

        start = end + 1;
    }

    return folders.joinIntoString (":");
}

juce::File BuildProcess::findProgram (const juce::String& name, const juce::String& searchPath)
{
    if (name.isEmpty())
        return {};

    // The search path is not consulted here. getChildFile() keeps an absolute path as it is, so
    // "/opt/x" and "./x" both work.
    if (name.containsChar ('/'))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
        return isExecutableFile (file) ? file : juce::File();
    }

    // Empty and relative entries would run whatever lies in the current folder: skipped.
    for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", {}))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;

        if (const auto file = juce::File (folder).getChildFile (name); isExecutableFile (file))
            return file;
    }

    return {};
}

bool BuildProcess::start (const juce::File& executable, const juce::StringArray& arguments, const juce::File& workingFolder)
{
    jassert (pid <= 0);
    startError = {};
    exitCode = -1;

    if (! workingFolder.isDirectory())
    {
        startError = "The folder " + workingFolder.getFullPathName() + " does not exist.";
        return false;
    }

    // Everything the child needs is prepared before the fork: between fork and exec it may
    // only make system calls.
    std::vector<std::string> words { executable.getFullPathName().toStdString() };

    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());

    // These pointers lead into the strings of words, so words must not grow or change from here
    // on. execv needs the null pointer as the end mark.
    std::vector<char*> argv;

    for (auto& word : words)
        argv.push_back (word.data());

    argv.push_back (nullptr);
    const auto folder = workingFolder.getFullPathName().toStdString();

    // Close-on-exec keeps these descriptors out of the started program; the copies dup2 makes do
    // not inherit the flag, so its standard streams stay open.
    int output[2] = { -1, -1 };
    int failure[2] = { -1, -1 };   // carries errno when chdir or exec fails; closed by a successful exec
    int devNull = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);

    if (devNull < 0 || ::pipe2 (output, O_CLOEXEC) != 0 || ::pipe2 (failure, O_CLOEXEC) != 0)
    {
        startError = juce::String ("Could not create a pipe: ") + Velmora::Platform::systemErrorText (errno);
        closeQuietly (devNull);
        closeQuietly (output[0]);
        closeQuietly (output[1]);
        closeQuietly (failure[0]);
        closeQuietly (failure[1]);
        return false;
    }

    const auto child = ::fork();

    if (child == 0)
    {
        // A process group of its own, so that stop() reaches the compilers it starts.
        ::setpgid (0, 0);
        ::dup2 (devNull, STDIN_FILENO);
        ::dup2 (output[1], STDOUT_FILENO);
        ::dup2 (output[1], STDERR_FILENO);

        // Changing the folder in the child leaves the caller's own working folder alone. execv
        // returns only when it fails.
        if (::chdir (folder.c_str()) == 0)
            ::execv (argv[0], argv.data());

        // Reached only after a failure. _exit() skips the exit handlers and buffered output that
        // the child inherited from its parent.
        const int error = errno;
        [[maybe_unused]] const auto written = ::write (failure[1], &error, sizeof (error));
        ::_exit (127);
    }

    // The parent must drop its write ends: while it held them, neither the read below nor the
    // output pipe could ever see an end.
    closeQuietly (devNull);
    closeQuietly (output[1]);
    closeQuietly (failure[1]);

    if (child < 0)
    {
        startError = juce::String ("Could not start a process: ") + Velmora::Platform::systemErrorText (errno);
        closeQuietly (output[0]);
        closeQuietly (failure[0]);
        return false;
    }

    ::setpgid (child, child);   // also here, so the group exists whichever side runs first

    int error = 0;
    ssize_t got = 0;

    // Blocks until the child has either run the program, which closes the pipe and gives 0 bytes,
    // or sent its errno as one whole int.
    do
        got = ::read (failure[0], &error, sizeof (error));
    while (got < 0 && errno == EINTR);

    closeQuietly (failure[0]);

    if (got == (ssize_t) sizeof (error))
    {
        // The child is about to exit, so this wait is short; it keeps a zombie from staying
        // behind. pid has not been set, so the object does not count as running.
        int status = 0;
        ::waitpid (child, &status, 0);
        closeQuietly (output[0]);
        startError = "Could not run " + executable.getFullPathName() + ": " + Velmora::Platform::systemErrorText (error);
        return false;
    }

    pid = child;
    processGroup = child;
    // Only the parent's read end becomes non-blocking. The program's write end is separate and
    // still blocks when the pipe is full.
    outputFd = output[0];
    ::fcntl (outputFd, F_SETFL, ::fcntl (outputFd, F_GETFL) | O_NONBLOCK);
    return true;
}

bool BuildProcess::readOutput (juce::MemoryOutputStream& destination, int waitMs)
{
    if (outputFd < 0)
        return false;

    // poll also reports a hang-up without being asked, so the end of the output wakes it and the
    // read below returns 0.
    pollfd request { outputFd, POLLIN, 0 };
    const auto ready = ::poll (&request, 1, juce::jmax (0, waitMs));

    if (ready <= 0)
        return true;   // nothing yet (or a signal woke us)

    char buffer[4096];
    int total = 0;

    // The limit hands control back during a flood of output; the rest stays in the pipe for the
    // next call. It is checked before each read of up to 4096 bytes, so a call may go slightly
    // past 65536.
    while (total < maxBytesPerRead)
    {
        const auto got = ::read (outputFd, buffer, sizeof (buffer));

        if (got > 0)
        {
            destination.write (buffer, (size_t) got);
            total += (int) got;
            continue;
        }

        if (got < 0 && errno == EINTR)
            continue;

        // The pipe is empty but still held open by a writer, so more may come.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;

        closePipe();   // end of output, or an error that ends it
        return false;
    }

    return true;
}

bool BuildProcess::isRunning()
{
    if (pid <= 0)
        return false;

    int status = 0;
    const auto result = ::waitpid (pid, &status, WNOHANG);

    if (result == 0)
        return true;

    // A status can be collected only once, so it is stored here and pid is cleared; the system may
    // reuse that number afterwards. A failed waitpid counts as ended, with -1.
    exitCode = result == pid ? exitCodeOf (status) : -1;
    pid = -1;
    return false;
}

bool BuildProcess::waitForExit (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    // isRunning() collects the status, so exitCode is settled when this returns true. A timeout of
    // 0 or less checks once without sleeping.
    while (isRunning())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        juce::Thread::sleep (10);
    }

    return true;
}

void BuildProcess::stop (int graceMs)
{
    // A negative number addresses the whole group. SIGTERM lets the tools clean up first; SIGKILL
    // cannot be ignored.
    if (processGroup > 0)
    {
        ::kill (-processGroup, SIGTERM);

        if (! waitForExit (graceMs))
            ::kill (-processGroup, SIGKILL);

        // Helpers that outlived the program are ended too.
        ::kill (-processGroup, SIGKILL);
        // Cleared so that a later stop() cannot signal an unrelated group that got the same
        // number.
        processGroup = -1;
    }

    // pid is still set here only if the program outlasted the grace time. It has been sent SIGKILL
    // by now, so the wait may block; a signal to the caller just restarts it.
    if (pid > 0)
    {
        int status = 0;
        pid_t result = -1;

        do
            result = ::waitpid (pid, &status, 0);
        while (result < 0 && errno == EINTR);

        exitCode = result == pid ? exitCodeOf (status) : -1;
        pid = -1;
    }

    closePipe();
}

void BuildProcess::closePipe()
{
    closeQuietly (outputFd);
}
