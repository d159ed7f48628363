// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"

#include "mapping/SampleList/MidiMonitor.h"
#include "mapping/SampleList/SampleList.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace SampleListTests
{
using namespace AppTests;

namespace
{
    /** Every notification of the list, as "name index". */
    struct Recorder : SampleList::Listener
    {
        void sampleClicked (int i) override                { calls.add ("clicked " + juce::String (i)); }
        void removeSampleRequested (int i) override        { calls.add ("remove " + juce::String (i)); }
        void moveSampleUpRequested (int i) override        { calls.add ("up " + juce::String (i)); }
        void moveSampleDownRequested (int i) override      { calls.add ("down " + juce::String (i)); }
        void copySampleSettingsRequested (int i) override  { calls.add ("copy " + juce::String (i)); }
        void pasteSampleSettingsRequested (int i) override { calls.add ("paste " + juce::String (i)); }
        void toggleSampleRequested (int i) override        { calls.add ("toggle " + juce::String (i)); }
        // Kept in order of arrival. The tests compare the whole list, so an extra or repeated
        // notification fails as surely as one that does not come.
        juce::StringArray calls;
    };

    struct ListFixture
    {
        ListFixture()
        {
            list.setSize (500, 300);
            // The recorder listens before the rows are set, so a notification sent by setSamples
            // itself would show up in the calls too.
            list.addListener (&recorder);
            list.setSamples ({ "Kick.wav", "Snare.wav", "Hat.wav" });
        }

        // Members are destroyed in reverse order, the recorder before the list. Removing it here,
        // while both still exist, keeps the list from holding a listener that is gone.
        ~ListFixture() { list.removeListener (&recorder); }

        // Calls the target's mouse handlers directly, without a window or hit testing, so both
        // points are in the target's own coordinates. Equal points make a click; different points
        // make a press, one drag and a release.
        void mouse (juce::Component& target, juce::Point<int> down, juce::Point<int> up, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();
            const juce::MouseEvent pressed (source, down.toFloat(), mods, 0, 0, 0, 0, 0, &target, &target, now, down.toFloat(), now, 1, false);
            target.mouseDown (pressed);

            if (down != up)
            {
                // The event stands at the end point but keeps the press position as its origin,
                // and its last argument marks it as dragged. The same event serves for the drag
                // and the release.
                const juce::MouseEvent dragged (source, up.toFloat(), mods, 0, 0, 0, 0, 0, &target, &target, now, down.toFloat(), now, 1, true);
                target.mouseDrag (dragged);
                target.mouseUp (dragged);
            }
            else
            {
                target.mouseUp (pressed);
            }
        }

        SampleList list;
        Recorder recorder;
    };
}

TEST (SampleList, RowsAreNumberedAndStackedInTheContainer)
{
    ListFixture f;
    auto& rows = f.list.getRows();
    ASSERT_EQ (rows.size(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (rows[i]->getIndex(), i);
        // Rows are 30 pixels high and as wide as the list, so row 2 begins at y = 60 of the
        // container.
        EXPECT_EQ (rows[i]->getBounds(), juce::Rectangle<int> (0, 30 * i, 500, 30));
        EXPECT_EQ (rows[i]->getParentComponent(), &f.list.getContainer());
    }

    // The header takes the top 30 of the list's 300 pixels, which leaves 270 for the viewport.
    EXPECT_EQ (f.list.getViewport().getBounds(), juce::Rectangle<int> (0, 30, 500, 270));

    f.list.setSamples ({});
    EXPECT_EQ (f.list.getContainer().getNumChildComponents(), 0);
}

TEST (SampleList, RowClicksAndMenuChoicesBecomeListNotifications)
{
    struct Case { int item; const char* expected; };
    // Preview arrives as an ordinary click. The two velocity range items send nothing, and neither
    // does 0, which is what a JUCE popup menu returns when it is dismissed without a choice.
    const Case cases[] = {
        { SampleInfo::moveNoteRangeUp, "up 1" }, { SampleInfo::moveNoteRangeDown, "down 1" },
        { SampleInfo::moveVelRangeUp, "" }, { SampleInfo::moveVelRangeDown, "" },
        { SampleInfo::previewSample, "clicked 1" }, { SampleInfo::removeSample, "remove 1" },
        { SampleInfo::copySettings, "copy 1" }, { SampleInfo::pasteSettings, "paste 1" }, { 0, "" },
    };

    for (const auto& c : cases)
    {
        // A new fixture for each item, so the calls hold only what this choice caused.
        ListFixture f;
        f.list.getRows()[1]->menuItemChosen (c.item);
        EXPECT_EQ (f.recorder.calls.joinIntoString (","), c.expected) << "item " << c.item;
    }

    ListFixture f;
    auto& row = *f.list.getRows()[2];
    f.mouse (row, { 50, 10 }, { 50, 10 });
    // Ctrl turns the click into a toggle, while shift in the next call leaves it a plain click.
    f.mouse (row, { 50, 10 }, { 50, 10 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    f.mouse (row, { 50, 10 }, { 50, 10 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (f.recorder.calls, juce::StringArray ({ "clicked 2", "toggle 2", "clicked 2" }));

    const auto& menu = row.getContextMenu();
    juce::StringArray texts;

    // Separators are items of the menu too and have to be skipped for the texts to line up.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text);

    EXPECT_EQ (texts, juce::StringArray ({ "Move note range up", "Move note range down", "Move velocity range up",
                                           "Move velocity range down", "Preview Sample", "Remove Sample",
                                           "Copy Sample settings", "Paste Sample settings" }));
}

TEST (SampleList, ALassoTogglesTheRowsItCrosses)
{
    {
        ListFixture f;   // from the header down across the first two rows
        // These are the list's coordinates, where the header moves the rows down by 30: row 0
        // covers y 30 to 60, row 1 covers 60 to 90 and row 2 starts at 90. A lasso from 5 to 75
        // therefore meets the first two.
        f.mouse (f.list, { 100, 5 }, { 200, 75 });
        EXPECT_EQ (f.recorder.calls, juce::StringArray ({ "toggle 0", "toggle 1" }));
        EXPECT_FALSE (f.list.isSelecting());
    }
    {
        ListFixture f;   // a press that hardly moves toggles nothing
        f.mouse (f.list, { 100, 5 }, { 103, 8 });
        EXPECT_TRUE (f.recorder.calls.isEmpty());
    }
    {
        ListFixture f;   // from below the rows up over the last two
        f.list.setSamples ({ "a", "b", "c" });
        // Here the points are the container's, without the header. The three rows end at y = 90,
        // so the press at 200 lies below them, and the drag up to 40 reaches rows 2 and 1 but not
        // row 0, which ends at 30. The toggles still come from top to bottom.
        f.mouse (f.list.getContainer(), { 100, 200 }, { 150, 40 });
        EXPECT_EQ (f.recorder.calls, juce::StringArray ({ "toggle 1", "toggle 2" }));
    }
}

TEST (MidiMonitor, ShowsTheLastMessageAtItsOwnPace)
{
    MidiMonitor monitor;
    monitor.setSize (300, 25);
    monitor.setText (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).getDescription());
    // setText only stores the text; the shown text follows when the component is painted.
    EXPECT_TRUE (monitor.getShownText().isEmpty()) << "nothing drawn before the next frame";

    juce::Image image (juce::Image::ARGB, 300, 25, true);
    juce::Graphics g (image);
    // Painting into an image stands for the next frame, so the test needs no window on screen.
    monitor.paintEntireComponent (g, false);
    EXPECT_EQ (monitor.getShownText(), monitor.getText());
    EXPECT_TRUE (monitor.getShownText().startsWith ("Note on"));
}
}
