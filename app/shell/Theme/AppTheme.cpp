// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Theme/AppTheme.h"

namespace
{
    // Builds a palette from 0xAARRGGBB values listed in ThemeColour order: a value's place in the
    // list is its role.
    ThemePalette makePalette (std::initializer_list<juce::uint32> argb)
    {
        // The loop below writes one slot per value with no bounds check, so the list must hold
        // exactly numColours values; this check runs in debug builds only.
        jassert (argb.size() == (size_t) ThemePalette::numColours);

        ThemePalette palette;
        size_t index = 0;

        for (auto value : argb)
            palette.colours[index++] = juce::Colour (value);

        return palette;
    }
}

ThemePalette ThemePalette::light()
{
    // For example, the sixth value, 0xff0000ff, lands at index 5 and so is the accent, an opaque
    // blue.
    return makePalette ({ 0xffffffff, 0xff625c8b, 0xff000000, 0xffffffff, 0xffe6e6e6, 0xff0000ff, 0xffadd8e6,
                          0xffb4dbe8, 0xff90ee90, 0xffe6e6e6, 0xfff5f5f5, 0xffb0b0b0, 0xffe6e6e6 });
}

ThemePalette ThemePalette::dark()
{
    return makePalette ({ 0xff1d1d1f, 0xff1d1d1f, 0xffffffff, 0xffffffff, 0xff222222, 0xffff9500, 0xff2a2a2a,
                          0xff3a3a3a, 0xff00ff00, 0xff222222, 0xff000000, 0xff696969, 0xff3d2a1a });
}

//==============================================================================
AppTheme::AppTheme()
    : lightPalette (ThemePalette::light()),
      darkPalette (ThemePalette::dark()),
      current (darkPalette)
{
}

AppTheme& AppTheme::get()
{
    static AppTheme theme;
    return theme;
}

void AppTheme::addListener (ThemeChangeListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void AppTheme::removeListener (ThemeChangeListener* listener)
{
    // The list holds plain pointers it does not own, so a listener must be removed before it is
    // deleted.
    listeners.removeFirstMatchingValue (listener);
}

void AppTheme::setDark (bool shouldBeDark)
{
    if (shouldBeDark == dark)
        return;

    // Flag and palette both change before anyone is told, so a listener that reads the theme
    // inside themeChanged gets the new colours.
    dark = shouldBeDark;
    current = dark ? darkPalette : lightPalette;
    // Registration order. The framework's listener list calls the newest first, so walk a
    // copy instead, skipping anyone removed by an earlier listener during this round.
    const auto toTell = listeners;

    for (auto* listener : toTell)
        if (listeners.contains (listener))
            listener->themeChanged();
}
