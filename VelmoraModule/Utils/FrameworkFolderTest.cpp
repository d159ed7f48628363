// SPDX-License-Identifier: GPL-3.0-or-later
// The framework's File::isDirectory tests the folder bit of an item's type alone, which a
// socket's type holds too: its file browser entered a socket named like a project as a folder,
// and every caller took one for a folder. With `-Wl,--wrap` (cmake/VelmoraSystemTexts.cmake)
// every call to it outside juce_core, the framework's file browser and folder tree included,
// lands here and asks the one rule of what a folder is. isDirectory is a const member without
// arguments: its object is the first argument.
#include "Utils/RealPath.h"

bool wrappedFileIsDirectory (const juce::File& file) __asm__ ("__wrap__ZNK4juce4File11isDirectoryEv");

bool wrappedFileIsDirectory (const juce::File& file)
{
    return Velmora::Platform::isFolder (file);
}
