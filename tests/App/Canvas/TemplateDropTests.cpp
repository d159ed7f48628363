// SPDX-License-Identifier: GPL-3.0-or-later
// Selection templates saved and pasted, and the drops of the designer's browsers.
#include "App/Canvas/CanvasTestSupport.h"

#include "canvas/Canvas/DropCaptions.h"
#include "designer/Templates/TemplateBrowser.h"
#include "shell/Startup/DefaultGuiTemplate.h"

#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Support/ForeignNames.h"
#include "Support/InvalidUtf8.h"

#include <unistd.h>

namespace TemplateDropTests
{
using namespace CanvasTests;

namespace
{
    const juce::Identifier templateType { "Template" };

    // Empties the folder before handing it out, so templates saved by an earlier test are neither
    // listed nor trigger the question about replacing a file. Subfolders are left alone.
    juce::File templatesFolder()
    {
        auto folder = FileUtil::getTemplatesDirectory();

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            file.deleteFile();

        return folder;
    }

    // New elements are appended, so this is the one added last. On an empty tree the index is -1,
    // for which JUCE returns an invalid tree instead of failing.
    juce::ValueTree lastChild (const CanvasRig& rig)
    {
        return rig.gui().getChild (rig.gui().getNumChildren() - 1);
    }

    // Builds the kind of description that the browsers attach to a drag. The var takes shared
    // ownership of the object, which is freed along with the last var that refers to it.
    juce::var describe (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        auto* object = new juce::DynamicObject();

        for (const auto& [key, value] : values)
            object->setProperty (key, value);

        return juce::var (object);
    }

    // Follows the order of a JUCE drag: the target is asked first and gets the drop only if it
    // accepts. A test that expects no change therefore passes whether the canvas refuses the drag
    // or ignores the drop.
    void drop (GUIView& canvas, const juce::var& description, juce::Point<int> at)
    {
        const juce::DragAndDropTarget::SourceDetails details (description, nullptr, at);

        if (canvas.isInterestedInDragSource (details))
            canvas.itemDropped (details);
    }

    juce::File writePicture (const juce::String& name, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        const auto file = Velmora::Testing::getSandboxHome().getChildFile ("pictures").getChildFile (name);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (Velmora::Testing::writeImageFile (image, file));
        return file;
    }

