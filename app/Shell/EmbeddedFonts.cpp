// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shell/EmbeddedFonts.h"

#include "GUI/FontLibrary.h"
#include "Parameters/Identifiers.h"
#include "Utils/Platform.h"

#include <map>

namespace EmbeddedFonts
{
namespace
{
    // Refreshes the fonts embedded in a design without losing data it already carried. The bytes
    // present are noted first, FontLibrary then embeds, and FONT children left empty get the noted
    // bytes back. Only after that are imported fonts checked, so a restored one counts as
    // embedded; those neither embedded nor readable from their stored path are returned as
    // messages.
    struct EmbeddedFont
    {
        juce::var data;
        juce::var extension;
    };

    /** Whether a FONT child carries any bytes (an empty block is stored as "0."). */
    bool hasFontData (const juce::ValueTree& font)
    {
        juce::MemoryBlock bytes;
        return bytes.fromBase64Encoding (font[IDs::fontData].toString()) && bytes.getSize() > 0;
    }

    // Children without bytes are left out, so a name found here has data to restore; of several
    // with one name the last wins.
    std::map<juce::String, EmbeddedFont> embeddedFontsOf (const juce::ValueTree& design)
    {
        std::map<juce::String, EmbeddedFont> fonts;

        for (const auto& child : design)
            if (child.hasType (IDs::FONT) && hasFontData (child))
                fonts[child[IDs::fontName].toString()] = { child[IDs::fontData], child[IDs::fontFileExtension] };

        return fonts;
    }

    bool isReadableFile (const juce::File& file)
    {
        if (! file.existsAsFile())
            return false;

        // Existing is not enough: a file without read permission or with no content gives no font,
        // so it is opened and measured.
        juce::FileInputStream in (file);
        return in.openedOk() && in.getTotalLength() > 0;
    }
}

juce::StringArray embedFonts (juce::ValueTree& design)
{
    const auto before = embeddedFontsOf (design);

    FontLibrary::embedFontsToValueTree (design);

    // The copy of a ValueTree refers to the same node, so setting properties on it changes the
    // design itself.
    for (auto child : design)
    {
        if (! child.hasType (IDs::FONT) || hasFontData (child))
            continue;

        if (const auto kept = before.find (child[IDs::fontName].toString()); kept != before.end())
        {
            // Data and extension are restored together, as both describe the same file.
            child.setProperty (IDs::fontData, kept->second.data, nullptr);
            child.setProperty (IDs::fontFileExtension, kept->second.extension, nullptr);
        }
    }

    const auto after = embeddedFontsOf (design);
    juce::StringArray unreadable;

    for (const auto& child : design)
    {
        if (! child.hasType (IDs::IMPORTEDFONT))
            continue;

        const auto name = child[IDs::importedFontName].toString();
        const auto path = child[IDs::importedFontPath].toString();

        if (after.count (name) > 0 || isReadableFile (Velmora::Platform::resolveStoredPath (path)))
            continue;

        const auto line = "The font \"" + name + "\" could not be read from: " + (path.isNotEmpty() ? path : juce::String ("(no file)"));
        juce::Logger::writeToLog ("MainComponent: " + line);
        // Each distinct message is returned once, though the log gets a line for every child.
        unreadable.addIfNotAlreadyThere (line);
    }

    return unreadable;
}
}
