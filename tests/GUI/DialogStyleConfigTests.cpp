// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/DialogStyleConfig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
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
    EXPECT_TRUE (sameSwitches (s, { true, true, true, true, true, false, true, true, true, true, true }));
}

TEST (DialogStyleConfig, ReadsPrefixedPropertiesAsTheFrameworkConvertsThem)
{
    juce::ValueTree tree ("DIALOGSTYLES");
    tree.setProperty ("presetBrowserBackgroundColorStart", "ff2a5580", nullptr);
    tree.setProperty ("presetBrowserHeaderColorStart", "ghost", nullptr);
    tree.setProperty ("presetBrowserBorderColor", "#80-11-22-33", nullptr);
    tree.setProperty ("presetBrowserCornerRadius", "2.5", nullptr);
    tree.setProperty ("presetBrowserOuterMargin", 12.7, nullptr);
    tree.setProperty ("presetBrowserHeaderHeight", "40", nullptr);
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
    EXPECT_EQ (s.columnGap, 10);
    EXPECT_TRUE (sameSwitches (s, { true, false, true, true, true, true, true, true, true, true, true }));
}

TEST (DialogStyleConfig, AnInvalidTreeChangesNothing)
{
    DialogStyleConfig s;
    s.cornerRadius = 3.0f;
    s.showCloseButton = false;
    s.loadFromState ({}, "presetBrowser");

    EXPECT_FLOAT_EQ (s.cornerRadius, 3.0f);
    EXPECT_FALSE (s.showCloseButton);
}
