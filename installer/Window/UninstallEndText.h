// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::Installer
{
    /** What the status line says at the end of an uninstall: that it completed, what it left in
        place (an installation without a whole list keeps what may be the user's), and where an
        earlier installation may remain that records the installer did not trust named, with
        nothing there touched; then the list was not whole, and the first line says so. A long
        list of places names the first few and counts the rest. */
    juce::String uninstallEndText (const juce::Array<juce::File>& leftInPlace, const juce::Array<juce::File>& untrustedPlaces);
}
