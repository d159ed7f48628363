// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Theme/AppTheme.h"

/** The background of the editor pages and the layer browser: the theme's navigation colour
    darkened by 0.2 (red, green and blue divided by 1.2, alpha kept). */
inline juce::Colour getEditorPageBackground()
{
    const auto colour = AppTheme::get().getColour (ThemeColour::navigationBackground);
    const auto scale = 1.0f / 1.2f;
    return juce::Colour::fromFloatRGBA (colour.getFloatRed() * scale, colour.getFloatGreen() * scale,
                                        colour.getFloatBlue() * scale, colour.getFloatAlpha());
}

/** The fixed background of the effect and synth settings panels. */
inline const juce::Colour editorPanelBackground { 0xff1a1a1a };
