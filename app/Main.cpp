// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/VelmorApplication.h"

#include "Utils/Utf8.h"

JUCE_CREATE_APPLICATION_DEFINE (VelmorApplication)

// The framework's own start, but over the words of the command line that are valid UTF-8: it
// makes a string of every word before the program runs, and one that is not (a file name from
// another system) would be copied past its block. The program takes no arguments.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    const auto words = Velmora::Utf8::validArguments (argc, argv);
    return juce::JUCEApplicationBase::main ((int) words.size() - 1, const_cast<const char**> (words.data()));
}
