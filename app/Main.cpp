// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/VelmorApplication.h"
#include "shell/Startup/StartupLog.h"

#include "Utils/AccountHome.h"
#include "Utils/SystemTexts.h"
#include "Utils/Utf8.h"

#include <csignal>
#include <cstdio>

JUCE_CREATE_APPLICATION_DEFINE (VelmorApplication)

// The framework's own start, but over the words of the command line that are valid UTF-8: it
// makes a string of every word before the program runs, and one that is not (a file name from
// another system) would be copied past its block. The program takes no arguments.
int main (int argc, char* argv[])
{
    // A write past the file-size limit (ulimit -f) fails with EFBIG and is reported as any
    // failed write is; left to itself, the signal the system sends would end the program in
    // the middle of a save, with every unsaved edit lost.
    std::signal (SIGXFSZ, SIG_IGN);

    // Run as another account than its home's (root through sudo -E, which keeps the caller's
    // HOME), or with another account's XDG folders (su without -, which keeps them), it would
    // make its settings, folders and logs there as root's, and the owner's own program could
    // no longer change them. It says so on its standard error only (its start-up log lies in
    // those folders) and stops before the display is opened, making nothing. A folder of those
    // not made yet in a shared place (/tmp) is made there now as its own, and judged so.
    if (const auto home = Velmora::Platform::judgeAccountHome (Velmora::Platform::programFolderVariables()); ! home.isOwn)
    {
        std::fprintf (stderr, "Velmora cannot start: %s.\n", home.whyNotOwn.toRawUTF8());
        return 1;
    }

    // A program whose own path is not UTF-8, or that the system does not tell where it is,
    // can name nothing beside it (its assets, templates and expansions): it says so, on its
    // standard error and in its start-up log, and stops.
    if (! Velmora::Platform::isOwnPathText())
    {
        const auto ownPath = Velmora::Platform::getOwnPathBytes();
        const auto message = ownPath.empty()
            ? juce::String ("Velmora cannot start: the system does not say where the program is (/proc/self/exe cannot be read),"
                            " so the assets, templates and expansions beside the program cannot be found."
                            " Start Velmora where /proc is mounted.")
            : "Velmora cannot start from " + juce::String (Velmora::Utf8::printable (ownPath))
                  + ": that path is not valid UTF-8, so the assets, templates and expansions beside the program"
                    " cannot be found. Move Velmora to a folder whose name is valid UTF-8 and start it again.";
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        writeStartupLog (message);
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    const auto words = Velmora::Utf8::validArguments (argc, argv);
    return juce::JUCEApplicationBase::main ((int) words.size() - 1, const_cast<const char**> (words.data()));
}