    /** A template with a panel, a button that toggles it and a tabbed container with a member. */
    juce::ValueTree panelTemplate()
    {
        juce::ValueTree tree (templateType);
        tree.setProperty ("version", 1, nullptr);

        // The panel at (100, 100) is also the top-left corner of the whole group, so the paste
        // point can be checked on the panel alone. The order of the four children matters too, as
        // the paste test finds them by position.
        auto panel = createPanelContainerState (0, 100, 100, {});
        panel.setProperty (IDs::panelId, "oldpanel", nullptr);
        tree.appendChild (panel, nullptr);

        auto button = createButtonState (0, 0, 120, 150, 1000, 492);
        // The button refers to the panel twice, once as the panel it toggles and once as the panel
        // it sits in. A paste has to renew both references together with the panel's own id.
        button.setProperty (IDs::panelId, "oldpanel", nullptr);
        button.setProperty (IDs::parentPanelId, "oldpanel", nullptr);
        tree.appendChild (button, nullptr);

        auto tabbed = createTabbedContainerState (0, 0, 400, 100, 300, 200);
        tree.appendChild (tabbed, nullptr);

        auto member = knob (0, 420, 150);
        // This is the id of the first tab of container 0. The knob is tied to its page by this
        // text alone, so it would lose the page if a paste renewed the tab's id without it.
        member.setProperty (IDs::parentTabId, "container_0_tab_0", nullptr);
        tree.appendChild (member, nullptr);
        return tree;
    }
}

//==============================================================================
TEST (SelectionTemplate, SavesALegalNameWithThumbnailAndTheBrowserListsItAtOnce)
{
    const auto folder = templatesFolder();
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    rig.gui().appendChild (knob (0, 100, 100), nullptr);
    canvas.selectComponent (1, false);

    TemplateBrowser browser;
    // The callback is static and holds a reference to a local browser. It is reset right after the
    // save, because a later save would otherwise call into a browser that no longer exists.
    TemplateBrowser::onTemplatesChanged = [&browser] { browser.refreshTemplateList(); };
    // The outer spaces are trimmed, and the slash and the colon are dropped as they have no place
    // in a file name, which leaves "abc".
    canvas.saveSelectionTemplateAs (" a/b:c ");
    TemplateBrowser::onTemplatesChanged = nullptr;

    const auto file = folder.getChildFile ("abc.vlmraTemplate");
    ASSERT_TRUE (file.existsAsFile());
    const auto picture = juce::ImageFileFormat::loadFrom (folder.getChildFile ("abc.png"));
    // The thumbnail is 256 px square whatever the size of the selection, here a single knob.
    EXPECT_EQ (picture.getWidth(), 256);
    EXPECT_EQ (picture.getHeight(), 256);
    EXPECT_TRUE (picture.hasAlphaChannel());

    const auto saved = juce::ValueTree::fromXml (file.loadFileAsString());
    EXPECT_TRUE (saved.hasType (templateType));
    EXPECT_EQ ((int) saved["version"], 1);
    ASSERT_EQ (saved.getNumChildren(), 1);
    // The saved tree is read with JUCE's index from 0, while rig.child counts from 1, so both name
    // the same knob.
    EXPECT_TRUE (saved.getChild (0).isEquivalentTo (rig.child (1)));

    ASSERT_EQ (browser.getTemplateFiles().size(), 1);
    EXPECT_EQ (browser.getTemplateFiles()[0], file);
    EXPECT_TRUE (browser.getThumbnails()[0].isValid());
}

TEST (SelectionTemplate, TheNameWindowSavesWhatIsTypedAndCancelSavesNothing)
{
    struct Case { const char* name; int button; bool saved; };
    // The number is the result the window closes with: 1 confirms and 0 cancels. A name of nothing
    // but spaces is trimmed to an empty one and is not saved, even when confirmed.
    const Case cases[] = { { "viaWindow", 1, true }, { "cancelled", 0, false }, { "   ", 1, false } };

    const auto folder = templatesFolder();
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    rig.gui().appendChild (knob (0, 100, 100), nullptr);
    canvas.selectComponent (1, false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        canvas.saveSelectionAsTemplate();
        auto* window = dynamic_cast<juce::AlertWindow*> (canvas.getPendingDialog());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "Save Template");

        // A second request while the window is open is ignored.
        canvas.saveSelectionAsTemplate();
        EXPECT_EQ (canvas.getPendingDialog(), window);

        window->getTextEditor ("name")->setText (c.name);
        window->exitModalState (c.button);
        // The result of a closed window arrives through the message loop, so the file can be
        // checked only once the canvas has let go of the dialog.
        ASSERT_TRUE (AppTests::pumpUntil ([&canvas] { return canvas.getPendingDialog() == nullptr; }));
        EXPECT_EQ (folder.getChildFile (juce::String (c.name).trim() + ".vlmraTemplate").existsAsFile(), c.saved);
    }
}

TEST (SelectionTemplate, CaptureAreaIsTheUnionWidenedByEightOnTheCanvas)
{
    const juce::Rectangle<int> canvas (0, 0, 1000, 492);
    // Eight pixels are added on each side: 100 - 8 = 92 and 54 + 16 = 70. At the origin the area
    // would start at -8 and is cut at the canvas edge, which leaves 62. A selection that lies
    // wholly off the canvas leaves nothing after the cut, so the whole canvas is used instead.
    EXPECT_EQ (GUIView::templateCaptureArea ({ 100, 100, 54, 54 }, canvas), juce::Rectangle<int> (92, 92, 70, 70));
    EXPECT_EQ (GUIView::templateCaptureArea ({ 0, 0, 54, 54 }, canvas), juce::Rectangle<int> (0, 0, 62, 62));
    EXPECT_EQ (GUIView::templateCaptureArea ({ 2000, 2000, 10, 10 }, canvas), canvas);
}

