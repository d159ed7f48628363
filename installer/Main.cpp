// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllInOneInstaller.h"

#include "Utils/AccountHome.h"
#include "Utils/SystemTexts.h"
#include "Utils/Utf8.h"

#include <csignal>
#include <cstdio>

JUCE_CREATE_APPLICATION_DEFINE (AllInOneInstaller)

// The framework's own start, but over the words of the command line that are valid UTF-8: it
// makes a string of every word before the installer runs (and hands them to a running one), and
// one that is not would be copied past its block. The installer takes no arguments.
int main (int argc, char* argv[])
{
    // A write past the file-size limit (ulimit -f) fails with EFBIG, and the install fails
    // naming it; left to itself, the signal the system sends would end the installer in the
    // middle of a file.
    std::signal (SIGXFSZ, SIG_IGN);

    // Run as another account than its home's (root through sudo -E, which keeps the caller's
    // HOME), or with another account's XDG folders or roots (su without -, which keeps them),
    // it would make its lock and folders there as root's, and the owner's own installer could
    // not start again. It says so and stops before the display is opened (its libraries make
    // folders below HOME and XDG_RUNTIME_DIR as they start), so nothing is made there. A folder
    // of those not made yet in a shared place (/tmp) is made there now as its own, and judged so.
    if (const auto home = Velmora::Platform::judgeAccountHome (Velmora::Platform::installerFolderVariables()); ! home.isOwn)
    {
        std::fprintf (stderr, "The Velmora installer cannot start: %s.\n", home.whyNotOwn.toRawUTF8());
        return 1;
    }

    // An installer whose own path is not UTF-8, or that the system does not tell where it is,
    // says so on its standard error and stops: no string can name where it runs from.
    if (! Velmora::Platform::isOwnPathText())
    {
        if (const auto ownPath = Velmora::Platform::getOwnPathBytes(); ownPath.empty())
            std::fprintf (stderr, "The Velmora installer cannot start: the system does not say where the installer is "
                                  "(/proc/self/exe cannot be read). Start it where /proc is mounted.\n");
        else
            std::fprintf (stderr, "The Velmora installer cannot start from %s: that path is not valid UTF-8. "
                                  "Move the installer to a folder whose name is valid UTF-8 and start it again.\n",
                          Velmora::Utf8::printable (ownPath).c_str());

        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    const auto words = Velmora::Utf8::validArguments (argc, argv);
    return juce::JUCEApplicationBase::main ((int) words.size() - 1, const_cast<const char**> (words.data()));
}
