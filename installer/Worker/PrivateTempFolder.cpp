// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/PrivateTempFolder.h"

#include "Utils/FolderListing.h"

#include <cstdlib>
#include <vector>

namespace Velmora::Installer
{
PrivateTempFolder::PrivateTempFolder (const juce::File& parent)
{
    if (! parent.createDirectory())
        return;

    // mkdtemp makes the folder with mode 0700 and never reuses an existing name.
    const auto pattern = parent.getChildFile ("VelmoraInstaller-XXXXXX").getFullPathName().toStdString();
    std::vector<char> buffer (pattern.begin(), pattern.end());
    buffer.push_back (0);

    if (::mkdtemp (buffer.data()) != nullptr)
        folder = juce::File (juce::String::fromUTF8 (buffer.data()));
}

PrivateTempFolder::~PrivateTempFolder()
{
    if (isValid())
        Velmora::Platform::deleteRecursively (folder);
}
}