TEST (SelectionTemplate, NothingSelectedWritesNothing)
{
    const auto folder = templatesFolder();
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    rig.gui().appendChild (knob (0, 100, 100), nullptr);

    // The name is a legal one and the canvas holds a knob, so the missing selection is the sole
    // reason for writing nothing.
    canvas.saveSelectionTemplateAs ("empty");

    EXPECT_FALSE (folder.getChildFile ("empty.vlmraTemplate").exists());
}

TEST (SelectionTemplate, ASelectionHoldingATextTheReaderRefusesIsNotSavedAndTheTextIsNamed)
{
    const auto folder = templatesFolder();
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    // The three escaped bytes in the middle of the text are not valid UTF-8. The label itself can
    // be held in the project, and the refusal comes when it is about to be saved.
    rig.gui().appendChild (createLabelState (0, 1, 100, 100, 800, 600, 15.0,
                                             Velmora::Testing::stringHolding ("Kick \xED\xA0\x80 Audio")), nullptr);
    canvas.selectComponent (1, false);

    canvas.saveSelectionTemplateAs ("label");

    EXPECT_FALSE (folder.getChildFile ("label.vlmraTemplate").exists());
    // The thumbnail must not be left behind either, or the folder would hold a picture without its
    // template.
    EXPECT_FALSE (folder.getChildFile ("label.png").exists());
    auto* notice = dynamic_cast<juce::AlertWindow*> (canvas.getPendingDialog());
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), "Template Not Saved");
    notice->exitModalState (0);
    ASSERT_TRUE (AppTests::pumpUntil ([&canvas] { return canvas.getPendingDialog() == nullptr; }));
}

TEST (SelectionTemplate, SavingOverAnExistingTemplateAsksFirst)
{
    const auto folder = templatesFolder();
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    rig.gui().appendChild (knob (0, 100, 100), nullptr);
    rig.gui().appendChild (knob (1, 300, 100), nullptr);
    const auto file = folder.getChildFile ("twice.vlmraTemplate");

    canvas.selectComponent (1, false);
    canvas.saveSelectionTemplateAs ("twice");
    ASSERT_TRUE (file.existsAsFile());
    // The folder was emptied at the start, so this first save asks nothing. Its content is the
    // reference for telling whether a later save replaced the file.
    const auto first = file.loadFileAsString();

    struct Case { const char* name; int answer; bool replaced; };
    // The order of the rows matters. Both compare with the first content, so the cancelled save
    // has to run while the file still holds it.
    const Case cases[] = { { "cancel keeps the old template", 0, false }, { "replace writes the new one", 1, true } };

    // The second knob has another index and position, so a replaced file is sure to differ from
    // the first one.
    canvas.selectComponent (2, false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        canvas.saveSelectionTemplateAs ("twice");
        auto* question = dynamic_cast<juce::AlertWindow*> (canvas.getPendingDialog());
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getName(), "Replace Template");
        question->exitModalState (c.answer);
        ASSERT_TRUE (AppTests::pumpUntil ([&canvas] { return canvas.getPendingDialog() == nullptr; }));
        EXPECT_EQ (file.loadFileAsString() != first, c.replaced);
    }
}

