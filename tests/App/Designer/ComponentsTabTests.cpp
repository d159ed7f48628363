// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "App/DesktopMouse.h"

#include "designer/Components/ComponentsTab.h"

#include "Parameters/ParameterTables.h"

#include <gtest/gtest.h>

namespace ComponentsTabTests
{
namespace
{
    // Checks a searchable catalogue of draggable controls through what it shows: which entries
    // exist, which survive a search or a collapsed header, where they are laid out, and what a
    // drag carries. The tests read visible state as lists of names in tab order, so one comparison
    // covers both filtering and order. Searches go through the real text field and take effect
    // only after the message queue has run. The expected positions follow from fixed steps: 28 px
    // for a header, 46 px for an entry.
    struct Shown { juce::StringArray headers, entries; };

    Shown shownIn (const ComponentsTab& tab)
    {
        Shown shown;

        for (int i = 0; i < tab.getNumHeaders(); ++i)
            if (tab.getHeader (i).isVisible())
                shown.headers.add (tab.getHeader (i).getCategoryName());

        for (int i = 0; i < tab.getNumItems(); ++i)
            if (tab.getItem (i).isVisible())
                shown.entries.add (tab.getItem (i).getInfo().name);

        return shown;
    }

    /** Types into the search field; the field tells of the change through a posted message. */
    void search (ComponentsTab& tab, const juce::String& text)
    {
        // Setting the text with notification only queues the change, so without the pump below a
        // caller would still read the list of the previous search.
        tab.getSearchEditor().setText (text, true);
        AppTests::pumpMessages();
    }

