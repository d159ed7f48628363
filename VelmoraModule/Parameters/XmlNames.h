// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The rule for names that become XML element names, such as image names: the GUI tree's
    IMAGES node holds each image as a child whose type is the image's name, so a name that is
    no XML name would write a project file that cannot be read back.

    The character classes are those of XML 1.0 names: a name starts with ':', '_', a letter
    or a character of the name-start ranges, and goes on with those, digits, '-', '.', U+00B7
    and the combining ranges. Pure functions; any thread.
*/
namespace XmlNames
{
    /** True for a non-empty text that is an XML name. */
    bool isValidXmlName (const juce::String& name);

    /** The text with the same length, its first character replaced by '_' unless it may start
        an XML name, and every other character replaced by '_' unless it may stand in one:
        "Knob 1" gives "Knob_1", "01knob" gives "_1knob". An empty text gives "_". */
    juce::String makeValidXmlName (const juce::String& name);
}