TEST (SelectionTemplate, PastingTwiceRenewsPanelAndTabIdsAndTheirReferencesFollow)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    const auto tree = panelTemplate();

    juce::StringArray panelIds;

    // The same template is pasted twice into one canvas, the second time 200 px further right. The
    // second round shows that ids and indices are also kept apart from those of the first.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        // Pasted children are appended, so this count is the position of the first of them, and
        // the other three follow in the template's order.
        const auto before = rig.gui().getNumChildren();
        canvas.pasteTemplate (tree, { 10 + 200 * round, 20 });
        ASSERT_EQ (rig.gui().getNumChildren(), before + 4);

        const auto panel = rig.gui().getChild (before);
        const auto button = rig.gui().getChild (before + 1);
        const auto tabbed = rig.gui().getChild (before + 2);
        const auto member = rig.gui().getChild (before + 3);

        const auto panelId = panel[IDs::panelId].toString();
        // A new id has 32 characters. The old one has 8, so an id that was merely copied fails
        // here already.
        EXPECT_EQ (panelId.length(), 32);
        EXPECT_NE (panelId, "oldpanel");
        EXPECT_EQ (button[IDs::panelId].toString(), panelId);
        EXPECT_EQ (button[IDs::parentPanelId].toString(), panelId);
        panelIds.add (panelId);

        const auto newTab = tabbed.getChildWithName (IDs::TABS).getChild (0)[IDs::tabId].toString();
        EXPECT_EQ (newTab.length(), 32);
        EXPECT_EQ (member[IDs::parentTabId].toString(), newTab);

        // The common top-left corner lands on the paste point.
        EXPECT_EQ ((int) panel[IDs::x], 10 + 200 * round);
        EXPECT_EQ ((int) panel[IDs::y], 20);
        // The template says index 0 both times. The second paste has to move on to 1, because 0 is
        // already taken by the first.
        EXPECT_EQ ((int) member[IDs::knobIndex], round);
        EXPECT_EQ ((int) panel[IDs::index], round);
    }

    EXPECT_NE (panelIds[0], panelIds[1]);
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Paste Template");

    VUndoManager::getInstance()->undo();
    // One undo takes back the whole second paste, so four of the eight elements remain. A LAYERS
    // child, if the tree has one, is counted on top of them.
    EXPECT_EQ (rig.gui().getNumChildren(), 4 + (rig.gui().getChildWithName (IDs::LAYERS).isValid() ? 1 : 0));
}

TEST (SelectionTemplate, PasteIgnoresAWholeGuiTemplate)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    auto tree = panelTemplate();
    juce::ValueTree gui (IDs::GUI);
    // The content is that of the template which pastes well above, so the type of the root is all
    // that can make the paste refuse it.
    gui.copyPropertiesAndChildrenFrom (tree, nullptr);

    canvas.pasteTemplate (gui, { 10, 10 });

    EXPECT_EQ (rig.gui().getNumChildren(), 0);
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
}

//==============================================================================
TEST (CanvasDrops, ComponentIdsAddTheirKinds)
{
    struct Case { int id; juce::Identifier type; };
    // A new rig for each id keeps the last child unambiguous, since nothing but this one drop has
    // added to the tree.
    const Case cases[] = { { 14, IDs::VisualEQ }, { 15, IDs::TABBEDCONTAINER }, { 16, IDs::PanelContainer }, { 1, IDs::KNOB } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        CanvasRig rig (makeProject());
        auto& canvas = rig.build();

        drop (canvas, describe ({ { "source", "ComponentBrowser" }, { "componentId", c.id } }), { 50, 50 });

        ASSERT_GT (rig.gui().getNumChildren(), 0);
        EXPECT_TRUE (lastChild (rig).hasType (c.type)) << lastChild (rig).getType().toString();
    }
}

