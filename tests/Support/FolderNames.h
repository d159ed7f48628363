// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FolderListing.h"

#include <juce_core/juce_core.h>

namespace Velmora::Testing
{
    /** Every name in `folder`, hidden ones too, sorted: a file left behind shows here. */
    inline juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& item : Velmora::Platform::listFolder (folder, juce::File::findFilesAndDirectories))
            names.add (item.getFileName());

        names.sort (false);
        return names;
    }
}
