// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/DialogStyleConfig.h"

#include "Parameters/TreeValues.h"

#include <cmath>
#include <limits>

// Fills a dialog style from the properties of a tree node and brings its numbers into range before
// a layout reads them. loadFromState passes each field's current value as the fallback to the
// typed readers, writes the result back, and ends with limitToSaneRanges. The order matters:
// getFloatFromState may return a NaN, which only that last step turns into the field's default.
// Colours and switches have no range and stay as read. The shared record is a function-local
// static, built by the first caller and const from then on.
const DialogStyleConfig& DialogStyleConfig::getShared()
{
    static const DialogStyleConfig shared;
    return shared;
}

// The comparison is false for a NaN, so that gives the fallback too. The fallback is returned as
// it stands, even when negative; infinity passes through as a value above 0.
float DialogStyleConfig::metric (float value, float fallback) noexcept
{
    return value > 0.0f ? value : fallback;
}

// The outer jmax matters only for a negative fallback: pixels (0, -5) gives 0, where metric would
// hand back -5.
int DialogStyleConfig::pixels (int value, int fallback) noexcept
{
    return juce::jmax (0, value > 0 ? value : fallback);
}

void DialogStyleConfig::loadFromState (const juce::ValueTree& state, const juce::String& prefix)
{
    // This return also skips the limiting at the end, so the record stays exactly as it was.
    if (! state.isValid())
        return;

    // The helpers below work on references to the fields, so a second load lays its keys over what
    // the first one set instead of starting from the defaults.
    const auto name = [&prefix] (const char* key) { return juce::Identifier (prefix + key); };
    const auto colour = [&] (const char* key, juce::Colour& field) { field = getColorFromState (state, name (key), field); };
    const auto real = [&] (const char* key, float& field) { field = getFloatFromState (state, name (key), field); };
    const auto whole = [&] (const char* key, int& field) { field = getIntFromState (state, name (key), field); };
    const auto flag = [&] (const char* key, bool& field) { field = getBoolFromState (state, name (key), field); };

    colour ("BackgroundColorStart", backgroundColorStart);
    colour ("BackgroundColorEnd", backgroundColorEnd);
    colour ("HeaderColorStart", headerColorStart);
    colour ("HeaderColorEnd", headerColorEnd);
    colour ("BorderColor", borderColor);
    colour ("TitleTextColor", titleTextColor);
    colour ("TextColor", textColor);
    colour ("ButtonColorNormal", buttonColorNormal);
    colour ("ButtonTextColor", buttonTextColor);
    colour ("InputBackgroundColor", inputBackgroundColor);
    colour ("InputBorderColor", inputBorderColor);
    colour ("SelectedItemColor", selectedItemColor);
    colour ("SelectedItemTextColor", selectedItemTextColor);
    colour ("OverlayColor", overlayColor);
    colour ("ShadowColor", shadowColor);

    real ("BorderThickness", borderThickness);
    real ("CornerRadius", cornerRadius);
    real ("ShadowRadius", shadowRadius);
    real ("OverlayOpacity", overlayOpacity);
    real ("ShadowOpacity", shadowOpacity);
    real ("TitleFontSize", titleFontSize);
    real ("SectionLabelFontSize", sectionLabelFontSize);
    real ("ListFontSize", listFontSize);
    real ("MetadataFontSize", metadataFontSize);
    real ("ButtonFontSize", buttonFontSize);

    whole ("DialogWidthPadding", dialogWidthPadding);
    whole ("DialogHeightPadding", dialogHeightPadding);
    whole ("OuterMargin", outerMargin);
    whole ("ContentPadding", contentPadding);
    whole ("SectionGap", sectionGap);
    whole ("ColumnGap", columnGap);
    whole ("HeaderHeight", headerHeight);
    whole ("SearchHeight", searchHeight);
    whole ("ButtonHeight", buttonHeight);
    whole ("MetadataEditorHeight", metadataEditorHeight);
    whole ("MetadataLabelHeight", metadataLabelHeight);
    whole ("CategoryRowHeight", categoryRowHeight);
    whole ("FolderRowHeight", folderRowHeight);
    whole ("TagRowHeight", tagRowHeight);
    whole ("PresetRowHeight", presetRowHeight);

    real ("CategoryColumnFlex", categoryColumnFlex);
    real ("FolderColumnFlex", folderColumnFlex);
    real ("TagColumnFlex", tagColumnFlex);
    real ("PresetColumnFlex", presetColumnFlex);

    flag ("ShowCloseButton", showCloseButton);
    flag ("ShowSearchBox", showSearchBox);
    flag ("ShowCategoryColumn", showCategoryColumn);
    flag ("ShowFolderColumn", showFolderColumn);
    flag ("ShowTagColumn", showTagColumn);
    flag ("ShowMetadataEditor", showMetadataEditor);
    flag ("ShowNewPresetButton", showNewPresetButton);
    flag ("ShowNewCategoryButton", showNewCategoryButton);
    flag ("ShowNewFolderButton", showNewFolderButton);
    flag ("ShowClearTagButton", showClearTagButton);
    flag ("ShowSaveMetadataButton", showSaveMetadataButton);

    // Goes over every number in the record, including those this node had no key for.
    limitToSaneRanges();
}

