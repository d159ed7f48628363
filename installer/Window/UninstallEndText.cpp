// SPDX-License-Identifier: GPL-3.0-or-later
#include "Window/UninstallEndText.h"

#include "Utils/ShortList.h"

namespace Velmora::Installer
{
namespace
{
    // Builds the closing message of an uninstall from two independent lists of places, each adding
    // one line when it is not empty. Paths are joined by a helper that keeps long lists short.
    juce::String placesNamed (const juce::Array<juce::File>& places)
    {
        juce::StringArray names;

        for (const auto& place : places)
            names.add (place.getFullPathName());

        return ShortList::of (names, ", ");
    }
}

juce::String uninstallEndText (const juce::Array<juce::File>& leftInPlace, const juce::Array<juce::File>& untrustedPlaces)
{
    // Only untrusted places change this first line; folders left in place still count as success.
    auto text = juce::String (untrustedPlaces.isEmpty() ? "Uninstall completed successfully."
                                                        : "Uninstall completed, but its list of installed files was not whole.");

    // Each extra line brings its own leading break, so the text never ends in one.
    if (! leftInPlace.isEmpty())
        text << "\nLeft in place (they may hold files of your own): " << placesNamed (leftInPlace);

    if (! untrustedPlaces.isEmpty())
        text << "\nAn earlier installation may remain in (its records could not be trusted, so nothing there was touched): "
             << placesNamed (untrustedPlaces);

    return text;
}
}