TEST (CanvasDrops, AKnobJoinsAPanelOnlyBelowItsTitleBarAndATabbedPageWhereItShows)
{
    struct Case { const char* name; int belowTop; bool joins; };
    // The panel's top is at y = 60, so the drops land at y = 80 and y = 100. The first still hits
    // the title bar and leaves the knob free on the canvas, and the second hits the panel's
    // content.
    const Case cases[] = { { "20 px below the top", 20, false }, { "40 px below the top", 40, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CanvasRig rig (makeProject());
        auto& canvas = rig.build();
        canvas.addPanelContainer (100, 60);
        const auto panelId = lastChild (rig)[IDs::panelId].toString();

        drop (canvas, describe ({ { "source", "ComponentBrowser" }, { "componentId", 1 } }), { 150, 60 + c.belowTop });

        EXPECT_TRUE (lastChild (rig).hasType (IDs::KNOB));
        // A property that is not set reads as an empty string, so the same comparison also covers
        // the knob that joins nothing.
        EXPECT_EQ (lastChild (rig)[IDs::parentPanelId].toString(), c.joins ? panelId : juce::String());
    }

    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    canvas.addTabbedContainer (400, 50);
    auto* container = dynamic_cast<VTabbedContainerDesign*> (canvas.getElements (ElementKind::tabbedContainer)[0]);
    // The second page is brought to the front, so that a drop which always took the first page
    // would be noticed.
    container->getTabbedComponent()->setCurrentTabIndex (1);

    drop (canvas, describe ({ { "source", "ComponentBrowser" }, { "componentId", 2 } }), { 450, 150 });
    EXPECT_EQ (lastChild (rig)[IDs::parentTabId].toString(), "container_0_tab_1");

    // Id 16 adds a panel container, which does not become a member of the page even though it is
    // dropped at the same point as the element before it.
    drop (canvas, describe ({ { "source", "ComponentBrowser" }, { "componentId", 16 } }), { 450, 150 });
    EXPECT_FALSE (lastChild (rig).hasProperty (IDs::parentTabId));
}

TEST (CanvasDrops, EffectComponentIsLinkedAndCaptioned)
{
    struct Case { const char* parameter; bool linked; };
    // The parameter has to match exactly, including its case. An unknown one does not stop the
    // drop: the knob and its caption are still added, just without a link.
    const Case cases[] = { { "reverbMix", true }, { "ReverbMix", false }, { "noSuchParameter", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        CanvasRig rig (makeProject());
        auto& canvas = rig.build();

        drop (canvas, describe ({ { "source", "FXComponentBrowser" }, { "componentType", "knob" },
                                  { "linkedParameter", c.parameter }, { "name", "Mix" }, { "category", "Reverb" } }),
              { 200, 100 });

        const auto knobNode = rig.gui().getChildWithName (IDs::KNOB);
        EXPECT_EQ (knobNode[IDs::linkID].toString(), c.linked ? juce::String (c.parameter) : juce::String());

        const auto label = lastChild (rig);
        EXPECT_TRUE (label.hasType (IDs::LABEL));
        EXPECT_EQ (label[IDs::text].toString(), "Reverb: Mix");
        // The caption goes below the knob, 56 px under the drop point: 100 + 56 = 156. It is
        // appended after the knob, which is why it is the last child.
        EXPECT_EQ ((int) label[IDs::y], 156);
        EXPECT_EQ ((int) label[IDs::w], 60);
    }
}

TEST (CanvasDrops, ModuleDropLaysKnobsOutInRowsOfFourWithCaptions)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    const juce::StringArray components { "delayMix", "delayTimeMSec", "delayFeedbackPct", "delaySync",
                                         "delayDivision", "reverbMix", "reverbSize", "reverbDamping" };
    juce::Array<juce::var> list;

    for (const auto& name : components)
        list.add (name);

    drop (canvas, describe ({ { "source", "FXModuleBrowser" }, { "moduleId", "Time FX Rack" }, { "components", list } }),
          { 100, 100 });

    juce::StringArray knobs, captions;

    // The children are read in tree order, so the joined texts check the order in which the
    // elements were added as well as their values.
    for (const auto& child : rig.gui())
    {
        if (child.hasType (IDs::KNOB))
            knobs.add (child[IDs::x].toString() + "," + child[IDs::y].toString() + " " + child[IDs::linkID].toString());
        else if (child.hasType (IDs::LABEL))
            captions.add (child[IDs::text].toString());
    }

    // Columns are 70 px apart and rows 82 px. The fifth knob starts the second row, back at x =
    // 100 and at y = 100 + 82 = 182.
    EXPECT_EQ (knobs.joinIntoString ("|"),
               "100,100 delayMix|170,100 delayTimeMSec|240,100 delayFeedbackPct|310,100 delaySync|"
               "100,182 delayDivision|170,182 reverbMix|240,182 reverbSize|310,182 reverbDamping");
    // The module's id comes first as a heading. A parameter without a short form, such as
    // delaySync, keeps its full name behind the prefix.
    EXPECT_EQ (captions.joinIntoString ("|"),
               "Time FX Rack|Dly:Mix|Dly:Time|Dly:FB|Dly:delaySync|Dly:delayDivision|Rev:Mix|Rev:Size|Rev:Damp");
}

TEST (CanvasDrops, FilmstripOnAKnobStaticImageAndBackground)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    rig.gui().appendChild (knob (0, 100, 100), nullptr);
    // 64 frames of 128 px stacked on top of each other make the height of 8192, which matches the
    // frame data sent with the drop.
    const auto strip = writePicture ("strip.png", 128, 8192);
    const auto wide = writePicture ("wide.png", 1000, 20);
    const auto background = writePicture ("back.png", 100, 50);

    drop (canvas, describe ({ { "source", "AssetBrowser" }, { "assetKind", "FilmstripImage" },
                              { "file", strip.getFullPathName() }, { "frameHeight", 128 }, { "numFrames", 64 } }),
          { 120, 120 });
    const auto knobNode = rig.child (1);
    // The drop point lies on the knob, so the strip goes to that knob instead of adding an
    // element, and the knob takes on the size of one frame.
    EXPECT_EQ ((int) knobNode[IDs::w], 128);
    EXPECT_EQ ((int) knobNode[IDs::h], 128);
    EXPECT_EQ ((int) knobNode[IDs::frameHeight], 128);
    EXPECT_EQ ((int) knobNode[IDs::imageWidth], 128);
    EXPECT_EQ (knobNode[IDs::stripImagePath].toString(), strip.getFullPathName());

    drop (canvas, describe ({ { "source", "AssetBrowser" }, { "assetKind", "StaticImage" },
                              { "file", wide.getFullPathName() } }), { 600, 300 });
    EXPECT_TRUE (lastChild (rig).hasType (IDs::STATICIMAGE));
    // The picture is 1000 x 20. Its width is limited to 400, and its height is raised to 24, above
    // even the height of the file.
    EXPECT_EQ ((int) lastChild (rig)[IDs::w], 400);
    EXPECT_EQ ((int) lastChild (rig)[IDs::h], 24);

    // Set without the undo manager, so this path is the state before the drop and not a step of
    // its own. The undo below has to bring it back.
    rig.gui().setProperty (IDs::bgImagePath, "/before.png", nullptr);
    drop (canvas, describe ({ { "source", "AssetBrowser" }, { "assetKind", "BackgroundImage" },
                              { "file", background.getFullPathName() } }), { 10, 10 });
    EXPECT_EQ (rig.gui()[IDs::bgImagePath].toString(), background.getFullPathName());
    EXPECT_TRUE ((bool) rig.gui()[IDs::bgImageOnOff]);

    VUndoManager::getInstance()->undo();
    EXPECT_EQ (rig.gui()[IDs::bgImagePath].toString(), "/before.png");
}

