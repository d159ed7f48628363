// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/ElementProperties.h"

#include "designer/Properties/PropertyRows.h"

namespace
{
    // The preset browser's style keys, in row order. Each is stored as "presetBrowser" + key on
    // the DIALOGSTYLES node, where DialogStyleConfig::loadFromState reads it; a key stays absent
    // (the reader's default) until its row is edited.
    struct ColourRow { const char* label; const char* key; };
    // The limits and step are passed unchanged to the slider row. The table may use whole numbers
    // for these doubles because they are constants that convert exactly.
    struct SliderRow { const char* label; const char* key; double minimum, maximum, step; };
    // Needs no limits, since every toggle row gets the same "Enabled" button text in the loop
    // below.
    struct ToggleRow { const char* label; const char* key; };

    // The label is just what the inspector shows and can be reworded freely. The key is part of
    // the stored property name: changing one leaves values saved under the old name unread by this
    // row.
    constexpr ColourRow colourRows[] = {
        { "PB Background Start", "BackgroundColorStart" },
        { "PB Background End", "BackgroundColorEnd" },
        { "PB Header Start", "HeaderColorStart" },
        { "PB Header End", "HeaderColorEnd" },
        { "PB Border Color", "BorderColor" },
        { "PB Title Color", "TitleTextColor" },
        { "PB Text Color", "TextColor" },
        { "PB Button Color", "ButtonColorNormal" },
        { "PB Button Text", "ButtonTextColor" },
        { "PB Selected Item", "SelectedItemColor" },
        { "PB Selected Text", "SelectedItemTextColor" },
        { "PB Input Background", "InputBackgroundColor" },
        { "PB Input Border", "InputBorderColor" },
        { "PB Overlay Color", "OverlayColor" },
        { "PB Shadow Color", "ShadowColor" },
    };

    // Columns are label, key, minimum, maximum and step. The step sets how fine a row can be: an
    // opacity runs from 0 to 1 in steps of 0.01, which gives 100 steps, while Border Thickness
    // moves by 0.1. The four column width rows start at 0.2, so these sliders cannot bring a width
    // down to zero; the preset column may go up to 6, the other three up to 4.
    constexpr SliderRow sliderRows[] = {
        { "PB Width Padding", "DialogWidthPadding", 0, 300, 1 },
        { "PB Height Padding", "DialogHeightPadding", 0, 300, 1 },
        { "PB Outer Margin", "OuterMargin", 0, 40, 1 },
        { "PB Content Padding", "ContentPadding", 0, 40, 1 },
        { "PB Section Gap", "SectionGap", 0, 30, 1 },
        { "PB Column Gap", "ColumnGap", 0, 30, 1 },
        { "PB Border Thickness", "BorderThickness", 0, 8, 0.1 },
        { "PB Corner Radius", "CornerRadius", 0, 30, 0.5 },
        { "PB Shadow Radius", "ShadowRadius", 0, 20, 0.5 },
        { "PB Overlay Opacity", "OverlayOpacity", 0, 1, 0.01 },
        { "PB Shadow Opacity", "ShadowOpacity", 0, 1, 0.01 },
        { "PB Header Height", "HeaderHeight", 20, 120, 1 },
        { "PB Search Height", "SearchHeight", 20, 60, 1 },
        { "PB Button Height", "ButtonHeight", 20, 60, 1 },
        { "PB Metadata Editor Height", "MetadataEditorHeight", 20, 60, 1 },
        { "PB Metadata Label Height", "MetadataLabelHeight", 16, 40, 1 },
        { "PB Title Font", "TitleFontSize", 10, 36, 1 },
        { "PB Section Label Font", "SectionLabelFontSize", 8, 24, 1 },
        { "PB List Font", "ListFontSize", 8, 24, 1 },
        { "PB Metadata Font", "MetadataFontSize", 8, 24, 1 },
        { "PB Button Font", "ButtonFontSize", 8, 24, 1 },
        { "PB Category Row Height", "CategoryRowHeight", 18, 60, 1 },
        { "PB Folder Row Height", "FolderRowHeight", 18, 60, 1 },
        { "PB Tag Row Height", "TagRowHeight", 18, 60, 1 },
        { "PB Preset Row Height", "PresetRowHeight", 18, 60, 1 },
        { "PB Category Width", "CategoryColumnFlex", 0.2, 4, 0.1 },
        { "PB Folder Width", "FolderColumnFlex", 0.2, 4, 0.1 },
        { "PB Tag Width", "TagColumnFlex", 0.2, 4, 0.1 },
        { "PB Preset Width", "PresetColumnFlex", 0.2, 6, 0.1 },
    };

    // Holds just label and key. The loop takes its length from the table, so a new line here is
    // enough to add a row to the inspector.
    constexpr ToggleRow toggleRows[] = {
        { "PB Show Close Button", "ShowCloseButton" },
        { "PB Show Search", "ShowSearchBox" },
        { "PB Show Categories", "ShowCategoryColumn" },
        { "PB Show Folders", "ShowFolderColumn" },
        { "PB Show Tags", "ShowTagColumn" },
        { "PB Show Metadata Editor", "ShowMetadataEditor" },
        { "PB Show New Preset Button", "ShowNewPresetButton" },
        { "PB Show New Category Button", "ShowNewCategoryButton" },
        { "PB Show New Folder Button", "ShowNewFolderButton" },
        { "PB Show Clear Tag Button", "ShowClearTagButton" },
        { "PB Show Save Metadata Button", "ShowSaveMetadataButton" },
    };

    // Builds the full property name: "TitleFontSize" becomes "presetBrowserTitleFontSize". The key
    // is wrapped in a juce::String because two plain character pointers cannot be joined with a
    // plus sign.
    juce::Identifier styleKey (const char* key)
    {
        return juce::Identifier ("presetBrowser" + juce::String (key));
    }
}

namespace ElementProperties
{
// Walks the three tables in turn and makes one bound row per entry. Rows are appended, so whatever
// the caller put into the set stays in front of them. The rows bind to the styles node, not to the
// element being inspected, so elements that are given the same node edit the same settings.
void addPresetBrowserStyleProperties (ElementPropertySet& set, const juce::ValueTree& styles)
{
    using namespace InspectorRows;

    for (const auto& row : colourRows)
        set.style.add (colour (styles, row.label, styleKey (row.key)));

    // Sliders and toggles share the control section; running this loop first puts the sliders
    // above the toggles.
    for (const auto& row : sliderRows)
        set.control.add (slider (styles, row.label, styleKey (row.key), row.minimum, row.maximum, row.step));

    for (const auto& row : toggleRows)
        set.control.add (toggle (styles, row.label, styleKey (row.key), "Enabled"));
}
}
