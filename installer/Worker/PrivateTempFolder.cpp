// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/PrivateTempFolder.h"

#include "Utils/Platform.h"

namespace Velmora::Installer
{
// Creates the folder first, then asks it for path, so folder must stay declared before path.
PrivateTempFolder::PrivateTempFolder (const juce::File& parent)
    : folder (Velmora::Platform::createPrivateFolder (parent, "VelmoraInstaller-")),
      path (folder.getPathOf())
{
}
}
