// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ShellRig.h"
#include "Support/ImageFiles.h"

#include "shell/Home/HomePage.h"

#include <gtest/gtest.h>

namespace HomePageTests
{
using namespace Velmora::Testing;

namespace
{
    // The time is set after the content, as writing the file would stamp it anew. A failed ASSERT
    // leaves only this helper: the calling test goes on.
    void writeProject (const juce::File& file, const juce::String& content, juce::Time modified)
    {
        ASSERT_TRUE (file.replaceWithText (content));
        ASSERT_TRUE (file.setLastModificationTime (modified));
    }
}

TEST (HomePage, TheLandingContentIsLaidOutAtItsFixedHeight)
{
    const auto layout = HomePageLandingContent::computeLayout ({ 0, 0, 1000, HomePage::contentHeight });

    // A margin of 20 on each side leaves 960 of the 1000 pixels; the inner area lies 18 further
    // in, so it starts at 38 and is 960 - 36 = 924 wide.
    EXPECT_EQ (layout.hero, juce::Rectangle<int> (20, 20, 960, 260));
    EXPECT_EQ (layout.inner, juce::Rectangle<int> (38, 38, 924, 224));
    // The card starts 16 below the hero: 20 + 260 + 16 = 296.
    EXPECT_EQ (layout.projectsCard, juce::Rectangle<int> (20, 296, 960, 384));
    EXPECT_EQ (layout.browseButton, juce::Rectangle<int> (36, 376, 160, 24));
    // The button ends at 376 + 24 = 400, and the grid follows 16 below it.
    EXPECT_EQ (layout.gridTop, 416);
    EXPECT_EQ (layout.newButton, juce::Rectangle<int> (38, 220, 140, 34));
    EXPECT_EQ (layout.openButton, juce::Rectangle<int> (188, 220, 140, 34));

    // Rows at 416 and 548 are whole; the row at 680 shows its top 20 pixels.
    EXPECT_EQ (layout.cardBounds (0), juce::Rectangle<int> (36, 416, 180, 120));
    // The index of the first card in the second row equals the number of columns. Rows are 132
    // apart, a card of 120 and a gap of 12, so 416 + 132 = 548.
    EXPECT_EQ (layout.cardBounds (layout.columns), juce::Rectangle<int> (36, 548, 180, 120));
    EXPECT_EQ (layout.cardBounds (2 * layout.columns).getY(), 680);

    // Widths 456 to 647 give two columns; below 456 one, even narrower than a card.
    const std::pair<int, int> widths[] = { { 455, 1 }, { 456, 2 }, { 647, 2 }, { 648, 3 }, { 100, 1 }, { 0, 1 } };

    for (const auto& [width, columns] : widths)
    {
        const auto narrow = HomePageLandingContent::computeLayout ({ 0, 0, width, HomePage::contentHeight });
        EXPECT_EQ (narrow.columns, columns) << width;
        // At width 0 the two margins alone would make the hero -40 wide, so the layout has to stop
        // at zero.
        EXPECT_GE (narrow.hero.getWidth(), 0) << width;
        EXPECT_GE (narrow.openButton.getWidth(), 0) << width;
    }

    // A short content: nothing gets a negative size.
    const auto tiny = HomePageLandingContent::computeLayout ({ 0, 0, 30, 20 });

    for (const auto& r : { tiny.hero, tiny.inner, tiny.projectsCard, tiny.newButton, tiny.openButton, tiny.browseButton })
        EXPECT_TRUE (r.getWidth() >= 0 && r.getHeight() >= 0) << r.toString();
}

TEST (HomePage, ProjectsAreListedNewestFirstWithTheirTypes)
{
    TempFolder folder;
    const auto projects = folder.getFile().getChildFile ("VelmoraProjects");
    // Read once, so that the ages of the files differ by exactly the amounts given below.
    const auto now = juce::Time::getCurrentTime();

    ASSERT_TRUE (projects.createDirectory());
    // Written neither in the expected order nor in its reverse, and sorting by name would put
    // "Broken" first: only the modification time gives the expected list.
    writeProject (projects.getChildFile ("Old Organ.vlmra"), "<VELMORA_STATE/>", now - juce::RelativeTime::hours (2));
    writeProject (projects.getChildFile ("Newest Pad.vlmra"), "<VELMORA_STATE type=\"Effect\" description=\"Wide\"/>", now);
    // Not XML, yet it has to be listed, with the type "Unknown", rather than left out.
    writeProject (projects.getChildFile ("Broken.vlmra"), "just some words", now - juce::RelativeTime::seconds (1));
    // The next three must not be listed: another extension, a name that only contains .vlmra, and
    // a folder with the right extension.
    writeProject (projects.getChildFile ("Notes.txt"), "<VELMORA_STATE/>", now);
    writeProject (projects.getChildFile ("Backup.vlmra.bak"), "<VELMORA_STATE/>", now);
    ASSERT_TRUE (projects.getChildFile ("Folder.vlmra").createDirectory());

    HomePage page (projects);
    const auto& list = page.getContent().getProjects();
    // An ASSERT, as the loop below runs over the list's size and a longer list would read past the
    // three expected entries.
    ASSERT_EQ (list.size(), 3u);

    struct Expected { const char* name; const char* type; const char* description; };
    // The organ's file has neither attribute, so it shows the defaults "Instrument" and "No
    // description".
    const Expected expected[] = { { "Newest Pad", "Effect", "Wide" }, { "Broken", "Unknown", "Project file" },
                                  { "Old Organ", "Instrument", "No description" } };

    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i].name, juce::String (expected[i].name)) << i;
        EXPECT_EQ (list[i].type, juce::String (expected[i].type)) << i;
        EXPECT_EQ (list[i].description, juce::String (expected[i].description)) << i;
        EXPECT_EQ (list[i].path, projects.getChildFile (juce::String (expected[i].name) + ".vlmra").getFullPathName()) << i;
    }

    // A missing projects folder is created and lists nothing.
    const auto missing = folder.getFile().getChildFile ("Elsewhere/VelmoraProjects");
    // Its parent "Elsewhere" is missing too, so the page has to create both levels.
    HomePage empty (missing);
    EXPECT_TRUE (missing.isDirectory());
    EXPECT_TRUE (empty.getContent().getProjects().empty());
}

