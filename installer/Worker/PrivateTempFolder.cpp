// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/PrivateTempFolder.h"

#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

namespace Velmora::Installer
{
PrivateTempFolder::PrivateTempFolder (const juce::File& parent)
    : folder (Velmora::Platform::createPrivateFolder (parent, "VelmoraInstaller-"))
{
}

PrivateTempFolder::~PrivateTempFolder()
{
    if (isValid())
        Velmora::Platform::deleteRecursively (folder);
}
}
