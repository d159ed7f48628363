// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Presets/AppPresetBrowser.h"

#include "App/AppTestSupport.h"
#include "Host/FaceWindow.h"

#include "Parameters/Identifiers.h"
#include "Parameters/PresetMetadata.h"
#include "Parameters/ProjectTree.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace AppPresetBrowserTests
{
using namespace AppTests;

namespace
{
    // A field left null is not written to the preset at all. That differs from an empty string and
    // lets a test see which defaults the browser supplies: { "A" } has no category in its tree,
    // yet is expected under "FACTORY" and in the folder "General".
    struct PresetEntry
    {
        const char* name;
        const char* category = nullptr;
        const char* tags = nullptr;
        const char* source = nullptr;
    };

    /** A project whose instrument holds the given presets (the first selected), wrapped. */
    struct Project
    {
        // Empties the instrument node of the default project first, so the index of a preset
        // equals its place in the list given here.
        explicit Project (std::initializer_list<PresetEntry> presets)
        {
            // A ValueTree is a handle on a shared node, so what is added through this copy lands
            // in `state`.
            auto tree = state.getChildWithName (IDs::INSTRUMENT);
            tree.removeAllChildren (nullptr);

            for (const auto& entry : presets)
            {
                auto preset = createPresetState (entry.name);
                preset.appendChild (createLayerState (0, "Default Layer"), nullptr);

                if (entry.category != nullptr) preset.setProperty (IDs::presetCategory, entry.category, nullptr);
                if (entry.tags != nullptr)     preset.setProperty (IDs::presetTags, entry.tags, nullptr);
                if (entry.source != nullptr)   preset.setProperty (IDs::presetSource, entry.source, nullptr);

                tree.appendChild (preset, nullptr);
            }

            // The wrapper is made last, when the presets are already in the tree it is given.
            instrument = std::make_unique<InstrumentParameters> (tree);
        }

        // Returns a handle on the live node, so a test reads what the browser has just written
        // without fetching the state again. An index past the end gives an invalid tree, whose
        // properties read as empty.
        juce::ValueTree preset (int index) const { return state.getChildWithName (IDs::INSTRUMENT).getChild (index); }

        // Declared before `instrument`, so the tree exists when the constructor body runs and is
        // destroyed after the object that wraps it.
        juce::ValueTree state = createProjectState();
        std::unique_ptr<InstrumentParameters> instrument;
    };

    // Builds the expected side of a comparison. StringArray compares element by element, so the
    // order and any duplicates count too.
    juce::StringArray strings (std::initializer_list<const char*> items)
    {
        juce::StringArray result;

        for (auto* item : items)
            result.add (item);

        return result;
    }

    // Selects as a user would and then runs the message loop, so updates that the browser posts
    // have arrived before the test looks at it.
    void selectListRow (juce::ListBox& list, int row)
    {
        list.selectRow (row);
        pumpMessages();
    }

    /** Types into a text editor; its change message arrives through the message loop. */
    void typeText (juce::TextEditor& editor, const juce::String& text)
    {
        // The second argument asks for the change notification. Setting the text the editor
        // already holds sends none.
        editor.setText (text, true);
        pumpMessages();
    }

    // Looks at the direct children of `root` and needs the exact button text. Returns null if
    // there is no such button, so the caller has to check.
    juce::TextButton* findButton (juce::Component& root, const juce::String& text)
    {
        for (auto* child : root.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;

        return nullptr;
    }

    /** Clicks a button of the browser's waiting dialog and waits until it has answered. */
    void answerDialog (AppPresetBrowser& browser, const juce::String& buttonText)
    {
        // The ASSERT macros leave just this helper when they fail. The calling test records the
        // failure but runs on to its next line.
        auto* dialog = browser.getPendingDialog();
        ASSERT_NE (dialog, nullptr);
        auto* button = findButton (*dialog, buttonText);
        ASSERT_NE (button, nullptr) << buttonText;
        // triggerClick() posts the click instead of running it, so the dialog is still pending
        // here. The wait below ends when the browser has given it up; do not use `dialog` after
        // that.
        button->triggerClick();
        EXPECT_TRUE (pumpUntil ([&browser] { return browser.getPendingDialog() == nullptr; }));
    }
}

// Opens the browser on one preset without metadata and one with, then narrows the rows by
// category, by tag and by text in turn. Later steps build on the selection the earlier ones leave.
TEST (AppPresetBrowser, ListsCategoriesFoldersAndLowerCaseTagsAndFiltersByTagAndSearch)
{
    // Comes first in each test so that it is destroyed last: components need the message manager
    // until they are gone.
    const juce::ScopedJuceInitialiser_GUI gui;
    // The tag text uses both separators and two spellings of one tag. "Bass;Lead|bass" is split
    // into Bass, Lead and bass, then lower-cased, and the repeat is dropped, which leaves bass and
    // lead.
    Project project ({ { "A" }, { "B", "Pads", "Bass;Lead|bass" } });
    AppPresetBrowser browser (*project.instrument, {});
    browser.setSize (1000, 700);

    EXPECT_EQ (browser.getCategories(), strings ({ "ALL", "FACTORY", "Pads" }));
    EXPECT_EQ (browser.getAllTags(), strings ({ "bass", "lead" }));
    EXPECT_EQ (browser.getTagsOfPreset (1), strings ({ "bass", "lead" }));

    // The instrument's selected preset "A" decides where the browser opens.
    EXPECT_EQ (browser.getCurrentCategory(), "FACTORY");
    EXPECT_EQ (browser.getFolders(), strings ({ "General" }));
    EXPECT_EQ (browser.getPresetRowNames(), strings ({ "A" }));
    EXPECT_EQ (browser.getSelectedPresetIndex(), 0);
    EXPECT_EQ (browser.getSelectedPresetLabel().getText(), "Selected: A");
    // Metadata editor 1 holds the category and editor 0 the name. The preset has no stored
    // category, so this is the default being offered.
    EXPECT_EQ (browser.getMetadataEditor (1).getText(), "FACTORY");

    // Row 0 is "ALL", which lists presets of different categories together.
    selectListRow (browser.getCategoryList(), 0);
    EXPECT_EQ (browser.getPresetRowNames(), strings ({ "A", "B" }));

    // The row is looked up by the tag's name, so the step does not depend on how the tag list is
    // ordered.
    selectListRow (browser.getTagList(), browser.getVisibleTags().indexOf ("lead"));
    EXPECT_EQ (browser.getActiveTag(), "lead");
    EXPECT_EQ (browser.getPresetRowNames(), strings ({ "B" }));

    browser.getButton ("Clear Tag").triggerClick();
    pumpMessages();
    EXPECT_EQ (browser.getActiveTag(), "");
    EXPECT_EQ (browser.getPresetRowNames(), strings ({ "A", "B" }));

    // `categoryRow` indexes the list checked above: 0 is ALL, 1 is FACTORY and 2 is Pads. The
    // search ignores case and also looks beyond the name, so "gene" finds both presets through
    // their folder "General".
    struct Case { const char* label; int categoryRow; const char* search; juce::StringArray rows; };
    const Case cases[] = {
        { "name", 0, "b", strings ({ "B" }) },
        { "tag text", 0, "LEAD", strings ({ "B" }) },
        { "part of the folder's name", 0, "gene", strings ({ "A", "B" }) },
        { "part of the category's name", 2, "pad", strings ({ "B" }) },
        { "nothing", 1, "zzz", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Clears the search left by the previous case before the category changes, so each case
        // starts from an unfiltered list.
        typeText (browser.getSearchBox(), {});
        selectListRow (browser.getCategoryList(), c.categoryRow);
        typeText (browser.getSearchBox(), c.search);
        EXPECT_EQ (browser.getPresetRowNames(), c.rows);
    }

    typeText (browser.getSearchBox(), {});
    // The tag search narrows the tag list itself: "LE" is part of "lead" but not of "bass".
    typeText (browser.getTagSearchBox(), "LE");
    EXPECT_EQ (browser.getVisibleTags(), strings ({ "lead" }));
}

TEST (AppPresetBrowser, AnInstrumentWithoutPresetsListsAllAndTheUserCategories)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Project project ({});
    // The stored text holds four entries. " Keys " is trimmed, "ALL" is dropped because the
    // browser lists it itself, the second "Keys" is a repeat, and the quotes keep the bar in "Big
    // | Pads" from splitting it.
    project.instrument->getInstrumentState().setProperty (IDs::userPresetCategories, " Keys |ALL|Keys|\"Big | Pads\"", nullptr);
    AppPresetBrowser browser (*project.instrument, {});

    EXPECT_EQ (browser.getCategories(), strings ({ "ALL", "Keys", "Big | Pads" }));
    EXPECT_EQ (browser.getCurrentCategory(), "ALL");
    // The folder "General" is offered even when no preset lies in it.
    EXPECT_EQ (browser.getFolders(), strings ({ "General" }));
    EXPECT_TRUE (browser.getPresetRowNames().isEmpty());
    EXPECT_EQ (browser.getSelectedPresetLabel().getText(), "No preset selected");
}

// Clicks through a real window, so the button has to be visible and reachable at its place in the
// layout, not merely wired up.
TEST (AppPresetBrowser, NewPresetClicksMakeUniquelyNamedUserPresetsWithTheActiveTag)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Project project ({ { "A" }, { "B", "Pads", "Bass;Lead|bass" } });
    juce::Component host;
    host.setSize (1000, 700);
    AppPresetBrowser browser (*project.instrument, {});
    browser.setBounds (host.getLocalBounds());
    host.addAndMakeVisible (browser);
    // The window and the mouse are declared after the components they drive, so they are destroyed
    // before them.
    Velmora::Testing::FaceWindow window (host);
    Velmora::Testing::Mouse mouse;

    // The tag chosen here is still active at both clicks, which is why both new presets are
    // expected to carry "bass".
    selectListRow (browser.getCategoryList(), 0);
    selectListRow (browser.getTagList(), browser.getVisibleTags().indexOf ("bass"));

    for (int click = 0; click < 2; ++click)
    {
        auto& button = browser.getButton ("New Preset");
        mouse.click (button, button.getLocalBounds().getCentre());
        pumpMessages();
    }

    // Two presets to begin with plus one for each click. This is an ASSERT because the loop below
    // reads presets 2 and 3.
    ASSERT_EQ (project.instrument->getNumPresets(), 4);

    for (int i = 2; i < 4; ++i)
    {
        const auto preset = project.preset (i);
        SCOPED_TRACE (preset[IDs::presetName].toString());
        EXPECT_EQ (preset[IDs::presetCategory].toString(), "USER");
        EXPECT_EQ (preset[IDs::presetFolder].toString(), "General");
        EXPECT_EQ (preset[IDs::presetTags].toString(), "bass");
        EXPECT_EQ (preset[IDs::presetSource].toString(), "USER");
    }

    // The first preset takes the plain name; the second finds it in use and gets a number,
    // starting at 2.
    EXPECT_EQ (project.preset (2)[IDs::presetName].toString(), "New Preset");
    EXPECT_EQ (project.preset (3)[IDs::presetName].toString(), "New Preset 2");
    EXPECT_EQ (project.instrument->getSelectedPresetIndex(), 3);
    // The category is stored once although two presets were made in it. User categories come
    // before those found in presets, so USER stands ahead of FACTORY below.
    EXPECT_EQ (project.instrument->getInstrumentState()[IDs::userPresetCategories].toString(), "USER");
    EXPECT_EQ (browser.getCategories(), strings ({ "ALL", "USER", "FACTORY", "Pads" }));
    EXPECT_EQ (browser.getCurrentCategory(), "USER");
    EXPECT_EQ (browser.getPresetRowNames(), strings ({ "New Preset", "New Preset 2" }));
    // This is the index within the instrument, not the row. The preset is in the second row of
    // USER but is number 3 of the four.
    EXPECT_EQ (browser.getSelectedPresetIndex(), 3);
}

// Saves through either route, the editor fields or the dialog, and checks that text left as
// offered is stored as shown and that an existing source survives.
TEST (AppPresetBrowser, SavingMetadataKeepsWhatWasNotChanged)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    // The last three members are the values expected in the tree afterwards. An empty string there
    // means that the property was not written.
    struct Case
    {
        const char* label;
        PresetEntry preset;
        bool useEditors;                      // the "Save Metadata" button, else the double-click dialog
        const char* categoryTyped = nullptr;  // null: leave the offered text
        const char* nameTyped = nullptr;
        const char* answer = "Save";
        const char* name, *category, *source;
    };

    // Without metadata, saving stores the offered "FACTORY" as category but "USER" as source; a
    // source already present stays. "ALL" cannot be a preset's own category and becomes "USER",
    // and an empty name becomes "New Preset". Cancelling writes nothing, whatever was typed.
    const Case cases[] = {
        { "dialog, no metadata", { "A" }, false, nullptr, nullptr, "Save", "A", "FACTORY", "USER" },
        { "editors, no metadata", { "A" }, true, nullptr, nullptr, "Save", "A", "FACTORY", "USER" },
        { "dialog, factory source", { "A", "Pads", nullptr, "FACTORY" }, false, nullptr, nullptr, "Save", "A", "Pads", "FACTORY" },
        { "dialog, ALL and empty name", { "A" }, false, "ALL", "", "Save", "New Preset", "USER", "USER" },
        { "dialog cancelled", { "A" }, false, "Keys", "Z", "Cancel", "A", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new project for each case, so nothing saved by one shows up in the next.
        Project project ({ c.preset });
        juce::ValueTree styles (IDs::DIALOGSTYLES);
        styles.setProperty ("presetBrowserShowMetadataEditor", c.useEditors, nullptr);
        AppPresetBrowser browser (*project.instrument, styles);
        browser.setSize (1000, 700);

        if (c.useEditors)
        {
            if (c.categoryTyped != nullptr) browser.getMetadataEditor (1).setText (c.categoryTyped);
            if (c.nameTyped != nullptr)     browser.getMetadataEditor (0).setText (c.nameTyped);
            browser.getButton ("Save Metadata").triggerClick();
            pumpMessages();
        }
        else
        {
            // Called directly, this opens the dialog before it returns, so no wait is needed. The
            // button tests below have to wait because triggerClick() is posted.
            browser.editPresetMetadata (0);
            auto* dialog = browser.getPendingDialog();
            ASSERT_NE (dialog, nullptr);
            EXPECT_EQ (dialog->getTextEditorContents ("folder"), "General");

            if (c.categoryTyped != nullptr) dialog->getTextEditor ("category")->setText (c.categoryTyped);
            if (c.nameTyped != nullptr)     dialog->getTextEditor ("name")->setText (c.nameTyped);
            answerDialog (browser, c.answer);
        }

        const auto preset = project.preset (0);
        EXPECT_EQ (preset[IDs::presetName].toString(), c.name);
        EXPECT_EQ (preset[IDs::presetCategory].toString(), c.category);
        EXPECT_EQ (preset[IDs::presetSource].toString(), c.source);

        // The cancelled case expects an empty category and is left out here, as no place was saved
        // that the browser could show.
        if (juce::String (c.category).isNotEmpty())
        {
            EXPECT_EQ (browser.getCurrentCategory(), c.category);
            EXPECT_EQ (preset[IDs::presetFolder].toString(), "General");
        }
    }
}

TEST (AppPresetBrowser, NewCategoryAndFolderDialogsProposeUniqueNamesAndRefuseAll)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Project project ({ { "A" } });
    AppPresetBrowser browser (*project.instrument, {});
    // Reads the raw property text at the time of the call. A single plain name is stored without
    // quotes, so it can be compared directly.
    const auto userList = [&project] (const juce::Identifier& property)
    {
        return project.instrument->getInstrumentState()[property].toString();
    };

    browser.getButton ("New Category").triggerClick();
    ASSERT_TRUE (pumpUntil ([&browser] { return browser.getPendingDialog() != nullptr; }));
    EXPECT_EQ (browser.getPendingDialog()->getTextEditorContents ("name"), "New Category");
    // The typed text is trimmed to "ALL", which is refused as a name. The proposed "New Category"
    // is stored in its place.
    browser.getPendingDialog()->getTextEditor ("name")->setText (" ALL ");
    answerDialog (browser, "Create");
    EXPECT_EQ (userList (IDs::userPresetCategories), "New Category");

    browser.getButton ("New Category").triggerClick();
    ASSERT_TRUE (pumpUntil ([&browser] { return browser.getPendingDialog() != nullptr; }));
    // The first name is now taken, so the proposal moves on to 2. Cancelling must leave the stored
    // list as it was.
    EXPECT_EQ (browser.getPendingDialog()->getTextEditorContents ("name"), "New Category 2");
    answerDialog (browser, "Cancel");
    EXPECT_EQ (userList (IDs::userPresetCategories), "New Category");

    browser.getButton ("New Folder").triggerClick();
    ASSERT_TRUE (pumpUntil ([&browser] { return browser.getPendingDialog() != nullptr; }));
    browser.getPendingDialog()->getTextEditor ("name")->setText ("Drums");
    answerDialog (browser, "Create");
    EXPECT_EQ (userList (IDs::userPresetFolders), "Drums");

    // Made lists are shown; the selection returns to the selected preset's place.
    EXPECT_EQ (browser.getCategories(), strings ({ "ALL", "New Category", "FACTORY" }));
    EXPECT_EQ (browser.getCurrentCategory(), "FACTORY");
    // Goes back to ALL first, where the new folder is listed although it holds no preset.
    selectListRow (browser.getCategoryList(), 0);
    EXPECT_EQ (browser.getFolders(), strings ({ "General", "Drums" }));
}

