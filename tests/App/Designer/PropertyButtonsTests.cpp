// SPDX-License-Identifier: GPL-3.0-or-later
// The inspector's colour and file rows, the grid size rows and the keyboard range.

#include "App/Designer/PropertyPanelTestSupport.h"

#include "designer/Properties/ColorSelectButton.h"
#include "designer/Properties/ElementProperties.h"
#include "designer/Properties/ImageFileButtons.h"

#include "editors/Rows/SliderRows.h"

#include "Parameters/TreeValues.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

namespace PropertyButtonsTests
{
using namespace InspectorTests;

namespace
{
    // Joins the three row groups into one list, so a test finds a row by its name without knowing
    // which group holds it.
    AppTests::OwnedRows own (const ElementPropertySet& set)
    {
        juce::Array<juce::PropertyComponent*> all;
        all.addArray (set.general);
        all.addArray (set.style);
        all.addArray (set.control);
        return AppTests::OwnedRows (all);
    }

    // Writes a real image file of the given size, since the buttons under test work from a file on
    // disk. A failed write is reported with EXPECT, because googletest's ASSERT macros cannot be
    // used in a function that returns a value.
    juce::File writePng (const juce::File& folder, const juce::String& name, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        // The temporary Graphics is destroyed at the end of this statement, so drawing has
        // finished before the image is written.
        juce::Graphics (image).fillAll (juce::Colours::orange);
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (Velmora::Testing::writeImageFile (image, file));
        return file;
    }

    bool hasUndoStep() { return VUndoManager::getInstance()->canUndo(); }
}

TEST (ColorSelectButton, OpeningWritesNothingAndOnlyPickedColoursAreStored)
{
    // The undo checks below hold only if the set-up leaves no step, which is why the tree is
    // prepared with a null undo manager.
    AppTests::ScopedUndoHistory history;
    auto project = makeProject();
    auto dropDown = createDropDownState (0, 1, 10, 10, 1000, 600);
    addElement (project, dropDown);
    // Upper case differs from the lower-case text a pick writes, so even storing the same colour
    // again would show up in the comparison below.
    dropDown.setProperty (IDs::textColor, "FF263238", nullptr);   // written another way

    auto rows = own (ElementProperties::createDropDownProperties (dropDown));
    auto* popup = rows.get<ColorSelectButton> ("Popup Color");
    auto* text = rows.get<ColorSelectButton> ("Text Color");
    ASSERT_TRUE (popup != nullptr && text != nullptr);

    // Open and close again without picking: nothing changes, no undo step.
    for (auto* row : { popup, text })
    {
        // Both rows give the selector the same name, so the name does not tell which row opened
        // it.
        row->buttonClicked();
        auto* selector = row->getOpenSelector();
        ASSERT_NE (selector, nullptr);
        EXPECT_EQ (selector->getName(), "Text Color");
        EXPECT_EQ (selector->getWidth(), 500);
        // Change messages can arrive through the message queue. Running it before the box closes
        // gives a write caused by opening time to happen, so the checks after the loop would catch
        // it.
        AppTests::pumpMessages (60);

        row->getOpenCallOut()->dismiss();
        // The box does not have to be gone when dismiss returns, so wait until the row has let go
        // of it before the next one opens.
        ASSERT_TRUE (AppTests::pumpUntil ([&] { return row->getOpenCallOut() == nullptr; }));
    }

    EXPECT_FALSE (dropDown.hasProperty (IDs::popupBgColor)) << "no transparent black written on open";
    EXPECT_EQ (dropDown[IDs::textColor].toString(), "FF263238");
    EXPECT_FALSE (hasUndoStep());

    // The selector opens on the stored colour; picks are written as colour texts.
    text->buttonClicked();
    auto* selector = text->getOpenSelector();
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getCurrentColour().getARGB(), 0xff263238u);

    // Stored texts drop leading zeros: fully transparent black becomes "0", while 0x80ffff00 needs
    // all eight digits. The last entry is also the text expected after the box closes.
    const struct { juce::uint32 argb; const char* stored; } picks[] = {
        { 0xff3d7cb9, "ff3d7cb9" }, { 0x00000000, "0" }, { 0x80ffff00, "80ffff00" },
    };

    for (const auto& pick : picks)
    {
        // As a user's pick: the selector changes and tells its listeners.
        selector->setCurrentColour (juce::Colour (pick.argb), juce::dontSendNotification);
        selector->sendSynchronousChangeMessage();
        EXPECT_EQ (dropDown[IDs::textColor].toString(), juce::String (pick.stored));
    }

