// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/XmlNames.h"

namespace XmlNames
{
namespace
{
    // Both ends belong to the range.
    bool inRange (juce::juce_wchar c, juce::juce_wchar low, juce::juce_wchar high) noexcept
    {
        return c >= low && c <= high;
    }

    // The name-start characters of the XML standard. The gaps between ranges are deliberate: 0xd7,
    // 0xf7 and 0x37e, for example, are not allowed.
    bool mayStartName (juce::juce_wchar c) noexcept
    {
        return c == ':' || c == '_' || inRange (c, 'A', 'Z') || inRange (c, 'a', 'z')
            || inRange (c, 0xc0, 0xd6) || inRange (c, 0xd8, 0xf6) || inRange (c, 0xf8, 0x2ff)
            || inRange (c, 0x370, 0x37d) || inRange (c, 0x37f, 0x1fff) || inRange (c, 0x200c, 0x200d)
            || inRange (c, 0x2070, 0x218f) || inRange (c, 0x2c00, 0x2fef) || inRange (c, 0x3001, 0xd7ff)
            || inRange (c, 0xf900, 0xfdcf) || inRange (c, 0xfdf0, 0xfffd) || inRange (c, 0x10000, 0xeffff);
    }

    // Accepts every start character as well, so only the first position of a name is stricter.
    bool mayContinueName (juce::juce_wchar c) noexcept
    {
        return mayStartName (c) || c == '-' || c == '.' || inRange (c, '0', '9') || c == 0xb7
            || inRange (c, 0x300, 0x36f) || inRange (c, 0x203f, 0x2040);
    }
}

bool isValidXmlName (const juce::String& name)
{
    if (name.isEmpty())
        return false;

    // The pointer steps by whole characters, not bytes, so a multi-byte character is tested once
    // as its code point.
    auto p = name.getCharPointer();

    if (! mayStartName (p.getAndAdvance()))
        return false;

    while (! p.isEmpty())
        if (! mayContinueName (p.getAndAdvance()))
            return false;

    return true;
}

juce::String makeValidXmlName (const juce::String& name)
{
    if (name.isEmpty())
        return "_";

    juce::String result;
    result.preallocateBytes (name.getNumBytesAsUTF8());
    bool first = true;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Replaces one for one: "2nd layer" becomes "_nd_layer". A valid name comes back
        // unchanged, but different names can meet: "a b" and "a_b" both give "a_b".
        result += (first ? mayStartName (c) : mayContinueName (c)) ? c : (juce::juce_wchar) '_';
        first = false;
    }

    return result;
}
}