TEST (AppPresetBrowser, LayoutFollowsTheSizeAndTheStyleTree)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Project project ({ { "A" } });
    AppPresetBrowser browser (*project.instrument, {});

    struct Case { int width, height; juce::Rectangle<int> body; };
    // The body stays centred while its margins shrink with the window: 1500 by 900 leaves 50 on
    // each side, 600 by 400 leaves 40 at the sides and 20 above and below, and 400 by 300 is
    // filled completely.
    const Case cases[] = {
        { 1500, 900, { 50, 50, 1400, 800 } },
        { 600, 400, { 40, 20, 520, 360 } },
        { 400, 300, { 0, 0, 400, 300 } },
    };

    for (const auto& c : cases)
    {
        browser.setSize (c.width, c.height);
        EXPECT_EQ (browser.getDialogBounds(), c.body) << c.width << " x " << c.height;
    }

    // Without a style source the browser follows the project's own DIALOGSTYLES node.
    auto styles = project.state.getChildWithName (IDs::DIALOGSTYLES);
    ASSERT_TRUE (styles.isValid());

    styles.setProperty ("ShowTagColumn", false, nullptr);
    EXPECT_TRUE (browser.getTagList().isVisible()) << "a name without the prefix restyles nothing";

    // The checks follow without running the message loop, so the browser has to apply a style
    // change while the property is being set.
    styles.setProperty ("presetBrowserShowTagColumn", false, nullptr);
    styles.setProperty ("presetBrowserPresetColumnFlex", 0, nullptr);
    EXPECT_FALSE (browser.getTagList().isVisible());
    EXPECT_FALSE (browser.getTagSearchBox().isVisible());

    // Weights 1, 1, hidden, 0.2 share the 620 pixels the two gaps leave; the preset column
    // takes the rest.
    const auto columns = browser.getColumnBounds ({ 0, 0, 640, 100 });
    // Three visible columns have two gaps of 10 pixels, so 640 leaves 620. The weights add up to
    // 2.2 because the preset column's 0 is raised to 0.2. 620 / 2.2 is 281.8, rounded to 282, and
    // the last column gets 620 - 2 * 282 = 56.
    EXPECT_EQ (columns[0].getWidth(), 282);
    EXPECT_EQ (columns[1].getWidth(), 282);
    EXPECT_EQ (columns[2].getWidth(), 0);
    EXPECT_EQ (columns[3].getWidth(), 56);

    // A negative weight from a damaged style counts as 0 instead of eating the other columns.
    styles.setProperty ("presetBrowserCategoryColumnFlex", -5, nullptr);
    const auto damaged = browser.getColumnBounds ({ 0, 0, 640, 100 });
    EXPECT_EQ (damaged[0].getWidth(), 0);
    EXPECT_GT (damaged[1].getWidth(), 0);
    EXPECT_GT (damaged[3].getWidth(), 0);
}

