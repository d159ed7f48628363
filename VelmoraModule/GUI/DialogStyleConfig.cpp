// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/DialogStyleConfig.h"

const DialogStyleConfig& DialogStyleConfig::getShared()
{
    static const DialogStyleConfig shared;
    return shared;
}

float DialogStyleConfig::metric (float value, float fallback) noexcept
{
    return value > 0.0f ? value : fallback;
}

int DialogStyleConfig::pixels (int value, int fallback) noexcept
{
    return juce::jmax (0, value > 0 ? value : fallback);
}

void DialogStyleConfig::loadFromState (const juce::ValueTree& state, const juce::String& prefix)
{
    if (! state.isValid())
        return;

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
}

juce::Colour DialogStyleConfig::getColorFromState (const juce::ValueTree& state, const juce::Identifier& name, juce::Colour fallback)
{
    if (! state.hasProperty (name))
        return fallback;

    return juce::Colour::fromString (state.getProperty (name).toString());
}

float DialogStyleConfig::getFloatFromState (const juce::ValueTree& state, const juce::Identifier& name, float fallback)
{
    return state.hasProperty (name) ? (float) state.getProperty (name) : fallback;
}

int DialogStyleConfig::getIntFromState (const juce::ValueTree& state, const juce::Identifier& name, int fallback)
{
    return state.hasProperty (name) ? (int) state.getProperty (name) : fallback;
}

bool DialogStyleConfig::getBoolFromState (const juce::ValueTree& state, const juce::Identifier& name, bool fallback)
{
    return state.hasProperty (name) ? (bool) state.getProperty (name) : fallback;
}