void DialogStyleConfig::limitToSaneRanges() noexcept
{
    // A fresh record, so that a field holding a NaN has its initial value to go back to.
    const DialogStyleConfig defaults;

    const auto real = [] (float& field, float fallback, float lowest, float highest)
    {
        // The finite test has to come first, because a NaN fails both comparisons in jlimit and
        // would pass through unchanged. Infinity takes the default as well, not the highest value:
        // a cornerRadius of infinity becomes 10, while 5000 becomes 4096.
        field = std::isfinite (field) ? juce::jlimit (lowest, highest, field) : fallback;
    };

    const auto whole = [] (int& field, int lowest)
    {
        // An int is always finite, so no default is needed: -5 becomes the lowest value and 9000
        // becomes 4096.
        field = juce::jlimit (lowest, maxPixels, field);
    };

    const auto pixels = (float) maxPixels;
    real (borderThickness, defaults.borderThickness, 0.0f, pixels);
    real (cornerRadius, defaults.cornerRadius, 0.0f, pixels);
    real (shadowRadius, defaults.shadowRadius, 0.0f, pixels);
    real (overlayOpacity, defaults.overlayOpacity, 0.0f, 1.0f);
    real (shadowOpacity, defaults.shadowOpacity, 0.0f, 1.0f);

    real (titleFontSize, defaults.titleFontSize, 0.0f, maxFontSize);
    real (sectionLabelFontSize, defaults.sectionLabelFontSize, 0.0f, maxFontSize);
    real (listFontSize, defaults.listFontSize, 0.0f, maxFontSize);
    real (metadataFontSize, defaults.metadataFontSize, 0.0f, maxFontSize);
    real (buttonFontSize, defaults.buttonFontSize, 0.0f, maxFontSize);

    // A length of 0 is kept here; it is pixels() that swaps it for a fallback when the metric is
    // read through it.
    for (auto* length : { &dialogWidthPadding, &dialogHeightPadding, &outerMargin, &contentPadding, &sectionGap, &columnGap,
                          &headerHeight, &searchHeight, &buttonHeight, &metadataEditorHeight, &metadataLabelHeight })
        whole (*length, 0);

    // Rows start at 1, so a stored 0 or -30 still leaves a row with some height.
    for (auto* rowHeight : { &categoryRowHeight, &folderRowHeight, &tagRowHeight, &presetRowHeight })
        whole (*rowHeight, 1);

    real (categoryColumnFlex, defaults.categoryColumnFlex, 0.0f, maxColumnFlex);
    real (folderColumnFlex, defaults.folderColumnFlex, 0.0f, maxColumnFlex);
    real (tagColumnFlex, defaults.tagColumnFlex, 0.0f, maxColumnFlex);
    real (presetColumnFlex, defaults.presetColumnFlex, 0.0f, maxColumnFlex);
}

juce::Colour DialogStyleConfig::getColorFromState (const juce::ValueTree& state, const juce::Identifier& name, juce::Colour fallback)
{
    if (! state.hasProperty (name))
        return fallback;

    // A property that is present never gives the fallback, whatever its text. Alpha comes from the
    // top two of eight digits, so the six-digit "ff0000" reads as 00ff0000, a fully transparent
    // red.
    return juce::Colour::fromString (state.getProperty (name).toString());
}

// Through the tree's checked conversions: a stored 1e300 or a run of digits too long for an int
// gives no undefined conversion. What is out of range here is limited afterwards.
float DialogStyleConfig::getFloatFromState (const juce::ValueTree& state, const juce::Identifier& name, float fallback)
{
    if (! state.hasProperty (name))
        return fallback;

    // NaN marks a value that can't be used. Passing it instead of the fallback makes such a
    // property end as the field's default, whereas a missing one keeps the current value.
    const auto value = TreeValues::toDouble (state.getProperty (name), std::numeric_limits<double>::quiet_NaN());
    // Limiting while still a double keeps the cast within a float's range: 1e300 becomes 1e9 here,
    // and limitToSaneRanges then brings a length down to 4096.
    return std::isfinite (value) ? (float) juce::jlimit (-1.0e9, 1.0e9, value) : std::numeric_limits<float>::quiet_NaN();
}

int DialogStyleConfig::getIntFromState (const juce::ValueTree& state, const juce::Identifier& name, int fallback)
{
    return state.hasProperty (name) ? TreeValues::toInt (state.getProperty (name), fallback) : fallback;
}

bool DialogStyleConfig::getBoolFromState (const juce::ValueTree& state, const juce::Identifier& name, bool fallback)
{
    // Text counts as true when it is "true", "yes" or starts with a non-zero whole number; other
    // text gives false, not the fallback.
    return state.hasProperty (name) ? (bool) state.getProperty (name) : fallback;
}