// Gives the style tree values no layout can use as they stand and checks that the child components
// still lie inside the browser and that painting completes.
TEST (AppPresetBrowser, AHostileStyleLaysOutWithinTheBrowser)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Project project ({ { "A", "USER", "warm" }, { "B" } });
    juce::ValueTree styles (IDs::DIALOGSTYLES);

    // The values mix numbers and text, since a style property may hold either: not-a-number,
    // infinities, the limits of int, and sizes far beyond them. Switching the metadata editor on
    // brings its huge height into the layout as well.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, juce::var>> {
             { "CornerRadius", "nan" }, { "BorderThickness", 1.0e30 }, { "PresetRowHeight", 2147483647 },
             { "HeaderHeight", "99999999999" }, { "DialogWidthPadding", -2147483647 }, { "ShadowRadius", "inf" },
             { "SectionGap", 2147483647 }, { "MetadataEditorHeight", 2147483647 }, { "ShowMetadataEditor", true },
             { "TitleFontSize", "1e300" }, { "PresetColumnFlex", 1.0e38 }, { "SectionLabelFontSize", -1.0e38 } })
        styles.setProperty (juce::Identifier (juce::String ("presetBrowser") + key), value, nullptr);

    AppPresetBrowser browser (*project.instrument, styles);

    // The second size is tiny, so the layout is also tried where there is hardly any room to share
    // out.
    for (const auto size : { juce::Point<int> (900, 600), juce::Point<int> (60, 40) })
    {
        browser.setSize (size.x, size.y);

        // Hidden children are visited too. A child with no room may have empty bounds, but must
        // not reach outside the browser.
        for (auto* child : browser.getChildren())
            EXPECT_TRUE (browser.getLocalBounds().contains (child->getBounds()) || child->getBounds().isEmpty())
                << child->getName() << " " << child->getBounds().toString();

        // Painting into an image runs the drawing code with the extreme fonts, radii and line
        // widths. No pixel is compared; the call just has to return.
        juce::Image picture (juce::Image::ARGB, size.x, size.y, true);
        juce::Graphics g (picture);
        browser.paintEntireComponent (g, false);
    }
}

