// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/DroppedPaths.h"

#include "Utils/RealPath.h"
#include "Utils/Utf8.h"

#include <cstring>

namespace Velmora::DroppedPaths
{
namespace
{
    /** The path's own bytes, read without making another string of them. */
    std::string bytesOf (const juce::String& path)
    {
        const auto* bytes = path.getCharPointer().getAddress();
        return { bytes, std::strlen (bytes) };
    }
}

Sorted sort (const juce::StringArray& paths)
{
    Sorted sorted;

    for (const auto& path : paths)
    {
        const auto bytes = bytesOf (path);

        if (bytes.empty())
            continue;

        if (! Utf8::isValid (bytes.data(), bytes.size()))
            sorted.refused.add (juce::String (Utf8::printable (bytes)));
        else if (! path.startsWithChar ('/') || ! Platform::isItem (juce::File (path)))
            sorted.refused.add (path);
        else
            sorted.taken.add (path);
    }

    return sorted;
}

juce::String describeRefused (const juce::StringArray& refused)
{
    return "These dropped paths name no file or folder that exists, or are not valid UTF-8, and were left out:\n"
           + refused.joinIntoString ("\n");
}
}
