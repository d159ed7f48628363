// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"

#include "editors/Connections/ParameterConnectionManager.h"
#include "editors/Rows/CategorizedChoicePropertyComponent.h"
#include "editors/Rows/PropertyRowRecipe.h"
#include "editors/Rows/SectionHeaderPropertyComponent.h"
#include "editors/Rows/SliderRows.h"
#include "editors/Rows/ValidatedTextPropertyComponent.h"

#include "GUI/FontLibrary.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/ProjectTree.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"
#include "Utils/DroppedPaths.h"
#include "Utils/Utf8.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace PropertyRowsTests
{
using namespace AppTests;

namespace
{
    // A preset with a known key range of 36 to 72, set without undo so that the history starts
    // empty of it. The tests bind rows to its properties and read the results back from the tree.
    juce::ValueTree makePreset()
    {
        auto preset = createPresetState ("Rows");
        preset.setProperty (IDs::keyStart, 36, nullptr);
        preset.setProperty (IDs::keyEnd, 72, nullptr);
        return preset;
    }

    // Binds a Value to one property. Writes through it go to the tree at once and are recorded in
    // the shared undo manager. The last argument leaves updates in the other direction
    // asynchronous, which is why the tests run the message loop after changing the tree and before
    // reading a row.
    juce::Value undoableValue (juce::ValueTree& tree, const juce::Identifier& id)
    {
        return tree.getPropertyAsValue (id, VUndoManager::getInstance(), false);
    }

    /** A link row on its own tree, with a connection list and a component id. */
    struct LinkFixture
    {
        // A kind filter of -1 lets every kind of parameter into the menu. The initial link is
        // stored in the tree before the row is built, so the row starts from it.
        explicit LinkFixture (int kindFilter = -1, const juce::String& initial = {})
            : element (makeElement (initial)),
              row (undoableValue (element, IDs::linkID), "Control Link", kindFilter)
        {
            row.connectionManager = &manager;
            row.componentID = "comp_4";
            // Delivers updates still pending from the construction, so that a test starts with a
            // settled row.
            pumpMessages();
        }

        // Runs the action of a menu item directly, without a menu on screen. The menu is built
        // anew for each choice, so ticks and items match the row's state at that moment.
        void choose (const juce::String& text)
        {
            const auto menu = row.createLinkMenu();
            const auto* item = findMenuItem (menu, text);
            ASSERT_NE (item, nullptr) << text;
            ASSERT_TRUE (item->action != nullptr);
            item->action();
            // The action writes the value at once, but the button text follows through an
            // asynchronous update.
            pumpMessages();
        }

        // Static, because the constructor calls it while the members are still being initialised.
        static juce::ValueTree makeElement (const juce::String& link)
        {
            juce::ValueTree knob ("KNOB");
            knob.setProperty (IDs::linkID, link, nullptr);
            return knob;
        }

        // The order matters: row is bound to element and points to manager, and as the last member
        // it is destroyed before both.
        juce::ValueTree element;
        ParameterConnectionManager manager;
        CategorizedChoicePropertyComponent row;
    };
}

TEST (PropertyRows, SlidersShowTheirValuesWithUnits)
{
    auto preset = makePreset();

    // One slider set-up and the text it should show for a value.
    struct Case
    {
        const char* unit;
        double interval;
        double value;
        const char* expected;
    };

    // The interval sets the number of decimals: 0.1 gives "-6.0", 1.0 gives "2" and 0.001 gives
    // "3.000". The unit is appended unchanged, so a space before it has to be part of the unit.
    const Case cases[] = {
        { "dB", 0.1, -6.0, "-6.0dB" },
        { " dB", 0.1, -6.0, "-6.0 dB" },
        { " semitones", 1.0, 2.0, "2 semitones" },
        { "Hz", 0.001, 3.0, "3.000Hz" },
        { "", 1.0, 64.0, "64" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        // Set before the row is built, so the slider reads it on construction and no pump is
        // needed.
        preset.setProperty (IDs::gain, c.value, nullptr);
        ThumbSliderPropertyComponent row (undoableValue (preset, IDs::gain), "Gain", -100.0, 100.0, c.interval, 1.0, false, c.unit);
        EXPECT_EQ (row.getSlider().getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (row.getSlider().getTextFromValue (row.getSlider().getValue()), c.expected);
    }

    // The bar-style row writes its number without a unit.
    BlockSliderPropertyComponent block (undoableValue (preset, IDs::sustain), "Sustain (level)", 0.0, 1.0, 0.01, 1.0, false);
    EXPECT_EQ (block.getSlider().getSliderStyle(), juce::Slider::LinearBar);
    preset.setProperty (IDs::sustain, 0.25, nullptr);
    // The block row already exists when the property changes, so the slider moves only once the
    // update has been delivered.
    pumpMessages();
    EXPECT_DOUBLE_EQ (block.getSlider().getValue(), 0.25);
    EXPECT_EQ (block.getSlider().getTextFromValue (0.25), "0.25");
}

TEST (PropertyRows, TwoValueRowShowsAndWritesEachEnd)
{
    auto preset = makePreset();
    TwoValueSliderPropertyComponent row (undoableValue (preset, IDs::keyStart), undoableValue (preset, IDs::keyEnd),
                                         "Key Range", 0.0, 127.0, 1.0, 1.0, false);
    EXPECT_EQ (row.getRangeText(), "36 to 72");
    // The argument plays no part in the text: 0.0 still gives both ends, because one text box
    // stands for two thumbs.
    EXPECT_EQ (row.getSlider().getTextFromValue (0.0), "36 to 72");

    // Moving one thumb must write its own property and leave the other end alone; both are checked
    // after each move.
    row.getSlider().setMinValue (40.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) preset[IDs::keyStart], 40);
    EXPECT_EQ ((int) preset[IDs::keyEnd], 72);

    row.getSlider().setMaxValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) preset[IDs::keyStart], 40);
    EXPECT_EQ ((int) preset[IDs::keyEnd], 100);

    // A change made elsewhere (undo, another panel) moves the thumb and the text.
    preset.setProperty (IDs::keyStart, 0, nullptr);
    // Both ends were changed on the tree itself; the pump below lets the row pick them up.
    preset.setProperty (IDs::keyEnd, 127, nullptr);
    pumpMessages();
    EXPECT_EQ (row.getRangeText(), "0 to 127");
}