// A preset whose stored category is "ALL" must not add a second entry of that name. FACTORY is
// listed because of "B", which has no category.
TEST (AppPresetBrowser, APresetStoredUnderAllIsListedThereOnce)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Project project ({ { "A", "ALL" }, { "B" } });
    AppPresetBrowser browser (*project.instrument, {});

    EXPECT_EQ (browser.getCategories(), strings ({ "ALL", "FACTORY" }));
    EXPECT_EQ (browser.getCurrentCategory(), "ALL");
    EXPECT_EQ (browser.getPresetRowNames(), strings ({ "A", "B" }));
}

TEST (AppPresetBrowser, Screenshot)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Project project ({ { "Init" }, { "Warm Pad", "Pads", "warm, soft" }, { "Glass Pad", "Pads", "bright" },
                       { "Sub Bass", "Bass", "Bass;Lead|bass" } });
    // Preset 2 is "Glass Pad", which gives the category Pads a second folder.
    project.preset (2).setProperty (IDs::presetFolder, "Evolving", nullptr);
    juce::ValueTree styles (IDs::DIALOGSTYLES);
    styles.setProperty ("presetBrowserShowMetadataEditor", true, nullptr);
    // Selected before the browser is made, because the selected preset decides the category it
    // opens in.
    project.instrument->selectPreset (1);
    pumpMessages();

    juce::Component host;
    host.setSize (1100, 760);
    AppPresetBrowser browser (*project.instrument, styles);
    browser.setBounds (host.getLocalBounds());
    host.addAndMakeVisible (browser);

    Velmora::Testing::saveScreenshot (host, "preset-browser.png");
    EXPECT_EQ (browser.getCurrentCategory(), "Pads");
}

