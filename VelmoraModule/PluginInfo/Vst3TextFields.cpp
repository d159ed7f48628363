// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginInfo/Vst3TextFields.h"

namespace Velmora
{
// Shortens texts to fixed field sizes, one limit counted in UTF-8 bytes and the other in UTF-16
// units.
std::string cutToVst3TextField (const juce::String& text)
{
    constexpr size_t maxBytes = 63;
    std::string utf8 = text.toStdString();

    if (utf8.size() <= maxBytes)
        return utf8;

    // `utf8[end]` is the first byte dropped: after 62 ASCII letters, a two-byte character has its
    // second byte there, so the cut moves back to 62.
    auto end = maxBytes;

    // Step back over continuation bytes (10xxxxxx) so no character is split.
    while (end > 0 && (static_cast<unsigned char> (utf8[end]) & 0xc0u) == 0x80u)
        --end;

    utf8.resize (end);
    return utf8;
}

juce::String cutToVst3String128 (const juce::String& text)
{
    constexpr int maxUnits = 127;
    int units = 0;
    auto p = text.getCharPointer();

    for (; ! p.isEmpty(); ++p)
    {
        const auto width = *p > 0xffff ? 2 : 1;

        // With 126 units taken, a two-unit character would make 128, so the text ends before it.
        if (units + width > maxUnits)
            return juce::String (text.getCharPointer(), p);

        units += width;
    }

    return text;
}
}
