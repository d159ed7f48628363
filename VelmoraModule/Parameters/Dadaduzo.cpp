// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Dadaduzo.h"

namespace Dadaduzo
{
juce::int64 getUniqueID (const juce::String& name)
{
    // Unsigned arithmetic: the wrap-around modulo 2^64 is part of the format.
    std::uint64_t value = 0;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        auto c = (std::uint64_t) p.getAndAdvance();

        if (c == '\\')
            c = '/';

        value = value * 101u + c;
    }

    return (juce::int64) value;
}
}