TEST (PropertyRows, TextRowFiltersTypedPastedAndDroppedText)
{
    juce::ValueTree element ("KNOB");
    element.setProperty (IDs::x, "12", nullptr);

    // A filter that drops digits, to see that it runs before the length limit.
    struct NoDigits : juce::TextEditor::InputFilter
    {
        // Gets the text about to be inserted and returns what may remain of it.
        juce::String filterNewText (juce::TextEditor&, const juce::String& text) override
        {
            return text.removeCharacters ("0123456789");
        }
    };

    // On screen with the keyboard focus, as in the program: an editor without focus commits.
    Velmora::Testing::ScopedDisplayLock display;
    // A limit of 4 characters, a single line and no filter of its own.
    ValidatedTextPropertyComponent row (undoableValue (element, IDs::x), "X", 4, false, nullptr, true);
    row.setBounds (0, 0, 300, 25);
    row.addToDesktop (0);
    row.setVisible (true);
    row.toFront (true);
    // Waits for the window to be really on screen, since the editor below depends on focus.
    pumpUntil ([&row] { return row.isShowing(); });
    EXPECT_EQ (row.getText(), "12");

    // Typing: a fifth character is refused; Return writes the text.
    row.showEditor();
    auto* editor = row.getCurrentEditor();
    ASSERT_NE (editor, nullptr);
    // Emptied without a change message, so that the typed text alone counts towards the limit.
    editor->setText ({}, false);
    editor->insertTextAtCaret ("ABCDE");
    EXPECT_EQ (editor->getText(), "ABCD");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages(); // the editor hands Return and Escape on asynchronously
    EXPECT_EQ (element[IDs::x].toString(), "ABCD");

    // Escape and hideEditor discard what was typed.
    row.showEditor();
    row.getCurrentEditor()->insertTextAtCaret ("Z");
    row.getCurrentEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages();
    // The value is still the one written by Return: Escape closed the editor without a commit.
    EXPECT_EQ (element[IDs::x].toString(), "ABCD");

    row.showEditor();
    // Here the editor is told to announce the change, and hideEditor must still discard it.
    row.getCurrentEditor()->setText ("QQ", true);
    row.hideEditor();
    // hideEditor removes the editor at once, unlike Return and Escape, which need the message
    // loop.
    EXPECT_EQ (row.getCurrentEditor(), nullptr);
    EXPECT_EQ (element[IDs::x].toString(), "ABCD");

    // The row's filter applies before the limit, to typing and to drops alike.
    juce::ValueTree named ("INSTRUMENT");
    ValidatedTextPropertyComponent filtered (undoableValue (named, IDs::companyName), "Company", 6, false, new NoDigits(), true);
    filtered.showEditor();
    filtered.getCurrentEditor()->insertTextAtCaret ("a1b2c3d4e5f6g");
    // The filter turns the 13 characters into "abcdefg" and the limit of 6 then cuts the last one.
    // With the limit first, "a1b2c3" would be left and end as "abc".
    EXPECT_EQ (filtered.getCurrentEditor()->getText(), "abcdef");
    filtered.hideEditor();

    const Velmora::Testing::TempFolder temp;
    // The digit in the folder's name makes sure that the filter has something to remove from the
    // path.
    const auto folder = temp / "x9";
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // A limit of 0 means no limit, so the whole path can arrive.
    ValidatedTextPropertyComponent unlimited (undoableValue (named, IDs::companyName), "Company", 0, false, new NoDigits(), true);
    // Drops are taken by the row's first child, not by the row itself.
    auto* dropTarget = dynamic_cast<juce::FileDragAndDropTarget*> (unlimited.getChildComponent (0));
    ASSERT_NE (dropTarget, nullptr);
    dropTarget->filesDropped ({ folder.getFullPathName() }, 0, 0);
    // The property holds the path alone: the text typed into the row before was discarded by
    // hideEditor and never written.
    EXPECT_EQ (named[IDs::companyName].toString(), folder.getFullPathName().removeCharacters ("0123456789"));
}