TEST (CanvasDrops, DropsTrustNothingTheyCarry)
{
    const auto folder = templatesFolder();
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();

    const auto outside = Velmora::Testing::getSandboxHome().getChildFile ("elsewhere.vlmraTemplate");
    // The content is a valid template, so its place outside the templates folder is the one thing
    // that can get it refused.
    outside.replaceWithText (panelTemplate().toXmlString());
    const auto inside = folder.getChildFile ("good.vlmraTemplate");
    inside.replaceWithText (panelTemplate().toXmlString());
    auto foreign = panelTemplate();
    foreign.appendChild (juce::ValueTree ("SOMETHING"), nullptr);
    const auto withForeignChild = folder.getChildFile ("foreign.vlmraTemplate");
    withForeignChild.replaceWithText (foreign.toXmlString());
    const auto damaged = folder.getChildFile ("damaged.vlmraTemplate");
    damaged.replaceWithText ("<Template version=\"1\"><KNOB x=");
    folder.getParentDirectory().getChildFile ("sneaky.vlmraTemplate").replaceWithText (panelTemplate().toXmlString());
    // The text of this path begins with the templates folder, but the ".." leads to an existing,
    // valid template one level above it. Comparing the beginning of the path would let it through.
    const auto sneaky = folder.getFullPathName() + "/../sneaky.vlmraTemplate";
    const auto notAnImage = Velmora::Testing::getSandboxHome().getChildFile ("notes.txt");
    notAnImage.replaceWithText ("hello");

    struct Case { const char* name; juce::var description; };
    const Case refused[] = {
        { "template outside the folder", describe ({ { "source", "TemplateBrowser" }, { "templateFile", outside.getFullPathName() } }) },
        { "template above the folder", describe ({ { "source", "TemplateBrowser" }, { "templateFile", sneaky } }) },
        { "damaged template", describe ({ { "source", "TemplateBrowser" }, { "templateFile", damaged.getFullPathName() } }) },
        { "relative template path", describe ({ { "source", "TemplateBrowser" }, { "templateFile", "good.vlmraTemplate" } }) },
        { "text file as image", describe ({ { "source", "AssetBrowser" }, { "assetKind", "StaticImage" }, { "file", notAnImage.getFullPathName() } }) },
        { "missing image", describe ({ { "source", "AssetBrowser" }, { "assetKind", "BackgroundImage" }, { "file", "/no/such.png" } }) },
        { "unknown source", describe ({ { "source", "Elsewhere" }, { "componentId", 1 } }) },
        { "not an object", juce::var ("ComponentBrowser") },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        // All rows share one canvas, so its tree has to stay empty through the whole table.
        drop (canvas, c.description, { 50, 50 });
        EXPECT_EQ (rig.gui().getNumChildren(), 0);
        EXPECT_FALSE (rig.gui().hasProperty (IDs::bgImagePath));
    }

    // Any existing file is taken by the drag: the drop decodes it and names the one that is no
    // picture to the user.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

    drop (canvas, describe ({ { "source", "TemplateBrowser" }, { "templateFile", inside.getFullPathName() } }), { 50, 50 });
    EXPECT_EQ (rig.gui().getNumChildren(), 4);
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Paste Template");

    // A child of the template that is no element comes along as it is, in the same step.
    drop (canvas, describe ({ { "source", "TemplateBrowser" }, { "templateFile", withForeignChild.getFullPathName() } }), { 50, 50 });
    // The second template has five children, the four known ones and the foreign one: 4 + 5 = 9.
    // The single undo below removes all five and leaves the first paste in place.
    EXPECT_EQ (rig.gui().getNumChildren(), 9);
    EXPECT_TRUE (rig.gui().getChildWithName ("SOMETHING").isValid());
    VUndoManager::getInstance()->undo();
    EXPECT_EQ (rig.gui().getNumChildren(), 4);
}

