// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/ShortList.h"

namespace Velmora::ShortList
{
juce::String of (const juce::StringArray& names, const juce::String& separator)
{
    juce::StringArray shown;

    // Without the smaller bound, a list of two names would gain three empty entries.
    for (int i = 0; i < juce::jmin (named, names.size()); ++i)
        shown.add (names[i]);

    if (names.size() <= named)
        return shown.joinIntoString (separator);

    // A separator with a line break also precedes the count; any other gives way to a space, so
    // eight names joined by ", " end in "e and 3 more".
    const auto beforeCount = separator.containsChar ('\n') ? separator : juce::String (" ");
    return shown.joinIntoString (separator) + beforeCount + "and " + juce::String (names.size() - named) + " more";
}
}