TEST (PropertyRows, DroppedFilesAppendTheirPathsAndOpenTheEditor)
{
    juce::ValueTree element ("LABEL");
    element.setProperty (IDs::text, "A", nullptr);

    // The separator between two dropped paths depends on the kind of row: a comma and a space on a
    // single line, a line break in a multi-line text.
    struct Case
    {
        bool multiLine;
        const char* expected;
    };

    const Velmora::Testing::TempFolder temp;
    const auto one = temp / "one.wav", two = temp / "two.wav";
    // The files must exist, because a path that names nothing is refused.
    ASSERT_TRUE (one.create().wasOk() && two.create().wasOk());

    for (const auto c : { Case { false, ", " }, Case { true, "\n" } })
    {
        // The pass before left its dropped paths in the text, so each pass starts from "A" again.
        element.setProperty (IDs::text, "A", nullptr);
        // The separator stands between the paths only; the first path follows the existing "A"
        // directly.
        const auto expected = "A" + one.getFullPathName() + c.expected + two.getFullPathName();
        ValidatedTextPropertyComponent row (undoableValue (element, IDs::text), "Text", 0, c.multiLine, nullptr, true);
        EXPECT_EQ (row.getPreferredHeight(), c.multiLine ? 100 : 25);

        auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (row.getChildComponent (0));
        ASSERT_NE (target, nullptr);
        EXPECT_TRUE (target->isInterestedInFileDrag ({ one.getFullPathName() }));
        target->filesDropped ({ one.getFullPathName(), two.getFullPathName() }, 1, 1);

        // The drop writes the property itself, without waiting for the opened editor to be
        // committed.
        EXPECT_EQ (element[IDs::text].toString(), expected);
        EXPECT_NE (row.getCurrentEditor(), nullptr);
        EXPECT_EQ (row.getRefusedDropAlert(), nullptr);
        // The paths are already written, so discarding the edit loses nothing. The editor has to
        // be closed for the refused drops below, which check that none opens.
        row.hideEditor();

        // A path dropped from another program whose bytes are not UTF-8, or that names nothing,
        // is not written: a message names it (bytes outside printable ASCII as \xNN).
        std::vector<std::pair<juce::String, juce::String>> refused { { temp.getFile().getFullPathName() + "/missing.wav",
                                                                       temp.getFile().getFullPathName() + "/missing.wav" } };

        // Each form is appended to the path of an existing file, so the valid start of the path
        // must not be enough for it to be accepted. The pair holds the path as dropped and the
        // text the message should show.
        for (const auto& form : Velmora::Testing::invalidUtf8Forms())
            refused.emplace_back (Velmora::Testing::stringHolding (one.getFullPathName().toStdString() + form.bytes),
                                  one.getFullPathName() + Velmora::Utf8::printable (form.bytes));

        for (const auto& [path, shown] : refused)
        {
            SCOPED_TRACE (shown);
            target->filesDropped ({ path }, 1, 1);
            // A refused path leaves the text as the accepted drop made it, and the editor stays
            // closed.
            EXPECT_EQ (element[IDs::text].toString(), expected);
            EXPECT_EQ (row.getCurrentEditor(), nullptr);
            ASSERT_NE (row.getRefusedDropAlert(), nullptr);
            EXPECT_EQ (row.getRefusedDropAlert()->getName(), Velmora::DroppedPaths::refusedTitle);
            // The line break before the path shows that the message puts it on a line of its own.
            EXPECT_TRUE (row.getRefusedDropAlert()->getDescription().contains ("\n" + shown)) << row.getRefusedDropAlert()->getDescription();
            // Closes the message before the next path is dropped.
            row.getRefusedDropAlert()->exitModalState (1);
        }
    }
}

