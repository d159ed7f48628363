// SPDX-License-Identifier: GPL-3.0-or-later
#include "Window/UninstallEndText.h"

namespace Velmora::Installer
{
namespace
{
    juce::String placesNamed (const juce::Array<juce::File>& places)
    {
        constexpr int named = 5;
        juce::StringArray names;

        for (int i = 0; i < juce::jmin (named, places.size()); ++i)
            names.add (places.getReference (i).getFullPathName());

        return names.joinIntoString (", ")
             + (places.size() > named ? " and " + juce::String (places.size() - named) + " more" : juce::String());
    }
}

juce::String uninstallEndText (const juce::Array<juce::File>& leftInPlace, const juce::Array<juce::File>& untrustedPlaces)
{
    auto text = juce::String (untrustedPlaces.isEmpty() ? "Uninstall completed successfully."
                                                        : "Uninstall completed, but its list of installed files was not whole.");

    if (! leftInPlace.isEmpty())
        text << "\nLeft in place (they may hold files of your own): " << placesNamed (leftInPlace);

    if (! untrustedPlaces.isEmpty())
        text << "\nAn earlier installation may remain in (its records could not be trusted, so nothing there was touched): "
             << placesNamed (untrustedPlaces);

    return text;
}
}