TEST (AppPresetBrowser, CategoryAndFolderNamesWithBarsOrQuotesReadBackAsTyped)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    // The bar separates names in the stored text and the quote protects them, so these names try
    // each character alone, together and within other text.
    const char* names[] = { "Big | Pads", "Say \"Hi\"", "\"", "Odd \" | mix", "|", "Plain" };

    for (const auto& property : { IDs::userPresetCategories, IDs::userPresetFolders })
    {
        SCOPED_TRACE (property.toString());
        Project project ({ { "A" } });
        auto instrument = project.instrument->getInstrumentState();

        for (const auto* name : names)
            PresetMetadata::addToUserList (instrument, property, name);

        // Each name once, as typed, also after a save and a load (the text is all that is kept).
        const auto expected = strings ({ "Big | Pads", "Say \"Hi\"", "\"", "Odd \" | mix", "|", "Plain" });
        EXPECT_EQ (PresetMetadata::getUserList (instrument, property), expected) << instrument[property].toString();

        // Copies just the property, after a trip through XML, into a new tree. Anything the list
        // kept outside its text would be lost here.
        juce::ValueTree reread (IDs::INSTRUMENT);
        reread.setProperty (property, juce::ValueTree::fromXml (*instrument.createXml())[property], nullptr);
        EXPECT_EQ (PresetMetadata::getUserList (reread, property), expected);

        // Adding the same names again must find each one already stored, which works only if the
        // quoted text is read back exactly.
        for (const auto* name : names)
            PresetMetadata::addToUserList (instrument, property, name);

        EXPECT_EQ (PresetMetadata::getUserList (instrument, property), expected);
    }

    // Lists stored before names were quoted read as they did.
    juce::ValueTree older (IDs::INSTRUMENT);
    // Unquoted text is still split at the bars: " Keys " is trimmed, the empty entry between two
    // bars is skipped and the repeated "Keys" is dropped.
    older.setProperty (IDs::userPresetCategories, " Keys |Pads||Keys", nullptr);
    EXPECT_EQ (PresetMetadata::getUserList (older, IDs::userPresetCategories), strings ({ "Keys", "Pads" }));

    // Through the browser's dialog.
    Project project ({ { "A" } });
    AppPresetBrowser browser (*project.instrument, {});
    browser.getButton ("New Category").triggerClick();
    ASSERT_TRUE (pumpUntil ([&browser] { return browser.getPendingDialog() != nullptr; }));
    browser.getPendingDialog()->getTextEditor ("name")->setText ("Keys | \"Soft\"");
    answerDialog (browser, "Create");
    EXPECT_EQ (browser.getCategories(), strings ({ "ALL", "Keys | \"Soft\"", "FACTORY" }));
}