TEST (PropertyRows, LinkButtonShowsTheLinkTarget)
{
    // A parameter's identifier is shown by its display name, and a display name stored as the link
    // is shown unchanged. Layer links and texts that match no parameter appear as stored, so an
    // unknown link remains visible instead of looking like "No Link".
    const std::pair<const char*, const char*> cases[] = {
        { "", "No Link" },
        { "filterCutoff", "Filter Cutoff" },
        { "Filter Cutoff", "Filter Cutoff" },
        { "L Out", "L Out" },
        { "layer_0_OSC_layer_1_synthWaveform", "layer_0_OSC_layer_1_synthWaveform" },
        { "something else", "something else" },
    };

    for (auto [stored, shown] : cases)
    {
        LinkFixture link (-1, stored);
        EXPECT_EQ (link.row.getButton().getButtonText(), shown) << stored;
    }

    // The button follows the value.
    LinkFixture link;
    // Changed on the tree and not through the menu, so this covers the button following a change
    // from outside.
    link.element.setProperty (IDs::linkID, "delayMix", nullptr);
    pumpMessages();
    EXPECT_EQ (link.row.getButton().getButtonText(), "Delay Mix");
}

TEST (PropertyRows, LinkMenuIsCategorisedAndFilteredByKind)
{
    // The link is stored here by its display name, not its identifier; the tick is expected all
    // the same.
    LinkFixture all (-1, "Filter Cutoff");
    const auto full = all.row.createLinkMenu();
    EXPECT_EQ (menuTexts (full), juce::StringArray ({ "Sampler", "Synth", "FX", "Preset Select", "No Link" }));
    EXPECT_EQ (menuTexts (*subMenu (full, "FX")),
               juce::StringArray ({ "Drive & Distortion", "Filter", "EQ", "Modulation", "Time & Space", "Dynamics", "Output" }));
    EXPECT_EQ (menuTexts (*subMenu (*subMenu (full, "Sampler"), "Envelope")),
               juce::StringArray ({ "Attack", "Decay", "Sustain", "Release" }));

    int parameterItems = 0;
    // The second argument makes the iterator enter the submenus. Entries that open a submenu and
    // separators are skipped, which leaves the items a user can choose.
    for (juce::PopupMenu::MenuItemIterator it (full, true); it.next();)
        if (it.getItem().subMenu == nullptr && ! it.getItem().isSeparator)
            ++parameterItems;

    // The sum is 135. Adding a parameter to the tables changes it, unless the menu leaves that
    // parameter out.
    EXPECT_EQ (parameterItems, 179 - 44 - 2 + 2); // every parameter but FM and two flanger ones, plus two fixed items

    const auto* ticked = findMenuItem (full, "Filter Cutoff");
    ASSERT_NE (ticked, nullptr);
    EXPECT_TRUE (ticked->isTicked);
    // A second item of the same category shows that the tick belongs to the item and not to its
    // group.
    EXPECT_FALSE (findMenuItem (full, "Filter Type")->isTicked);

    // Switches only.
    LinkFixture onOff (paramOnOff);
    const auto switches = onOff.row.createLinkMenu();
    // "Sampler" is missing because a category without a matching parameter is left out. The two
    // fixed items at the end stay whatever the filter.
    EXPECT_EQ (menuTexts (switches), juce::StringArray ({ "Synth", "FX", "Preset Select", "No Link" }));
    EXPECT_EQ (menuTexts (*subMenu (switches, "Synth")), juce::StringArray ({ "Oscillator" }));
    EXPECT_EQ (menuTexts (*subMenu (*subMenu (switches, "Synth"), "Oscillator")), juce::StringArray ({ "Synth Enabled" }));

    const auto* fx = subMenu (switches, "FX");
    // "Filter" and "Modulation" drop out in the same way one level down.
    EXPECT_EQ (menuTexts (*fx), juce::StringArray ({ "Drive & Distortion", "EQ", "Time & Space", "Dynamics", "Output" }));
    EXPECT_EQ (menuTexts (*subMenu (*fx, "Dynamics")),
               juce::StringArray ({ "Expander On/Off", "Noise Gate On/Off", "De-Esser On/Off", "Multiband Compressor On/Off" }));
    EXPECT_EQ (menuTexts (*subMenu (*fx, "Output")), juce::StringArray ({ "Limiter On/Off" }));
}