    EXPECT_TRUE (hasUndoStep());
    text->getOpenCallOut()->dismiss();
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return text->getOpenCallOut() == nullptr; }));
    // Closing the box must neither take back the last pick nor write another value.
    EXPECT_EQ (dropDown[IDs::textColor].toString(), "80ffff00");
}

TEST (ColorSelectButton, AnOpenSelectorNeverReachesARowTheInspectorRebuiltAway)
{
    auto project = makeProject();
    auto dropDown = createDropDownState (0, 1, 10, 10, 1000, 600);
    // Positions are 1-based and count all children of the GUI node, so the returned numbers are
    // kept rather than assumed to be 1 and 2.
    const auto dropDownPosition = addElement (project, dropDown);
    const auto knobPosition = addElement (project, createKnobState (0, 2, 200, 10, 1000, 600));
    // The rig holds its own undo history, so this test does not create one.
    InspectorRig rig (project);
    ASSERT_TRUE (rig.select (dropDownPosition));

    auto* row = dynamic_cast<ColorSelectButton*> (rig.row ("Drop Down - Style", "Arrow Color"));
    ASSERT_NE (row, nullptr);
    row->buttonClicked();
    // Safe pointers turn null when their component is deleted. They are taken now because the row
    // cannot be asked for its selector or box once the inspector has deleted it.
    juce::Component::SafePointer<juce::ColourSelector> selector (row->getOpenSelector());
    juce::Component::SafePointer<juce::CallOutBox> box (row->getOpenCallOut());
    ASSERT_TRUE (selector != nullptr && box != nullptr);

    ASSERT_TRUE (rig.select (knobPosition));   // deletes the row

    // The selector may be gone already or may still live in a closing box, and both are accepted.
    // If it lives, a pick is sent to show that no listener still leads to the deleted row.
    if (selector != nullptr)
    {
        selector->setCurrentColour (juce::Colours::red, juce::dontSendNotification);
        selector->sendSynchronousChangeMessage();
    }

    // The arrow colour is still the one the element was created with. Had the red pick got
    // through, the text would be "ffff0000".
    EXPECT_EQ (dropDown[IDs::arrowColor].toString(), "ffffffff");
    EXPECT_TRUE (AppTests::pumpUntil ([&] { return box == nullptr; })) << "the box closes with its row";
}