TEST (AppPresetBrowser, CategoryAndFolderRowsPaintTheStyleColoursWithTheirFixedAlphas)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Project project ({ { "A", "Pads" } });
    juce::ValueTree styles (IDs::DIALOGSTYLES);
    // The colour is written as alpha, red, green, blue. Its alpha 0x80 is 128, so a fill that kept
    // it, or multiplied it with the fixed one, would miss the 76 expected below.
    styles.setProperty ("presetBrowserSelectedItemColor", "803d7cb9", nullptr);   // an alpha of its own
    AppPresetBrowser browser (*project.instrument, styles);
    browser.setSize (1000, 700);

    for (auto* list : { &browser.getCategoryList(), &browser.getFolderList() })
    {
        // The rows are painted through the model directly, so the result does not depend on the
        // list's scroll position or on what it has selected.
        auto* model = list->getModel();
        ASSERT_NE (model, nullptr);

        // Starts from a fully transparent image, so the alpha of a pixel is that of what the row
        // painted there.
        const auto paintRow = [model] (int row, bool selected)
        {
            juce::Image image (juce::Image::ARGB, 200, 24, true);
            juce::Graphics g (image);
            model->paintListBoxItem (row, g, 200, 24, selected);
            return image;
        };

        // The selected fill is the style's colour at alpha 76, whatever alpha it has.
        const auto selected = paintRow (0, true);
        EXPECT_EQ (selected.getPixelAt (2, 2).getAlpha(), 76);
        const auto fill = selected.getPixelAt (2, 2);
        // The image stores colours multiplied by their alpha in 8 bits, so some precision is lost
        // at alpha 76. Red 0x3d is 61, is stored as 18 and reads back as about 60, hence the
        // tolerance of 2.
        EXPECT_NEAR (fill.getRed(), 0x3d, 2);
        EXPECT_NEAR (fill.getGreen(), 0x7c, 2);
        EXPECT_NEAR (fill.getBlue(), 0xb9, 2);

        // Unselected rows fill nothing; rows past the names draw nothing at all.
        EXPECT_EQ (paintRow (0, false).getPixelAt (2, 2).getAlpha(), 0);

        // Painted as selected, so that a row wrongly accepted would show its fill at the tested
        // pixel.
        for (int row : { -1, model->getNumRows(), model->getNumRows() + 3 })
        {
            const auto empty = paintRow (row, true);
            EXPECT_EQ (empty.getPixelAt (2, 2).getAlpha(), 0) << row;
        }

        // The unselected text is drawn at alpha 217 at most.
        const auto text = paintRow (0, false);
        // The edges of letters are smoothed and fainter than their strokes, so the strongest pixel
        // stands for the text's own alpha. The lower bound shows that text was drawn at all.
        int maxAlpha = 0;

        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 200; ++x)
                maxAlpha = juce::jmax (maxAlpha, (int) text.getPixelAt (x, y).getAlpha());

        EXPECT_GT (maxAlpha, 100);
        EXPECT_LE (maxAlpha, 217);
    }
}
}
