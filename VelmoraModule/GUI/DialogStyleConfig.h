// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Colours and metrics of the face's dialogs (the preset browser).

    Every browser takes a copy of the one process-wide instance (getShared), which keeps the
    default values below; nothing changes it. Metrics are read through the helpers at the end,
    which replace a metric that is not above 0 by its default, so a damaged or zeroed style
    still lays out a usable dialog.

    Plain data; the shared instance is built on first use (thread-safe) and never changed.
*/
struct DialogStyleConfig
{
    // Colours (ARGB).
    juce::Colour backgroundColorStart { 0xff202020 };
    juce::Colour backgroundColorEnd { 0xff101010 };
    juce::Colour headerColorStart { 0xff3d7cb9 };
    juce::Colour headerColorEnd { 0xff2a5580 };
    juce::Colour borderColor { 0xff3d7cb9 };
    juce::Colour titleTextColor { 0xffffffff };
    juce::Colour textColor { 0xffd3d3d3 };
    juce::Colour buttonColorNormal { 0xff3d7cb9 };
    juce::Colour buttonTextColor { 0xffffffff };
    juce::Colour inputBackgroundColor { 0xff202020 };
    juce::Colour inputBorderColor { 0xff444444 };
    juce::Colour selectedItemColor { 0xff3d7cb9 };
    juce::Colour selectedItemTextColor { 0xffffffff };
    juce::Colour overlayColor { 0xff000000 };
    juce::Colour shadowColor { 0xff000000 };

    // Drawing sizes and opacities.
    float borderThickness = 1.5f;
    float cornerRadius = 10.0f;
    float shadowRadius = 5.0f;
    float overlayOpacity = 0.7f;
    float shadowOpacity = 0.7f;
    float titleFontSize = 18.0f;
    float sectionLabelFontSize = 12.0f;
    float listFontSize = 14.0f;
    float metadataFontSize = 14.0f;
    float buttonFontSize = 14.0f;

    // Pixel metrics.
    int dialogWidthPadding = 100;
    int dialogHeightPadding = 100;
    int outerMargin = 15;
    int contentPadding = 10;
    int sectionGap = 8;
    int columnGap = 10;
    int headerHeight = 50;
    int searchHeight = 28;
    int buttonHeight = 28;
    int metadataEditorHeight = 28;
    int metadataLabelHeight = 24;
    int categoryRowHeight = 30;
    int folderRowHeight = 30;
    int tagRowHeight = 28;
    int presetRowHeight = 30;

    // Column weights.
    float categoryColumnFlex = 1.0f;
    float folderColumnFlex = 1.0f;
    float tagColumnFlex = 1.0f;
    float presetColumnFlex = 1.6f;

    // Parts shown.
    bool showCloseButton = true;
    bool showSearchBox = true;
    bool showCategoryColumn = true;
    bool showFolderColumn = true;
    bool showTagColumn = true;
    bool showMetadataEditor = false;
    bool showNewPresetButton = true;
    bool showNewCategoryButton = true;
    bool showNewFolderButton = true;
    bool showClearTagButton = true;
    bool showSaveMetadataButton = true;

    /** The process-wide style, with the default values. */
    static const DialogStyleConfig& getShared();

    /** A metric as used: `value` when above 0, else `fallback`. */
    static float metric (float value, float fallback) noexcept;

    /** A pixel metric as used: `value` when above 0, else `fallback`; never below 0. */
    static int pixels (int value, int fallback) noexcept;
};