    int headerIndex (const ComponentsTab& tab, const juce::String& name)
    {
        // Looked up by name so that a test does not depend on the order of the categories. An
        // unknown name gives -1, which callers must rule out before using it as an index.
        for (int i = 0; i < tab.getNumHeaders(); ++i)
            if (tab.getHeader (i).getCategoryName() == name)
                return i;

        return -1;
    }
}

TEST (ComponentsTab, OffersOnlyControlsLinkedToParametersThePresetHas)
{
    ComponentsTab tab;
    EXPECT_EQ (tab.getNumHeaders(), 7);
    EXPECT_EQ (tab.getNumItems(), 35);

    for (int i = 0; i < tab.getNumItems(); ++i)
    {
        const auto& info = tab.getItem (i).getInfo();
        // An entry passes only if its parameter id is listed in instIDs; the name in the message
        // tells which entry failed.
        EXPECT_NE (std::find (instIDs.begin(), instIDs.end(), juce::Identifier (info.parameterId)), instIDs.end()) << info.name;
    }

    // The engine has no bit crusher: a "Bit Depth" knob would link nothing, so the Lo-Fi
    // category is not offered at all.
    for (const auto* id : { "bitcrusherBits", "bitcrusherDownsample", "bitcrusherMix" })
        EXPECT_FALSE (ComponentCatalogue::isKnownParameter (id)) << id;

    for (const auto* text : { "lo-fi", "bit crusher", "Bit Depth" })
    {
        // Three spellings are tried, two aimed at a category and one at an entry name, and neither
        // a header nor an entry may appear.
        search (tab, text);
        EXPECT_TRUE (shownIn (tab).headers.isEmpty()) << text;
        EXPECT_TRUE (shownIn (tab).entries.isEmpty()) << text;
    }
}

TEST (ComponentsTab, SearchShowsMatchingEntriesUnderTheirHeaders)
{
    ComponentsTab tab;
    // The tab needs a size before the layout checks below: the search field is 292 px wide because
    // 300 loses 4 px on either side.
    tab.setSize (300, 700);

    // The headers are compared by name and order, the entries only by number, so a case stays
    // valid when an entry is renamed but still matches.
    struct Case { const char* text; juce::StringArray headers; int entries; };
    const Case cases[] = {
        { "reverb", { "Reverb" }, 3 },
        { "REVERB", { "Reverb" }, 3 },
        { "visualeq", { "Filter & EQ" }, 2 },            // through the parameter
        { "auto-pan", { "Tremolo" }, 3 },                // through the category
        { "mix", { "Reverb", "Delay", "Modulation", "Tremolo" }, 7 },
        { "mix ", {}, 0 },                               // not trimmed: no text holds "mix "
        { "nothing like this", {}, 0 },
    };

    for (const auto& c : cases)
    {
        search (tab, c.text);
        const auto shown = shownIn (tab);
        EXPECT_EQ (shown.headers, c.headers) << c.text;
        EXPECT_EQ (shown.entries.size(), c.entries) << c.text;
    }

    // With nothing shown the content fills the viewport.
    EXPECT_EQ (tab.getContent().getHeight(), tab.getViewport().getHeight());

    search (tab, "reverb");
    EXPECT_EQ (tab.getHeader (0).getBounds(), juce::Rectangle<int> (4, 4, tab.getViewport().getWidth() - 12, 26));
    // The third Reverb entry starts at 124: 4 px margin, 28 for the header and two entries of 46
    // above it. Hidden categories take no room.
    EXPECT_EQ (tab.getItem (2).getBounds().getY(), 4 + 28 + 2 * 46);
    EXPECT_EQ (tab.getSearchEditor().getBounds(), juce::Rectangle<int> (4, 4, 292, 20));

    search (tab, {});
    EXPECT_EQ (shownIn (tab).headers.size(), 7);
    // An empty search restores the full list, whose height is 4 + 196 + 1610 + 8 = 1818 px.
    EXPECT_EQ (tab.getContent().getHeight(), 4 + 7 * 28 + 35 * 46 + 8);
}

TEST (ComponentsTab, CollapsingAHeaderHidesItsEntriesUntilASearch)
{
    ComponentsTab tab;
    DesignerTests::DesktopMouse mouse (tab, 300, 700);

    const auto delay = headerIndex (tab, "Delay");
    ASSERT_GE (delay, 0);
    // Holds the positions of the headers below Delay, so header i is found at i - delay - 1. The
    // last check needs at least one such header.
    std::vector<int> before;

    for (int i = delay + 1; i < tab.getNumHeaders(); ++i)
        before.push_back (tab.getHeader (i).getY());

    mouse.click (tab.getHeader (delay));
    EXPECT_FALSE (tab.getHeader (delay).isExpanded());

    // Delay has five entries, so each later header moves up by 5 * 46 = 230 px, and 35 - 5 = 30
    // entries stay visible.
    for (int i = delay + 1; i < tab.getNumHeaders(); ++i)
        EXPECT_EQ (tab.getHeader (i).getY(), before[(size_t) (i - delay - 1)] - 5 * 46) << tab.getHeader (i).getCategoryName();

    EXPECT_EQ (shownIn (tab).entries.size(), 30);
    EXPECT_FALSE (shownIn (tab).entries.contains ("Delay Mix"));

    // A search shows the matching entries of the collapsed header; the header stays collapsed.
    search (tab, "feedback");
    EXPECT_EQ (shownIn (tab).entries, juce::StringArray ({ "Delay Feedback", "Flanger Feedback" }));
    EXPECT_FALSE (tab.getHeader (delay).isExpanded());

    search (tab, {});
    mouse.click (tab.getHeader (delay));
    EXPECT_TRUE (tab.getHeader (delay).isExpanded());
    // Clearing the search and expanding again must bring the next header back to exactly its old
    // position.
    EXPECT_EQ (tab.getHeader (delay + 1).getY(), before.front());
}

TEST (ComponentsTab, DraggingAnEntryCarriesItsDescription)
{
    ComponentsTab tab;
    DesignerTests::DesktopMouse mouse (tab, 300, 700);
    // Narrowing the list first brings the entry into view, since a real drag needs it to be
    // showing.
    search (tab, "visual eq");

    DraggableComponentItem* visualEQ = nullptr;

    for (int i = 0; i < tab.getNumItems(); ++i)
        if (tab.getItem (i).getInfo().componentType == "visualeq")
            visualEQ = &tab.getItem (i);

    ASSERT_NE (visualEQ, nullptr);
    ASSERT_TRUE (visualEQ->isShowing());

    const auto from = visualEQ->getLocalBounds().getCentre().toFloat();
    // Two moves are sent, 10 px and then 40 px from the start, and the last argument keeps the
    // drag going so that its description can be read.
    mouse.drag (*visualEQ, from, { from.translated (10.0f, 0.0f), from.translated (40.0f, 10.0f) }, false);
    ASSERT_TRUE (tab.isDragAndDropActive());

    const auto description = tab.getCurrentDragDescription();
    auto* object = description.getDynamicObject();
    ASSERT_NE (object, nullptr);
    EXPECT_EQ (object->getProperties().size(), 5);
    EXPECT_EQ (description["source"].toString(), "FXComponentBrowser");
    EXPECT_EQ (description["componentType"].toString(), "visualeq");
    EXPECT_EQ (description["linkedParameter"].toString(), "visualEQEnabled");
    EXPECT_EQ (description["name"].toString(), "Visual EQ");
    // The category carried here differs from the header the entry is listed under, which is
    // "Filter & EQ".
    EXPECT_EQ (description["category"].toString(), "Visual EQ");

    // An event with no button held, at the point where the drag stopped, ends it. The end may take
    // some message loop turns, hence the wait.
    mouse.send (tab.getLocalPoint (visualEQ, from.translated (40.0f, 10.0f)), {});
    EXPECT_TRUE (AppTests::pumpUntil ([&] { return ! tab.isDragAndDropActive(); }));
}
}
