// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "App/DesktopMouse.h"

#include "designer/Components/ComponentCatalogue.h"
#include "designer/Modules/ModulesTab.h"

#include <gtest/gtest.h>

namespace ModulesTabTests
{
namespace
{
    // Lists names in item order, which the comparisons below depend on. It reads each item's own
    // visible flag, so the tab need not be on the desktop.
    juce::StringArray shownNames (const ModulesTab& tab)
    {
        juce::StringArray names;

        for (int i = 0; i < tab.getNumItems(); ++i)
            if (tab.getItem (i).isVisible())
                names.add (tab.getItem (i).getInfo().name);

        return names;
    }

    /** Types into the search field; the field tells of the change through a posted message. */
    void search (ModulesTab& tab, const juce::String& text)
    {
        // Asks for the change notification explicitly; without the pumping that follows, a test
        // would still read the list of the previous search.
        tab.getSearchEditor().setText (text, true);
        AppTests::pumpMessages();
    }
}

TEST (ModulesTab, SearchMatchesNameCategoryAndDescription)
{
    ModulesTab tab;
    tab.setSize (300, 500);
    // Stops the test on a wrong count, because the checks below pick items by fixed index.
    ASSERT_EQ (tab.getNumItems(), 14) << "every set but the bit crusher's, which would link nothing";

    for (int i = 0; i < tab.getNumItems(); ++i)
        for (const auto& component : tab.getItem (i).getInfo().components)
            EXPECT_TRUE (ComponentCatalogue::isKnownParameter (component)) << tab.getItem (i).getInfo().name << ": " << component;

    struct Case { const char* text; juce::StringArray names; };
    // None of the four names found by "tabbed" contains that word, so those hits must come from
    // the other searched text. The last three searches must leave the list empty.
    const Case cases[] = {
        { "tabbed", { "3-Band EQ Panel", "Modulation FX Rack", "Time FX Rack", "Full FX Chain" } },
        { "container", { "3-Band EQ Panel" } },
        { "modulation", { "Chorus Module", "Modulation FX Rack", "Tremolo Module", "Flanger Module", "Auto-Pan Module" } },
        { "LO-FI", {} },
        { "bit crusher", {} },
        { "zzz", {} },
    };

    for (const auto& c : cases)
    {
        search (tab, c.text);
        EXPECT_EQ (shownNames (tab), c.names) << c.text;
    }

    // The last case, "zzz", matched nothing: the content then fills the viewport's height instead
    // of shrinking to nothing.
    EXPECT_EQ (tab.getContent().getHeight(), tab.getViewport().getHeight());

    search (tab, "tabbed");
    // Hidden items take up no room. The first match sits at y 4 and is 56 high, so with a gap of 4
    // the next one starts at 4 + 56 + 4 = 64. Indices still count the full list, not the matches.
    EXPECT_EQ (tab.getItem (4).getBounds(), juce::Rectangle<int> (4, 4, tab.getViewport().getWidth() - 12, 56));
    EXPECT_EQ (tab.getItem (8).getBounds().getY(), 64);

    // An empty search brings back all the items: 4 + 14 * 60 = 844 pixels, taller than the 500
    // pixel tab.
    search (tab, {});
    EXPECT_EQ (shownNames (tab).size(), 14);
    EXPECT_EQ (tab.getContent().getHeight(), 4 + 14 * 60);
}

TEST (ModulesTab, DraggingASetCarriesItsComponents)
{
    ModulesTab tab;
    DesignerTests::DesktopMouse mouse (tab, 300, 500);
    search (tab, "compressor");

    // Filtering does not renumber the items, so index 3 is the place in the full list; the name
    // check guards that assumption.
    auto& item = tab.getItem (3);
    ASSERT_EQ (item.getInfo().name, "Compressor Panel");
    ASSERT_TRUE (item.isShowing());

    const auto from = item.getLocalBounds().getCentre().toFloat();
    // The drag must still be running when its description is read, so the button is released only
    // at the end of the test.
    mouse.drag (item, from, { from.translated (20.0f, 5.0f), from.translated (50.0f, 30.0f) }, false);
    ASSERT_TRUE (tab.isDragAndDropActive());

    const auto description = tab.getCurrentDragDescription();
    ASSERT_NE (description.getDynamicObject(), nullptr);
    // The four values below and the component list make up the five, so an extra property in the
    // description fails here.
    EXPECT_EQ (description.getDynamicObject()->getProperties().size(), 5);
    EXPECT_EQ (description["source"].toString(), "FXModuleBrowser");
    EXPECT_EQ (description["moduleId"].toString(), "Compressor Panel");
    EXPECT_EQ (description["category"].toString(), "Dynamics");
    EXPECT_TRUE ((bool) description["hasContainer"]);

    // getArray() gives null when the value is no array, hence the check before the loop
    // dereferences it.
    const auto* components = description["components"].getArray();
    ASSERT_NE (components, nullptr);
    juce::StringArray names;

    for (const auto& c : *components)
        names.add (c.toString());

    EXPECT_EQ (names, juce::StringArray ({ "compressorThreshold", "compressorRatio", "compressorAttack", "compressorRelease", "compressorMakeup" }));

    // Sends the release, with no button held, at the point where the drag stopped, converted from
    // the item's coordinates to the tab's. The drag ends only as messages are handled, hence the
    // wait.
    mouse.send (tab.getLocalPoint (&item, from.translated (50.0f, 30.0f)), {});
    EXPECT_TRUE (AppTests::pumpUntil ([&] { return ! tab.isDragAndDropActive(); }));
}
}