//==============================================================================
TEST (LoadImageButton, ChosenImagesSetFramesSizePathAndAValidName)
{
    AppTests::ScopedUndoHistory history;
    Velmora::Testing::TempFolder folder;
    auto project = makeProject();
    auto knob = createKnobState (0, 1, 10, 10, 1000, 600);
    auto button = createButtonState (0, 2, 10, 10, 1000, 600);
    addElement (project, knob);
    addElement (project, button);

    // Declared before the rows, so it is destroyed after them: the rows are handed a pointer to
    // it.
    FakeFileChooser chooser;
    auto knobRows = own (ElementProperties::createKnobProperties (knob, {}, &chooser));
    auto buttonRows = own (ElementProperties::createButtonProperties (button, &chooser));
    auto* strip = knobRows.get<LoadImageButton> ("Load film-strip knob");
    auto* onImage = buttonRows.get<LoadImageButton> ("Load On Button");
    ASSERT_TRUE (strip != nullptr && onImage != nullptr);
    EXPECT_EQ (strip->getButtonText(), "default_knob");

    struct Case
    {
        LoadImageButton* row;
        juce::ValueTree node;
        const char* fileName;
        int w, h;
        const char* title;
        const char* name;
        int frameHeight, frames, elementW, elementH;
    };

    // Worked values: 6400 / 100 gives 64 square frames, while 250 is no multiple of 100 and counts
    // as one frame of 100. In "1 kick-drum" the digit and the space are each replaced, giving two
    // underscores. A frame count of -1 marks an image that is not a strip. The first two cases
    // load into the same knob, so the second must replace what the first stored.
    const Case cases[] = {
        { strip, knob, "my knob.png", 100, 6400, "Select a film strip knob image", "my_knob", 100, 64, 100, 100 },
        { strip, knob, "1knob.png", 100, 250, "Select a film strip knob image", "_knob", 100, 1, 100, 100 },
        { onImage, button, "1 kick-drum.png", 120, 60, "Select a button image for the ON position", "__kick-drum", -1, -1, 120, 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = writePng (folder.getFile(), c.fileName, c.w, c.h);

        // The click only hands over a request. The fake chooser keeps its callback until answer is
        // called, so the title and patterns can be checked while the dialog counts as open.
        c.row->buttonClicked();
        ASSERT_TRUE (chooser.isPending());
        EXPECT_EQ (chooser.title, c.title);
        EXPECT_EQ (chooser.patterns, "*.png;*.jpg;*.jpeg");
        chooser.answer (file);

        const auto& nameProperty = c.node.hasType (IDs::KNOB) ? IDs::stripImageName : IDs::onImageName;
        const auto& pathProperty = c.node.hasType (IDs::KNOB) ? IDs::stripImagePath : IDs::onImagePath;
        EXPECT_EQ (c.node[nameProperty].toString(), c.name);
        EXPECT_EQ (c.node[pathProperty].toString(), file.getFullPathName());
        EXPECT_EQ (TreeValues::getInt (c.node, IDs::w), c.elementW);
        EXPECT_EQ (TreeValues::getInt (c.node, IDs::h), c.elementH);
        // The button's text is checked without pumping messages, so it has to follow the choice
        // immediately.
        EXPECT_EQ (c.row->getButtonText(), c.name);

        if (c.frames > 0)
        {
            EXPECT_EQ (TreeValues::getInt (c.node, IDs::frameHeight), c.frameHeight);
            // Frames are square, so the expected image width is the frame height again.
            EXPECT_EQ (TreeValues::getInt (c.node, IDs::imageWidth), c.frameHeight);
            EXPECT_EQ (TreeValues::getInt (c.node, IDs::numFrames), c.frames);
        }
        else
        {
            EXPECT_FALSE (c.node.hasProperty (IDs::frameHeight));
            EXPECT_EQ (TreeValues::getInt (c.node, IDs::numFrames), 0) << "not a strip: the frames stay";
        }
    }

    // A cancelled dialog, or a file that is no image, changes nothing.
    const auto before = knob.createCopy();
    const auto notAnImage = folder / "notes.png";
    ASSERT_TRUE (notAnImage.replaceWithText ("not an image"));

    // An empty File is what a cancelled dialog answers. The unreadable file comes second, so its
    // warning is still the modal component looked up after the loop.
    for (const auto& answer : { juce::File(), notAnImage })
    {
        strip->buttonClicked();
        chooser.answer (answer);
        EXPECT_TRUE (knob.isEquivalentTo (before));
    }

    // The file that is no image was named in a warning.
    auto* warning = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "Not an Image");
    // Ending the modal state is completed through the message queue, so pump it here to keep the
    // warning from staying open into the next test.
    warning->exitModalState (0);
    AppTests::pumpMessages();
}

TEST (LoadImageButton, ADialogThatOutlivesItsRowIsIgnored)
{
    AppTests::ScopedUndoHistory history;
    Velmora::Testing::TempFolder folder;
    auto project = makeProject();
    auto meter = createMeterState (0, 1, 10, 10, 1000, 600);
    addElement (project, meter);
    const auto before = meter.createCopy();
    const auto file = writePng (folder.getFile(), "meter_on.png", 30, 90);

    FakeFileChooser chooser;

    {
        // This scope deletes the rows while the request is still waiting, which leaves the chooser
        // holding a callback whose row is gone.
        auto rows = own (ElementProperties::createMeterProperties (meter, &chooser));
        rows.get<LoadImageButton> ("Load On Meter")->buttonClicked();
    }

    // Deleting the row does not withdraw the request, so the answer below really runs the callback
    // and is not dropped by the fake.
    ASSERT_TRUE (chooser.isPending());
    chooser.answer (file);
    EXPECT_TRUE (meter.isEquivalentTo (before));
    EXPECT_FALSE (hasUndoStep());
}