TEST (CanvasDrops, ATemplateReachedThroughALinkIsTakenOnlyWhereItLies)
{
    // The folder a template lies in is told by its real path. A link in the templates folder
    // may lead elsewhere, also to a folder whose name is no UTF-8 (no string can hold that
    // path, so it is compared as the system spells it).
    const auto folder = templatesFolder();
    const auto home = Velmora::Testing::getSandboxHome();
    const auto xml = panelTemplate().toXmlString().toStdString();
    // The template inside and the one outside have the same valid content, so the outcome of a row
    // depends on where its link leads.
    ASSERT_TRUE (folder.getChildFile ("kept.vlmraTemplate").replaceWithText (xml));
    ASSERT_TRUE (home.getChildFile ("outside.vlmraTemplate").replaceWithText (xml));

    struct Case { std::string label; std::string target; bool taken; };
    std::vector<Case> cases {
        { "a link to a template in the folder", folder.getChildFile ("kept.vlmraTemplate").getFullPathName().toStdString(), true },
        { "a link to a template outside it", home.getChildFile ("outside.vlmraTemplate").getFullPathName().toStdString(), false },
    };

    for (const auto& form : Velmora::Testing::systemTextForms())
    {
        // The folder name is handled as raw bytes in a std::string from its creation to the link's
        // target, so it is never converted to a juce::String on the way.
        ASSERT_TRUE (Velmora::Testing::makeRawFolder (home, form.bytes));
        ASSERT_TRUE (Velmora::Testing::makeRawFile (home, form.bytes + "/t.vlmraTemplate", xml));
        cases.push_back ({ std::string ("a link into a folder named in ") + form.label, Velmora::Testing::rawPathIn (home, form.bytes + "/t.vlmraTemplate"), false });
    }

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.label);
        // The folder is emptied once, before the loop, so each link needs a name of its own.
        // symlink fails if the name already exists.
        const auto link = folder.getChildFile ("link" + juce::String ((int) i) + ".vlmraTemplate");
        ASSERT_EQ (::symlink (c.target.c_str(), link.getFullPathName().toRawUTF8()), 0);

        CanvasRig rig (makeProject());
        auto& canvas = rig.build();
        drop (canvas, describe ({ { "source", "TemplateBrowser" }, { "templateFile", link.getFullPathName() } }), { 50, 50 });

        EXPECT_EQ (rig.gui().getNumChildren(), c.taken ? 4 : 0);
    }
}