TEST (PropertyRows, ChoosingALinkWritesTheValueAndRecordsTheConnection)
{
    AppTests::ScopedUndoHistory history;
    LinkFixture link (-1, "filterCutoff");

    // The ticked item changes nothing.
    link.choose ("Filter Cutoff");
    // "Filter Cutoff" is the display name of the stored "filterCutoff", so choosing it is no
    // change and no connection is recorded.
    EXPECT_EQ (link.manager.connections.getNumChildren(), 0);

    // Starts a new undo step, so the undo below takes back this choice and nothing before it.
    VUndoManager::newTransaction ("Link");
    link.choose ("Delay Mix");
    // The menu shows the display name, but the identifier is what is stored.
    EXPECT_EQ (link.element[IDs::linkID].toString(), "delayMix");
    ASSERT_EQ (link.manager.connections.getNumChildren(), 1);
    const auto node = link.manager.connections.getChild (0);
    EXPECT_EQ (node[IDs::guiComponentID].toString(), "comp_4");
    EXPECT_EQ (node[IDs::parameterID].toString(), "delayMix");
    EXPECT_TRUE ((bool) node[IDs::connectionActive]);
    // A plain parameter link gets the short node: component, parameter and active flag, without
    // the connection id that addConnection gives its nodes.
    EXPECT_FALSE (node.hasProperty (IDs::connectionID));

    // The link itself is one undoable change; the connection list keeps no history.
    VUndoManager::undoLast();
    EXPECT_EQ (link.element[IDs::linkID].toString(), "filterCutoff");

    // "No Link" empties the value and records nothing.
    link.manager.connections.removeAllChildren (nullptr);
    link.choose ("No Link");
    EXPECT_EQ (link.element[IDs::linkID].toString(), "");
    EXPECT_EQ (link.manager.connections.getNumChildren(), 0);
    EXPECT_EQ (link.row.getButton().getButtonText(), "No Link");

    // "Preset Select" writes the link of a preset-selecting drop-down.
    link.choose ("Preset Select");
    // The stored text differs from the menu text here, so the tick has to be found through "L
    // Out".
    EXPECT_EQ (link.element[IDs::linkID].toString(), "L Out");
    EXPECT_TRUE (findMenuItem (link.row.createLinkMenu(), "Preset Select")->isTicked);

    // Without a component id only the value changes.
    LinkFixture anonymous;
    // An empty component id leaves nothing to connect, so the list must stay empty although a
    // manager is set.
    anonymous.row.componentID = {};
    anonymous.choose ("Gain");
    EXPECT_EQ (anonymous.element[IDs::linkID].toString(), "gain");
    EXPECT_EQ (anonymous.manager.connections.getNumChildren(), 0);
}

TEST (PropertyRows, DynamicLayerItemsAddLayerConnections)
{
    LinkFixture link;
    // A layer is given by its name, its index and its modules; each module by its kind, the label
    // for the menu and the instance id that goes into the link.
    link.row.dynamicLayers = { { "Pad", 1, { { "OSC", "Oscillator 1", "OSC_layer_1" },
                                             { "LFO", "LFO 1", "LFO_layer_1" },
                                             { "FILTER", "Filter 1", "FILTER_layer_1" } } } };

    const auto menu = link.row.createLinkMenu();
    const auto texts = menuTexts (menu);
    EXPECT_TRUE (texts.contains ("--- DYNAMIC LAYERS ---"));
    ASSERT_NE (subMenu (menu, "Pad"), nullptr);
    EXPECT_EQ (menuTexts (*subMenu (menu, "Pad")), juce::StringArray ({ "Oscillator 1", "LFO 1", "Filter 1" }));
    // The kind of module decides which parameters are offered, and they appear by identifier, not
    // by display name.
    EXPECT_EQ (menuTexts (*subMenu (*subMenu (menu, "Pad"), "LFO 1")),
               juce::StringArray ({ "lfoType", "lfoRate", "lfoDepth", "lfoRouting" }));
    // A kind without parameters to offer still gets its entry, with an empty submenu.
    EXPECT_EQ (subMenu (*subMenu (menu, "Pad"), "Filter 1")->getNumItems(), 0);

    link.choose ("synthWaveform");
    // The link is built from the layer index, the module's instance id and the parameter: 1,
    // "OSC_layer_1" and "synthWaveform".
    EXPECT_EQ (link.element[IDs::linkID].toString(), "layer_1_OSC_layer_1_synthWaveform");

    // The full node from the manager, then the short node of the changed link.
    ASSERT_EQ (link.manager.connections.getNumChildren(), 2);
    // The full node carries no component id. The short node after it holds the whole link id as
    // its parameter and is the one made for the row's component.
    EXPECT_EQ (link.manager.connections.getChild (0)[IDs::guiComponentID].toString(), "");
    EXPECT_EQ (link.manager.connections.getChild (0)[IDs::connectionID].toString(), "layer_1_OSC_layer_1_synthWaveform");
    EXPECT_EQ (link.manager.connections.getChild (1)[IDs::parameterID].toString(), "layer_1_OSC_layer_1_synthWaveform");
    EXPECT_TRUE (findMenuItem (link.row.createLinkMenu(), "synthWaveform")->isTicked);

    // Without a connection manager a layer item does nothing.
    LinkFixture unmanaged;
    unmanaged.row.connectionManager = nullptr;
    unmanaged.row.dynamicLayers = link.row.dynamicLayers;
    // The link id for a layer item comes from the manager, so without one the value stays empty
    // too, unlike a plain parameter, which needs no manager to be written.
    unmanaged.choose ("lfoRate");
    EXPECT_EQ (unmanaged.element[IDs::linkID].toString(), "");
}