TEST (LoadBGButton, StoresTheBackgroundNameAndPathOnly)
{
    AppTests::ScopedUndoHistory history;
    Velmora::Testing::TempFolder folder;
    auto project = makeProject();
    auto gui = guiOf (project);
    // Switched off beforehand, so that loading an image would be caught if it also turned the
    // background on.
    gui.setProperty (IDs::bgImageOnOff, false, nullptr);
    const auto file = writePng (folder.getFile(), "my bg.png", 40, 30);

    FakeFileChooser chooser;
    AppTests::OwnedRows rows (ElementProperties::createGUISettingsProperties (gui, &chooser));
    auto* load = rows.get<LoadBGButton> ("Load Background");
    ASSERT_NE (load, nullptr);
    EXPECT_EQ (load->getButtonText(), "Choose file...");

    load->buttonClicked();
    EXPECT_EQ (chooser.title, "Select background image");
    // The empty braces make an empty File, the answer of a cancelled dialog.
    chooser.answer ({});
    EXPECT_EQ (gui[IDs::bgImageName].toString(), "default_bg") << "cancel writes nothing";

    load->buttonClicked();
    chooser.answer (file);
    EXPECT_EQ (gui[IDs::bgImageName].toString(), "my_bg");
    EXPECT_EQ (gui[IDs::bgImagePath].toString(), file.getFullPathName());
    EXPECT_FALSE ((bool) gui[IDs::bgImageOnOff]);
}

//==============================================================================
TEST (EditorSettings, GridCellsAreKeptAtTwoPixelsOrMore)
{
    AppTests::ScopedUndoHistory history;
    auto project = makeProject();
    auto gui = guiOf (project);
    AppTests::OwnedRows rows (ElementProperties::createEditorSettingsProperties (gui));

    for (const auto* name : { "Grid Width", "Grid Height" })
    {
        SCOPED_TRACE (name);
        auto* row = rows.get<juce::TextPropertyComponent> (name);
        ASSERT_NE (row, nullptr);
        const auto& property = juce::String (name) == "Grid Width" ? IDs::editorGridW : IDs::editorGridH;

        // The cases run in order on one property. "25" is stored as typed, "1" is raised to 2, and
        // the later inputs, including text without a number, must leave it at 2.
        const struct { const char* typed; const char* stored; } cases[] = {
            { "25", "25" }, { "1", "2" }, { "0", "2" }, { "-4", "2" }, { "abc", "2" }, { "2", "2" },
        };

        for (const auto& c : cases)
        {
            row->setText (c.typed);
            EXPECT_EQ (gui[property].toString(), c.stored) << c.typed;
            // The tree is checked right after the edit, but the row's own text only after messages
            // have run, when it must show the corrected value and not what was typed.
            AppTests::pumpMessages();
            EXPECT_EQ (row->getText(), c.stored) << c.typed;
        }
    }

    // The offsets take what is typed.
    auto* offset = rows.get<juce::TextPropertyComponent> ("Horizontal Offset");
    // A negative value shows that the lower limit of two applies to the cell sizes and not to this
    // offset.
    offset->setText ("-3");
    EXPECT_EQ (gui[IDs::editorGridOffsetX].toString(), "-3");
}

TEST (KeyboardProperties, EachThumbOfTheRangeIsOneUndoStep)
{
    AppTests::ScopedUndoHistory history;
    auto project = makeProject();
    auto keyboard = createKeyboardState (0, 1, 10, 10, 1000, 600);
    addElement (project, keyboard);

    auto rows = own (ElementProperties::createKeyboardProperties (keyboard));
    auto* range = rows.get<TwoValueSliderPropertyComponent> ("Keyboard Range");
    ASSERT_NE (range, nullptr);

    // Stands in for the start of a drag. Without a new transaction before each move, both writes
    // would fall into one step and the first undo would take back both thumbs.
    VUndoManager::newTransaction ("Move lower thumb");
    // The synchronous notification makes the row write to the tree inside this call, so the write
    // belongs to the transaction just opened.
    range->getSlider().setMinValue (12.0, juce::sendNotificationSync);
    VUndoManager::newTransaction ("Move upper thumb");
    range->getSlider().setMaxValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ (TreeValues::getInt (keyboard, IDs::keyRangeStart), 12);
    EXPECT_EQ (TreeValues::getInt (keyboard, IDs::keyRangeEnd), 100);

    // Takes back the upper thumb alone: the end returns from 100 to 127 while the start stays at
    // 12. The second undo then returns the start to 0.
    VUndoManager::undoLast();
    EXPECT_EQ (TreeValues::getInt (keyboard, IDs::keyRangeEnd), 127);
    EXPECT_EQ (TreeValues::getInt (keyboard, IDs::keyRangeStart), 12);

    VUndoManager::undoLast();
    EXPECT_EQ (TreeValues::getInt (keyboard, IDs::keyRangeStart), 0);
}
}