TEST (HomePage, ButtonsRaiseTheirCallbacksAndADoubleClickedCardOpensItsProject)
{
    TempFolder folder;
    const auto projects = folder.getFile().getChildFile ("VelmoraProjects");
    ASSERT_TRUE (projects.createDirectory());
    writeProject (projects.getChildFile ("A very long project name that cannot fit inside one card.vlmra"), "<VELMORA_STATE/>",
                  juce::Time::getCurrentTime());

    ScopedDisplayLock lock;
    HomePage page (projects);
    page.setSize (900, 500);
    // The content keeps its full height instead of shrinking to the page's 500 pixels, so the
    // browse button keeps the y of the layout test.
    EXPECT_EQ (page.getContent().getBounds(), juce::Rectangle<int> (0, 0, 900, HomePage::contentHeight));
    EXPECT_EQ (page.getContent().browseProjectsButton.getY(), 376);

    juce::StringArray calls;
    page.onNewProject = [&] { calls.add ("new"); };
    page.onOpenProject = [&] { calls.add ("open"); };
    page.getContent().onProjectChosen = [&] (const juce::String& path) { calls.add (juce::File (path).getFileNameWithoutExtension()); };

    for (auto* button : { &page.getContent().newProjectButton, &page.getContent().openProjectButton,
                          &page.getContent().browseProjectsButton })
        button->triggerClick();

    // triggerClick only posts a message; the callbacks run while messages are pumped. "Browse"
    // raises the same callback as "Open", hence two "open" entries.
    pump (20);
    EXPECT_EQ (calls, juce::StringArray ({ "new", "open", "open" }));

    auto& content = page.getContent();
    // Computed from the content's actual bounds, so the click hits the first card whatever the
    // page's width.
    const auto inCard = HomePageLandingContent::computeLayout (content.getLocalBounds()).cardBounds (0).getCentre().toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // Two clicks, with the press and the release at the same point and no drag.
    const juce::MouseEvent event (source, inCard, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &content, &content, now, inCard, now, 2, false);
    content.mouseDoubleClick (event);
    // The handler was called directly, so the fourth entry is there without pumping.
    EXPECT_EQ (calls.size(), 4);
    // The whole name has to arrive, however little of it the card can show.
    EXPECT_EQ (calls[3], "A very long project name that cannot fit inside one card");

    saveScreenshot (page, "home-page.png");
}
}