namespace
{
    /** The link menu window on screen, or null. */
    juce::Component* findMenuWindow()
    {
        // JUCE keeps the class of its menu windows private, so the window is recognised by its
        // runtime type name.
        auto& desktop = juce::Desktop::getInstance();

        // The desktop lists its windows from back to front; counting down finds the frontmost menu
        // first.
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c->isShowing() && juce::String (typeid (*c).name()).contains ("MenuWindow"))
                return c;

        return nullptr;
    }

    /** Picks the menu's last item ("No Link") with the keys, as a user would. */
    void chooseLastItemWithKeys()
    {
        // The menu opens asynchronously, so its window has to be waited for.
        ASSERT_TRUE (pumpUntil ([] { return findMenuWindow() != nullptr; }));
        auto* window = findMenuWindow();
        // With nothing highlighted, the up key goes to the last item. Return then picks it, but
        // the choice is delivered later by the message loop; the test below deletes the row in
        // that gap.
        window->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
        window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
}

TEST (PropertyRows, MenuChoiceAfterTheRowWasDeletedDoesNothing)
{
    Velmora::Testing::ScopedDisplayLock display;

    juce::ValueTree element ("KNOB");
    ParameterConnectionManager manager;

    // The panel owns its rows, so clear() deletes them. That is how the test takes a row away
    // while its menu is still at work.
    juce::PropertyPanel panel;
    panel.setBounds (0, 0, 400, 200);
    panel.addToDesktop (0);
    panel.setVisible (true);

    // Puts a fresh row into the panel and sets the link back to "drive", so a choice of "No Link"
    // that lands shows as an empty value. The returned pointer is valid until the next clear().
    const auto addRow = [&]
    {
        element.setProperty (IDs::linkID, "drive", nullptr);
        auto* row = new CategorizedChoicePropertyComponent (undoableValue (element, IDs::linkID), "Control Link", -1);
        row->connectionManager = &manager;
        row->componentID = "comp_1";
        row->dynamicLayers = { { "Pad", 0, { { "OSC", "Oscillator 1", "OSC_layer_1" } } } };
        panel.clear();
        // The panel takes over the row here, so it must not be deleted anywhere else.
        panel.addSection ("COMPONENT", { row });
        pumpMessages();
        return row;
    };

    // The keys reach the menu: with the row alive, the choice lands.
    addRow()->showPopup();
    chooseLastItemWithKeys();
    pumpUntil ([&] { return element[IDs::linkID].toString().isEmpty(); });
    // This proves the method: without it, the unchanged values expected below could simply mean
    // that the keys did not arrive.
    EXPECT_EQ (element[IDs::linkID].toString(), "");

    // The same choice, but a rebuild deletes the row before the choice is delivered.
    addRow()->showPopup();
    chooseLastItemWithKeys();
    // No message has run since Return, so the choice is still pending when the row is deleted.
    panel.clear();
    // Runs the loop longer than usual, to give a late choice time to arrive before the value is
    // checked.
    pumpMessages (100);
    EXPECT_EQ (element[IDs::linkID].toString(), "drive");

    // A rebuild while the menu is open, then a choice in that menu.
    auto* row = addRow();
    // Built while the row is alive and kept, so that its items can be triggered further down after
    // the row is gone.
    const auto menu = row->createLinkMenu();
    row->showPopup();
    ASSERT_TRUE (pumpUntil ([] { return findMenuWindow() != nullptr; }));
    panel.clear();
    chooseLastItemWithKeys();
    pumpMessages (100);
    // Closes a menu that may still be open, so that none is left on the desktop for later tests.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpUntil ([] { return findMenuWindow() == nullptr; }));
    EXPECT_EQ (element[IDs::linkID].toString(), "drive");

    // Every kind of item of a menu whose row is gone acts on nothing.
    for (const auto* text : { "Filter Cutoff", "synthWaveform", "Preset Select", "No Link" })
    {
        const auto* item = findMenuItem (menu, text);
        ASSERT_NE (item, nullptr) << text;
        // Called directly, because the keys above reach only the last item. The four texts cover a
        // plain parameter, a layer parameter and the two fixed items.
        item->action();
    }

    pumpMessages();
    EXPECT_EQ (element[IDs::linkID].toString(), "drive");
    // No choice has left a node: the one that landed was "No Link", which records nothing, and the
    // later ones found no row.
    EXPECT_EQ (manager.connections.getNumChildren(), 0);
}

