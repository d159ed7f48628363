// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/EmbeddedFonts.h"

#include "GUI/FontLibrary.h"
#include "Parameters/Identifiers.h"
#include "Utils/Platform.h"
#include "Utils/RegularFile.h"


namespace EmbeddedFonts
{
namespace
{
    /** Whether a FONT child carries any bytes (an empty block is stored as "0."). */
    bool hasFontData (const juce::ValueTree& font)
    {
        // An absent property has no size prefix and fails to decode, but "0." decodes successfully
        // to zero bytes, so the size must be tested as well.
        juce::MemoryBlock bytes;
        return bytes.fromBase64Encoding (font[IDs::fontData].toString()) && bytes.getSize() > 0;
    }

    /** The names of the fonts the design carries bytes for. */
    juce::StringArray embeddedFontsOf (const juce::ValueTree& design)
    {
        juce::StringArray names;

        for (const auto& child : design)
            if (child.hasType (IDs::FONT) && hasFontData (child))
                names.add (child[IDs::fontName].toString());

        return names;
    }

    // Opens the file instead of only asking whether it exists; an empty file counts as unreadable.
    bool isReadableFile (const juce::File& file)
    {
        const auto in = Velmora::Platform::openRegularFile (file);
        return in != nullptr && in->getTotalLength() > 0;
    }
}

juce::StringArray embedFonts (juce::ValueTree& design)
{
    // Must come first: the check below relies on the FONT children this call leaves in the design.
    FontLibrary::embedFontsToValueTree (design);

    const auto embedded = embeddedFontsOf (design);
    juce::StringArray unreadable;

    for (const auto& child : design)
    {
        if (! child.hasType (IDs::IMPORTEDFONT))
            continue;

        const auto name = child[IDs::importedFontName].toString();
        const auto path = child[IDs::importedFontPath].toString();

        // An embedded font is skipped before its file is opened, so a missing file matters only
        // when the design has no bytes under that name.
        if (embedded.contains (name) || isReadableFile (Velmora::Platform::resolveStoredPath (path)))
            continue;

        const auto line = "The font \"" + name + "\" could not be read from: " + (path.isNotEmpty() ? path : juce::String ("(no file)"));
        juce::Logger::writeToLog ("MainComponent: " + line);
        // Two imports with the same name and path give one returned line, though each is logged.
        unreadable.addIfNotAlreadyThere (line);
    }

    return unreadable;
}
}
