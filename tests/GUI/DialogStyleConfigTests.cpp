// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/DialogStyleConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace DialogStyleConfigTests
{
namespace
{
    // The expected values must follow the order of the array below, as a mismatch is reported
    // without naming the switch. The lengths are compared too, so a list that doesn't have exactly
    // 11 values gives false.
    bool sameSwitches (const DialogStyleConfig& s, std::initializer_list<bool> expected)
    {
        const bool actual[] = { s.showCloseButton, s.showSearchBox, s.showCategoryColumn, s.showFolderColumn,
                                s.showTagColumn, s.showMetadataEditor, s.showNewPresetButton, s.showNewCategoryButton,
                                s.showNewFolderButton, s.showClearTagButton, s.showSaveMetadataButton };
        return std::equal (std::begin (actual), std::end (actual), expected.begin(), expected.end());
    }
}

TEST (DialogStyleConfig, DefaultsAreThoseOfTheStyleTable)
{
    const DialogStyleConfig s;

    EXPECT_EQ (s.backgroundColorStart.getARGB(), 0xff202020u);
    EXPECT_EQ (s.headerColorEnd.getARGB(), 0xff2a5580u);
    EXPECT_EQ (s.textColor.getARGB(), 0xffd3d3d3u);
    EXPECT_EQ (s.inputBorderColor.getARGB(), 0xff444444u);
    EXPECT_EQ (s.shadowColor.getARGB(), 0xff000000u);
    EXPECT_FLOAT_EQ (s.borderThickness, 1.5f);
    EXPECT_FLOAT_EQ (s.overlayOpacity, 0.7f);
    EXPECT_FLOAT_EQ (s.sectionLabelFontSize, 12.0f);
    EXPECT_EQ (s.dialogWidthPadding, 100);
    EXPECT_EQ (s.sectionGap, 8);
    EXPECT_EQ (s.metadataLabelHeight, 24);
    EXPECT_EQ (s.tagRowHeight, 28);
    EXPECT_FLOAT_EQ (s.presetColumnFlex, 1.6f);
    // The sixth switch, showMetadataEditor, is the one that is off by default.
    EXPECT_TRUE (sameSwitches (s, { true, true, true, true, true, false, true, true, true, true, true }));
}

// Stores values of several types, as text, numbers and booleans, and checks what each becomes in
// its field. Keys are made of the prefix and the field's name with a capital first letter, and
// must match exactly.
TEST (DialogStyleConfig, ReadsPrefixedPropertiesAsTheFrameworkConvertsThem)
{
    juce::ValueTree tree ("DIALOGSTYLES");
    // Colours are stored as hexadecimal text with alpha first, so ff is the opacity and 2a5580 the
    // red, green and blue.
    tree.setProperty ("presetBrowserBackgroundColorStart", "ff2a5580", nullptr);
    tree.setProperty ("presetBrowserHeaderColorStart", "ghost", nullptr);
    tree.setProperty ("presetBrowserBorderColor", "#80-11-22-33", nullptr);
    tree.setProperty ("presetBrowserCornerRadius", "2.5", nullptr);
    // A fraction stored for a whole-number field is cut off, not rounded: 12.7 becomes 12.
    tree.setProperty ("presetBrowserOuterMargin", 12.7, nullptr);
    tree.setProperty ("presetBrowserHeaderHeight", "40", nullptr);
    // Text that holds no number counts as 0 here and doesn't bring back the default. The text
    // "nan" in the test of hostile values is treated differently.
    tree.setProperty ("presetBrowserListFontSize", "big", nullptr);
    tree.setProperty ("presetBrowserShowMetadataEditor", true, nullptr);
    tree.setProperty ("presetBrowserShowSearchBox", 0, nullptr);
    tree.setProperty ("presetBrowserTagColumnFlex", 3, nullptr);
    // Ignored: no prefix, and a name that differs only in letter case.
    tree.setProperty ("SectionGap", 99, nullptr);
    tree.setProperty ("presetbrowserColumnGap", 99, nullptr);
    tree.setProperty ("presetBrowsercolumnGap", 99, nullptr);

    DialogStyleConfig s;
    s.textColor = juce::Colour (0xff123456); // absent keys keep what the record held
    s.loadFromState (tree, "presetBrowser");

    EXPECT_EQ (s.backgroundColorStart.getARGB(), 0xff2a5580u);
    EXPECT_EQ (s.headerColorStart.getARGB(), 0x00000000u) << "no hexadecimal digit: transparent black";
    EXPECT_EQ (s.borderColor.getARGB(), 0x80112233u) << "other characters are skipped";
    EXPECT_EQ (s.textColor.getARGB(), 0xff123456u);
    EXPECT_FLOAT_EQ (s.cornerRadius, 2.5f);
    EXPECT_EQ (s.outerMargin, 12);
    EXPECT_EQ (s.headerHeight, 40);
    EXPECT_FLOAT_EQ (s.listFontSize, 0.0f);
    EXPECT_FLOAT_EQ (s.tagColumnFlex, 3.0f);
    EXPECT_EQ (s.sectionGap, 8);
    // 10 is the default, so neither of the two misspelt keys, each storing 99, reached the field.
    EXPECT_EQ (s.columnGap, 10);
    // Two switches differ from the defaults: the search box, turned off by the integer 0, and the
    // metadata editor, turned on by true.
    EXPECT_TRUE (sameSwitches (s, { true, false, true, true, true, true, true, true, true, true, true }));
}

TEST (DialogStyleConfig, AnInvalidTreeChangesNothing)
{
    DialogStyleConfig s;
    // Both values are set away from their defaults of 10 and true, so a load that reset the record
    // would be noticed as well as one that read something.
    s.cornerRadius = 3.0f;
    s.showCloseButton = false;
    s.loadFromState ({}, "presetBrowser");

    EXPECT_FLOAT_EQ (s.cornerRadius, 3.0f);
    EXPECT_FALSE (s.showCloseButton);
}

TEST (DialogStyleConfig, AHostileStyleIsBroughtIntoSaneRanges)
{
    // What a damaged or hostile project may hold; every field must come out finite and sane.
    struct Case { const char* key; juce::var stored; };
    // The keys stand without their prefix, which the loop below adds: "CornerRadius" is stored as
    // "presetBrowserCornerRadius".
    const Case cases[] = {
        { "CornerRadius", "nan" },           { "BorderThickness", 1.0e30 },      { "ShadowRadius", "inf" },
        { "OverlayOpacity", -7 },            { "ShadowOpacity", 42.0 },         { "TitleFontSize", "1e300" },
        { "ListFontSize", -3 },              { "PresetRowHeight", 2147483647 }, { "CategoryRowHeight", -5 },
        { "DialogWidthPadding", "-2147483648" }, { "HeaderHeight", "99999999999999999999" },
        { "SectionGap", 2147483647 },        { "PresetColumnFlex", 1.0e38 },    { "TagColumnFlex", -1.0e38 },
    };

    juce::ValueTree tree ("DIALOGSTYLES");

    for (const auto& c : cases)
        tree.setProperty (juce::Identifier (juce::String ("presetBrowser") + c.key), c.stored, nullptr);

    DialogStyleConfig s;
    s.loadFromState (tree, "presetBrowser");

    // Lists fields that no case touches too, so a default outside the limits fails as well. A new
    // field has to be added here by hand to be covered. The common upper bound is coarse; the
    // tighter limits for fonts, opacities and flex values are checked one by one further down.
    const float reals[] = { s.borderThickness, s.cornerRadius, s.shadowRadius, s.overlayOpacity, s.shadowOpacity,
                            s.titleFontSize, s.sectionLabelFontSize, s.listFontSize, s.metadataFontSize, s.buttonFontSize,
                            s.categoryColumnFlex, s.folderColumnFlex, s.tagColumnFlex, s.presetColumnFlex };

    for (const auto value : reals)
    {
        EXPECT_TRUE (std::isfinite (value));
        EXPECT_GE (value, 0.0f);
        EXPECT_LE (value, (float) DialogStyleConfig::maxPixels);
    }

    const int lengths[] = { s.dialogWidthPadding, s.dialogHeightPadding, s.outerMargin, s.contentPadding, s.sectionGap,
                            s.columnGap, s.headerHeight, s.searchHeight, s.buttonHeight, s.metadataEditorHeight,
                            s.metadataLabelHeight, s.categoryRowHeight, s.folderRowHeight, s.tagRowHeight, s.presetRowHeight };

    for (const auto value : lengths)
    {
        EXPECT_GE (value, 0);
        EXPECT_LE (value, DialogStyleConfig::maxPixels);
    }

    // What is not a number takes the default; what is too large or small its limit.
    EXPECT_FLOAT_EQ (s.cornerRadius, 10.0f);
    // The text "inf" falls back to the default of 5, while a huge finite number such as 1.0e30 for
    // the border goes to the limit.
    EXPECT_FLOAT_EQ (s.shadowRadius, 5.0f);
    EXPECT_FLOAT_EQ (s.borderThickness, (float) DialogStyleConfig::maxPixels);
    EXPECT_FLOAT_EQ (s.overlayOpacity, 0.0f);
    // Opacities are held to 0 to 1, so 42 becomes 1 and the -7 above becomes 0.
    EXPECT_FLOAT_EQ (s.shadowOpacity, 1.0f);
    // "1e300" is finite as a double but too large for a float. It still ends at the limit, so the
    // range has to be applied before the value is narrowed.
    EXPECT_FLOAT_EQ (s.titleFontSize, DialogStyleConfig::maxFontSize);
    EXPECT_FLOAT_EQ (s.presetColumnFlex, DialogStyleConfig::maxColumnFlex);
    EXPECT_FLOAT_EQ (s.tagColumnFlex, 0.0f);
    EXPECT_EQ (s.presetRowHeight, DialogStyleConfig::maxPixels);
    // Row heights have a lower limit of 1 where other lengths have 0: -5 becomes 1 here, while the
    // negative padding below becomes 0.
    EXPECT_EQ (s.categoryRowHeight, 1) << "a row is at least one pixel high";
    EXPECT_EQ (s.dialogWidthPadding, 0);
    EXPECT_EQ (s.headerHeight, DialogStyleConfig::maxPixels);

    // Values within reach of the inspector, and beyond its sliders, stay as stored.
    juce::ValueTree moderate ("DIALOGSTYLES");
    // Guards against limits drawn too tight: 500 and 45.5 must come through unchanged, the
    // fraction included.
    moderate.setProperty ("presetBrowserDialogWidthPadding", 500, nullptr);
    moderate.setProperty ("presetBrowserCornerRadius", 45.5, nullptr);
    DialogStyleConfig m;
    m.loadFromState (moderate, "presetBrowser");
    EXPECT_EQ (m.dialogWidthPadding, 500);
    EXPECT_FLOAT_EQ (m.cornerRadius, 45.5f);
}
}
