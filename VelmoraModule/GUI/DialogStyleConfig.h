// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** Colours and metrics of the preset browser dialogs, copied by value.

    A default-built record holds the defaults below. `loadFromState` reads the style a user
    gave the browser from the properties of a DIALOGSTYLES node, each named prefix + key
    (for example "presetBrowserCornerRadius" for `cornerRadius`); a key the node does not
    hold keeps the value the record had.

    The plug-in's browser takes a copy of the process-wide instance (getShared), which keeps
    the defaults; nothing changes it. Metrics can be read through `metric` and `pixels`, which
    replace a metric that is not above 0 by its default, so a damaged or zeroed style still
    lays out a usable dialog.

    A style comes from a project file, which may hold anything: what `loadFromState` reads is
    kept within sane ranges (`limitToSaneRanges`) before any layout uses it, so no value is
    infinite or not a number, no length exceeds `maxPixels` and sums of a few of them never
    overflow.

    Message thread only, except the shared instance, which is built on first use
    (thread-safe) and never changed.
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

    /** Reads every key from the properties of `state` named `prefix` + key (for example
        prefix "presetBrowser" and key "BackgroundColorStart"; names are case-sensitive).
        An invalid tree changes nothing; a key without a property keeps its value. Colours
        are read as AARRGGBB text (characters other than hexadecimal digits are skipped, so a
        text without any gives transparent black), numbers and switches as the framework's
        variant converts them (an int stored as 12.7 reads 12). */
    void loadFromState (const juce::ValueTree& state, const juce::String& prefix);

    /** The largest length (pixels, radii, thicknesses, row heights) and font height a style
        may give: no dialog is larger than a screen. */
    static constexpr int maxPixels = 4096;
    static constexpr float maxFontSize = 256.0f;
    static constexpr float maxColumnFlex = 100.0f;

    /** Brings every number into its range: lengths to 0 .. maxPixels (row heights from 1),
        font sizes to 0 .. maxFontSize, opacities to 0 .. 1, column weights to 0 ..
        maxColumnFlex; a value that is not a finite number takes the field's default.
        `loadFromState` ends with it. */
    void limitToSaneRanges() noexcept;

    /** The process-wide style, with the default values. */
    static const DialogStyleConfig& getShared();

    /** A metric as used: `value` when above 0, else `fallback`. */
    static float metric (float value, float fallback) noexcept;

    /** A pixel metric as used: `value` when above 0, else `fallback`; never below 0. */
    static int pixels (int value, int fallback) noexcept;

private:
    // Each returns the property `name` of `state` converted to its type, or `fallback` when
    // the tree holds no property of that name.
    static juce::Colour getColorFromState (const juce::ValueTree& state, const juce::Identifier& name, juce::Colour fallback);
    static float getFloatFromState (const juce::ValueTree& state, const juce::Identifier& name, float fallback);
    static int getIntFromState (const juce::ValueTree& state, const juce::Identifier& name, int fallback);
    static bool getBoolFromState (const juce::ValueTree& state, const juce::Identifier& name, bool fallback);
};
