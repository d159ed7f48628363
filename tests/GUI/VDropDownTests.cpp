// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VDropDown.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"

#include <gtest/gtest.h>

namespace VDropDownTests
{
namespace
{
    struct SelectionCounter : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox* box) override
        {
            ++calls;
            lastId = box->getSelectedId();
        }

        int calls = 0;
        int lastId = 0;
    };

    /** Records the look-and-feel its parent hands down, as a child of the drop-down. */
    struct LookAndFeelProbe : juce::Component
    {
        void lookAndFeelChanged() override { seen = &getLookAndFeel(); }
        juce::LookAndFeel* seen = nullptr;
    };
}

TEST (VDropDown, SelectionCallsBack)
{
    VDropDown dropDown;
    dropDown.setItemTexts ({ "Init", "Pad", "Lead" });

    SelectionCounter listener;
    dropDown.addListener (&listener);
    int onChangeCalls = 0;
    dropDown.onChange = [&onChangeCalls] { ++onChangeCalls; };

    dropDown.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (listener.lastId, 2);
    EXPECT_EQ (onChangeCalls, 1);
    EXPECT_EQ (dropDown.getText(), "Pad");

    // A choice from the menu arrives asynchronously.
    dropDown.setSelectedId (3);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (listener.calls, 2);
    EXPECT_EQ (listener.lastId, 3);

    dropDown.removeListener (&listener);
}

TEST (VDropDown, KeepsEveryChoiceTextIncludingAnEmptyOne)
{
    VDropDown dropDown;

    // A parameter without choices holds one empty text: one blank item, and no fallback.
    size_t withoutChoices = 0;
    while (lTypes[withoutChoices] == paramChoice)
        ++withoutChoices;

    dropDown.setItemTexts (lChoices[withoutChoices]);
    ASSERT_EQ (lChoices[withoutChoices], juce::StringArray (""));
    EXPECT_EQ (dropDown.getNumItems(), 1);
    EXPECT_EQ (dropDown.getItemText (0), "");
    EXPECT_EQ (dropDown.getItemId (0), 1);
    EXPECT_FALSE (dropDown.addFallbackItemIfEmpty ("Attack"));

    // A choice parameter lists its texts as items 1 to n.
    for (int i = 0; i < lNumParams; ++i)
    {
        if (lTypes[(size_t) i] != paramChoice)
            continue;

        SCOPED_TRACE (linkIDs[(size_t) i]);
        dropDown.setItemTexts (lChoices[(size_t) i]);
        ASSERT_EQ (dropDown.getNumItems(), lChoices[(size_t) i].size());
        EXPECT_EQ (dropDown.getItemText (dropDown.getNumItems() - 1), lChoices[(size_t) i][lChoices[(size_t) i].size() - 1]);
        EXPECT_EQ (dropDown.getSelectedId(), 0);
    }
}

TEST (VDropDown, FallbackShowsTheLinkIdOrSelect)
{
    struct Case
    {
        const char* linkId;
        const char* shown;
    };

    const Case cases[] = { { "Not A Parameter", "Not A Parameter" }, { "", "Select" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        VDropDown dropDown;
        EXPECT_TRUE (dropDown.addFallbackItemIfEmpty (c.linkId));
        EXPECT_EQ (dropDown.getNumItems(), 1);
        EXPECT_EQ (dropDown.getSelectedId(), 1);
        EXPECT_EQ (dropDown.getText(), c.shown);
    }
}

TEST (VDropDown, PresetAndFxPresetLists)
{
    SelectionCounter listener;

    VDropDown presets;
    presets.addListener (&listener);
    presets.showPresets ({ "Init", "Pad" }, 1);
    EXPECT_EQ (presets.getSelectedId(), 2);
    EXPECT_EQ (presets.getText(), "Pad");

    VDropDown fx;
    fx.addListener (&listener);
    fx.showFxPresets ({ "a", "b" });
    EXPECT_EQ (fx.getNumItems(), 2);
    EXPECT_EQ (fx.getSelectedId(), 0);
    EXPECT_EQ (fx.getTextWhenNothingSelected(), "Select FX Preset");

    VDropDown none;
    none.addListener (&listener);
    none.showFxPresets ({});
    EXPECT_EQ (none.getNumItems(), 1);
    EXPECT_EQ (none.getText(), "No FX Presets");

    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (listener.calls, 0);       // filling never notifies
    for (auto* box : { &presets, &fx, &none })
        box->removeListener (&listener);
}

TEST (VDropDown, ColoursFromTheNodeWithPopupColoursOnlyWhereGiven)
{
    juce::ValueTree node ("DROPDOWN");
    node.setProperty (IDs::bgColor, "ff102030", nullptr);
    node.setProperty (IDs::textColor, "ffffff", nullptr);      // six digits: transparent
    node.setProperty (IDs::arrowColor, "", nullptr);
    node.setProperty (IDs::popupBgColor, "ff000080", nullptr);
    node.setProperty (IDs::popupHighlightTextColor, "", nullptr);

    VDropDown dropDown;
    const auto defaultHighlightText = dropDown.getOwnedLookAndFeel().findColour (juce::PopupMenu::highlightedTextColourId);
    dropDown.setColours (VDropDown::Colours::fromNode (node));

    EXPECT_EQ (dropDown.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff102030));
    EXPECT_EQ (dropDown.findColour (juce::ComboBox::textColourId), juce::Colour (0x00ffffff));
    EXPECT_EQ (dropDown.findColour (juce::ComboBox::arrowColourId), juce::Colour());
    EXPECT_EQ (dropDown.findColour (juce::ComboBox::outlineColourId), juce::Colour());

    // Without a highlight background, the menu background is the highlighted item's too.
    auto& lnf = dropDown.getOwnedLookAndFeel();
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff000080));
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff000080));
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedTextColourId), defaultHighlightText);

    node.setProperty (IDs::popupHighlightBgColor, "ffff0000", nullptr);
    dropDown.setColours (VDropDown::Colours::fromNode (node));
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colours::red);
}

TEST (VDropDown, TypefaceAndJustification)
{
    VDropDown dropDown;
    EXPECT_EQ (&dropDown.getLookAndFeel(), &dropDown.getOwnedLookAndFeel());
    EXPECT_EQ (dropDown.getOwnedLookAndFeel().getComboBoxTypefaceName(), "Arial");
    EXPECT_TRUE (dropDown.getName().isEmpty());

    dropDown.setTypefaceName ({});
    EXPECT_TRUE (dropDown.getOwnedLookAndFeel().getComboBoxTypefaceName().isEmpty());

    dropDown.setCentredText (true);
    EXPECT_EQ (dropDown.getJustificationType(), juce::Justification::centred);
    dropDown.setCentredText (false);
    EXPECT_EQ (dropDown.getJustificationType(), juce::Justification::centredLeft);
}

TEST (VDropDown, StopsUsingItsLookAndFeelBeforeDestroyingIt)
{
    LookAndFeelProbe probe;
    juce::LookAndFeel* owned = nullptr;
    {
        VDropDown dropDown;
        owned = &dropDown.getOwnedLookAndFeel();
        dropDown.addChildComponent (probe);
        probe.sendLookAndFeelChange();
        EXPECT_EQ (probe.seen, owned);
    }

    EXPECT_NE (probe.seen, owned);      // told of the change while the look-and-feel still existed
}
}