TEST (CanvasDrops, AWholeFaceKeptAsATemplateIsLeftAlone)
{
    // The template list also shows the whole face the program keeps there ("Default"): the
    // paste takes selection templates only, so dropping it changes nothing.
    const auto folder = templatesFolder();
    // The folder has just been emptied, so the face is missing and really is written here. It lies
    // where templates are accepted, which means that its place cannot be the reason for leaving it
    // alone.
    ASSERT_TRUE (DefaultGuiTemplate::writeIfMissing (folder));
    const auto face = folder.getChildFile (DefaultGuiTemplate::fileName);

    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    drop (canvas, describe ({ { "source", "TemplateBrowser" }, { "templateFile", face.getFullPathName() } }), { 30, 40 });

    EXPECT_EQ (rig.gui().getNumChildren(), 0);
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
}

TEST (CanvasDrops, ModuleCaptionsCarryTheModulesPrefix)
{
    struct Case { const char* component; const char* caption; };
    // The start of a parameter's name picks the prefix, and the rest is shortened where a short
    // form exists, so eqLowGain becomes "EQ:Low". If there is none, the full name follows the
    // prefix, as in "Trm:tremoloWaveform". A name that belongs to no known module, such as
    // someLevel, comes back unchanged and without a prefix.
    const Case cases[] = {
        { "delayFeedbackPct", "Dly:FB" }, { "reverbDamping", "Rev:Damp" }, { "delaySync", "Dly:delaySync" },
        { "tremoloWaveform", "Trm:tremoloWaveform" }, { "tremoloRate", "Trm:Rate" },
        { "flangerMix", "Flg:Mix" }, { "flangerFeedback", "Flg:FB" }, { "autoPanDepth", "Pan:Depth" },
        { "eqLowGain", "EQ:Low" }, { "drive", "Drv:Drive" }, { "visualEQEnabled", "VEQ:visualEQEnabled" },
        { "someLevel", "someLevel" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DropCaptions::captionFor (c.component), c.caption) << c.component;
}
}
