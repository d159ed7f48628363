// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Told after every switch between the light and the dark palette. Most implementations
    simply repaint. */
class ThemeChangeListener
{
public:
    virtual ~ThemeChangeListener() = default;
    virtual void themeChanged() = 0;
};

/** The roles of the 13 palette colours. The numbers are the colours' positions in a palette. */
enum class ThemeColour
{
    background           = 0,   // page background
    navigationBackground = 1,
    text                 = 2,   // main text; secondary text uses it at 0.72 alpha
    navigationIcon       = 3,
    surface              = 4,
    accent               = 5,   // e.g. the product title on the home page
    buttonBackground     = 6,
    buttonHighlight      = 7,   // buttonBackground made 10 % brighter in the light palette
    success              = 8,
    cardBackground       = 9,   // panels and cards
    inputBackground      = 10,
    border               = 11,
    selection            = 12
};

/** One of the theme's two fixed colour sets. */
struct ThemePalette
{
    static constexpr int numColours = 13;

    std::array<juce::Colour, numColours> colours;
    float fontSize = 14.0f;

    juce::Colour operator[] (ThemeColour role) const noexcept { return colours[(size_t) role]; }

    static ThemePalette light();
    static ThemePalette dark();
};

/** The desktop program's light and dark colour theme: one process-wide object holding both
    fixed palettes, a copy of the one in use, and the components to tell when it changes.

    Components read colours from `getCurrent()` whenever they paint, so a switch shows at their
    next repaint; those that must do more implement ThemeChangeListener. The program starts
    dark. Message thread only, except that the first `get` is safe from any thread.
*/
class AppTheme final
{
public:
    static AppTheme& get();

    /** Registers a listener; a listener already registered (or null) is not added again. */
    void addListener (ThemeChangeListener* listener);
    void removeListener (ThemeChangeListener* listener);

    /** Switches to the dark (true) or light (false) palette. When that palette is already in
        use nothing happens; otherwise every listener is told once, in registration order
        (a listener may remove itself while being told). The hub's theme commands call this. */
    void setDark (bool shouldBeDark);

    bool isDark() const noexcept { return dark; }
    const ThemePalette& getCurrent() const noexcept { return current; }
    juce::Colour getColour (ThemeColour role) const noexcept { return current[role]; }

    const ThemePalette& getLightPalette() const noexcept { return lightPalette; }
    const ThemePalette& getDarkPalette() const noexcept  { return darkPalette; }

private:
    AppTheme();

    const ThemePalette lightPalette;
    const ThemePalette darkPalette;
    ThemePalette current;
    bool dark = true;
    juce::Array<ThemeChangeListener*> listeners;   // in registration order

    JUCE_DECLARE_NON_COPYABLE (AppTheme)
    JUCE_DECLARE_NON_MOVEABLE (AppTheme)
};

/** The colour of `role` in the palette in use, read where a component paints or styles itself. */
inline juce::Colour themeColour (ThemeColour role)
{
    return AppTheme::get().getColour (role);
}