TEST (PropertyRows, HeaderHybridMixAndFontRows)
{
    SectionHeaderPropertyComponent header ("Distortion");
    EXPECT_EQ (header.getPreferredHeight(), 35);
    // Both start as true, so the false expected below must come from the header.
    bool clicks = true, childClicks = true;
    header.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    // A value that no callback is expected to give, marking that none has come yet.
    float reported = -1.0f;
    HybridMixPropertyComponent mix ([&reported] (float value) { reported = value; });
    EXPECT_EQ (mix.getName(), "Hybrid Mix (Synth)");
    EXPECT_EQ (mix.getPreferredHeight(), 34);
    EXPECT_DOUBLE_EQ (mix.getSlider().getValue(), 0.5);
    // Building the row with its start value of 0.5 must not call back; a report is expected only
    // when the slider moves.
    EXPECT_EQ (reported, -1.0f);
    mix.getSlider().setValue (1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (reported, 1.0f);

    juce::ValueTree label ("LABEL");
    const auto fonts = createFontChoicePropertyComponent (label.getPropertyAsValue (IDs::fontName, nullptr), "Font");
    EXPECT_EQ (fonts->getChoices(), FontLibrary::getLibraryTypefaceNames());

    // The number of typefaces depends on the library, so a second one is chosen only where it
    // exists.
    if (fonts->getChoices().size() > 1)
    {
        selectChoice (*fonts, 1);
        EXPECT_EQ (label[IDs::fontName].toString(), fonts->getChoices()[1]);
    }
}

TEST (PropertyRows, EveryRowKindEditIsOneUndoableChangeOfItsProperty)
{
    AppTests::ScopedUndoHistory history;
    auto preset = makePreset();

    using Row = PropertyRowRecipe;

    // A recipe, an edit made through the row's own control, and the value the recipe's property
    // should then hold.
    struct Case
    {
        PropertyRowRecipe recipe;
        std::function<void (juce::PropertyComponent&)> edit;
        juce::var expected;
    };

    const Case cases[] = {
        { Row::slider ("Drive", IDs::drive, 0.0, 24.0, 0.1, 1.0, "dB"),
          [] (auto& r) { dynamic_cast<ThumbSliderPropertyComponent&> (r).getSlider().setValue (12.0, juce::sendNotificationSync); }, 12.0 },
        { Row::block ("Attack (secs)", IDs::attack, 0.0, 10.0, 0.0001, 0.4),
          [] (auto& r) { dynamic_cast<BlockSliderPropertyComponent&> (r).getSlider().setValue (2.5, juce::sendNotificationSync); }, 2.5 },
        { Row::choice ("LFO Type", IDs::lfoType, { "Sine", "Saw", "Square" }),
          [] (auto& r) { selectChoice (r, 2); }, 2 },
        { Row::onOff ("Limiter On/Off", IDs::limiterOnOff),
          [] (auto& r) { dynamic_cast<juce::BooleanPropertyComponent&> (r).setState (false); }, false },
        { Row::text ("Preset Name", IDs::presetName, 30),
          [] (auto& r) { dynamic_cast<juce::TextPropertyComponent&> (r).setText ("Strings"); }, "Strings" },
        { Row::validatedText ("Preset Name", IDs::presetName, 30, nullptr),
          [] (auto& r) { dynamic_cast<ValidatedTextPropertyComponent&> (r).setText ("Brass"); }, "Brass" },
        { Row::range ("Key Range", IDs::keyStart, IDs::keyEnd, 0.0, 127.0, 1.0, 1.0),
          [] (auto& r) { dynamic_cast<TwoValueSliderPropertyComponent&> (r).getSlider().setMinValue (48.0, juce::sendNotificationSync); }, 48 },
        { Row::link ("Control Link", IDs::linkID, -1),
          [] (auto& r) { findMenuItem (dynamic_cast<CategorizedChoicePropertyComponent&> (r).createLinkMenu(), "Reverb Mix")->action(); }, "reverbMix" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.recipe.label);
        // createPropertyRow returns a plain pointer; the unique_ptr takes ownership, since no
        // panel does here.
        std::unique_ptr<juce::PropertyComponent> row (createPropertyRow (c.recipe, preset, VUndoManager::getInstance()));
        ASSERT_NE (row, nullptr);
        // Copied after the row was built, so the comparison measures the edit alone.
        const auto before = preset.createCopy();

        // Separates the edit from earlier steps, so one undo covers exactly what the row wrote.
        VUndoManager::newTransaction ("Edit");
        c.edit (*row);
        // Comparing vars with == allows for different number types, so 48 matches a slider's 48.0.
        EXPECT_TRUE (preset[c.recipe.property] == c.expected) << preset[c.recipe.property].toString();

        // Exactly that property changed ...
        for (int i = 0; i < preset.getNumProperties(); ++i)
        {
            const auto name = preset.getPropertyName (i);
            if (name != c.recipe.property)
            {
                // A property the edit added would fail here as well, since the copy gives a void
                // value for it. For the range row this shows that keyEnd keeps its value when the
                // lower thumb moves.
                EXPECT_TRUE (preset[name] == before[name]) << name.toString();
            }
        }

        // ... and one undo step brings the whole preset back.
        VUndoManager::undoLast();
        // The whole tree is compared, so an edit spread over two undo steps would leave a
        // difference.
        EXPECT_TRUE (preset.isEquivalentTo (before));
        // Delivers updates caused by the undo while the row still exists.
        pumpMessages (5);
    }
}

TEST (PropertyRows, ShowingASliderRowAddsNoPropertyUntilItIsMoved)
{
    AppTests::ScopedUndoHistory history;
    // Starts without properties, so whatever appears in it was written by a row.
    juce::ValueTree layer ("LAYER");

    using Row = PropertyRowRecipe;

    // Ranges that do not hold the missing property's zero, so a slider that clamped and wrote
    // back on showing would add a value.
    for (const auto& recipe : { Row::slider ("Attack (%)", IDs::attackPct, 1.0, 100.0, 1.0, 1.0, "%"),
                              Row::block ("Attack (secs)", IDs::attack, 0.5, 10.0, 0.0001, 0.4) })
    {
        SCOPED_TRACE (recipe.label);
        std::unique_ptr<juce::PropertyComponent> row (createPropertyRow (recipe, layer, VUndoManager::getInstance()));
        ASSERT_NE (row, nullptr);
        // refresh() makes the row read its value again, the second point after construction where
        // a write back could happen.
        row->refresh();
        EXPECT_FALSE (layer.hasProperty (recipe.property));

        // One of the two casts succeeds, depending on the recipe; the pointer that is not null
        // supplies the slider below.
        auto* thumb = dynamic_cast<ThumbSliderPropertyComponent*> (row.get());
        auto* block = dynamic_cast<BlockSliderPropertyComponent*> (row.get());
        ASSERT_TRUE (thumb != nullptr || block != nullptr);
        (thumb != nullptr ? thumb->getSlider() : block->getSlider()).setValue (5.0, juce::sendNotificationSync);
        // 5.0 lies within both ranges, 1 to 100 and 0.5 to 10, so it is stored without being
        // clamped.
        EXPECT_EQ (static_cast<double> (layer[recipe.property]), 5.0);
    }
}

TEST (PropertyRows, AChoiceRowShowsNumbersStoredAsTextAndNeverEmptiesAValueItCannotShow)
{
    ScopedUndoHistory history;

    // A stored value and the index the box should show for it, -1 meaning that nothing is
    // selected.
    struct Case { const char* label; juce::var stored; int shownIndex; };
    const Case cases[] = {
        { "a number read back as text", "0.0", 0 },
        { "a whole number stored as a double", 12.0, 12 },
        { "a value no choice stores", "7.5", -1 },
        { "a word", "plate", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto preset = makePreset();
        // Starts from a value the choices contain, so each case is a real change away from a valid
        // selection.
        preset.setProperty (IDs::pitchBendRange, 3, nullptr);

        juce::StringArray texts;
        juce::Array<juce::var> values;

        // Thirteen choices whose stored value is an integer equal to their index: text "5", value
        // 5, index 5. A stored "0.0" therefore has to be read as a number to find index 0.
        for (int i = 0; i <= 12; ++i)
        {
            texts.add (juce::String (i));
            values.add (i);
        }

        const auto recipe = PropertyRowRecipe::choice ("Pitch Bend Range", IDs::pitchBendRange, texts, values);
        std::unique_ptr<juce::PropertyComponent> row (createPropertyRow (recipe, preset, VUndoManager::getInstance()));
        auto* box = dynamic_cast<juce::ComboBox*> (row->getChildComponent (0));
        ASSERT_NE (box, nullptr);

        // The property changes from outside (a file, test mode giving a value back).
        preset.setProperty (IDs::pitchBendRange, c.stored, nullptr);
        pumpMessages();
        row->refresh();
        pumpMessages();

        // "7.5" lies between two choices and is not rounded to either; like the word, it leaves
        // the box without a selection.
        EXPECT_EQ (box->getSelectedItemIndex(), c.shownIndex);
        // The type is compared too: a row that wrote back the integer 12 for the stored double
        // 12.0 would pass a plain == and fail here.
        EXPECT_TRUE (preset[IDs::pitchBendRange].equalsWithSameType (c.stored)) << "the row wrote " << preset[IDs::pitchBendRange].toString();

        // A pick still writes the choice's value.
        selectChoice (*row, 5);
        // This holds after the cases that showed no selection as well, so an unknown value does
        // not block the row.
        EXPECT_EQ (preset[IDs::pitchBendRange], juce::var (5));
    }
}
}
