// SPDX-License-Identifier: GPL-3.0-or-later
// The designer's browsers: the element-kind tree, the images and fonts pages, the template
// browser and its drawer.
#include "App/AppTestSupport.h"

#include "designer/Assets/ComponentTreeBrowser.h"
#include "designer/Assets/FontPage.h"
#include "designer/Assets/GuiAssetsBrowser.h"
#include "designer/Assets/ImagesBrowserPage.h"
#include "designer/Templates/TemplateDrawer.h"

#include "shell/Services/FileChooserService.h"

#include "Parameters/FileUtil.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

namespace DesignerBrowsersTests
{
namespace
{
    using Page = GuiAssetsBrowser::ImagesBrowserPage;

    /** Answers every request with the files it was given. */
    struct FakeChooser final : FileChooserService
    {
        // A save request gets no answer: the callback is dropped, so a test that saved through
        // this chooser would see nothing happen.
        void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, Callback) override {}

        // Hands over the first prepared file, or an empty juce::File when none was prepared.
        void chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, Callback callback) override
        {
            callback (answer.isEmpty() ? juce::File() : answer[0]);
        }

        // Records the request and runs the callback before returning. Once a test sees lastTitle
        // filled on the message thread, the caller has therefore also finished with the answer.
        void chooseFilesToOpen (const juce::String& title, const juce::File& folder, const juce::String& patterns,
                                MultipleCallback callback) override
        {
            lastTitle = title;
            lastFolder = folder;
            lastPatterns = patterns;
            callback (answer);
        }

        // Set by the test before the request. Its files are passed on unchecked, so it may name
        // one that does not exist.
        juce::Array<juce::File> answer;
        juce::String lastTitle, lastPatterns;
        juce::File lastFolder;
    };

    // Gives a test an empty folder of its own below the sandbox home. Tests pass different names,
    // so they do not see each other's files.
    juce::File freshFolder (const juce::String& name)
    {
        auto folder = Velmora::Testing::getSandboxHome().getChildFile ("browsers").getChildFile (name);
        // Leftovers must go first, because the tests compare exact listings and counts.
        Velmora::Platform::deleteRecursively (folder);
        folder.createDirectory();
        return folder;
    }

    // Writes a plain picture of the given size, making its parent folders as needed. Returning the
    // file lets a call stand directly in a list of chooser answers; a failed write is reported,
    // but the test goes on.
    juce::File writePicture (const juce::File& file, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::teal);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (Velmora::Testing::writeImageFile (image, file));
        return file;
    }

    // A selection of just this row, in the form a list box passes to its drag description. The end
    // of a juce::Range is exclusive, hence row + 1.
    juce::SparseSet<int> rowsOf (int row)
    {
        juce::SparseSet<int> rows;
        rows.addRange ({ row, row + 1 });
        return rows;
    }

    // Reads a property as text. A missing key, or a void description, gives an empty string, so
    // the comparison fails with a readable message.
    juce::String text (const juce::var& description, const char* key)
    {
        return description.getProperty (key, {}).toString();
    }
}

//==============================================================================
TEST (ComponentTreeBrowser, EntriesCarryTheirKindNumbersAndCategoriesCarryNothing)
{
    ComponentTreeBrowser browser;
    auto& root = browser.getRoot();

    juce::StringArray rows;

    for (int i = 0; i < root.getNumSubItems(); ++i)
    {
        auto* category = dynamic_cast<ComponentTreeBrowser::Item*> (root.getSubItem (i));
        // A tree item with a void description cannot be dragged, which keeps categories off the
        // canvas.
        EXPECT_TRUE (category->getDragSourceDescription().isVoid());
        EXPECT_TRUE (category->isOpen());

        for (int j = 0; j < category->getNumSubItems(); ++j)
        {
            auto* entry = dynamic_cast<ComponentTreeBrowser::Item*> (category->getSubItem (j));
            const auto description = entry->getDragSourceDescription();
            EXPECT_EQ (text (description, "source"), "ComponentBrowser");
            // Each entry becomes one text such as "Controls/Knob=1", so a single comparison covers
            // its category, name and number.
            rows.add (category->name + "/" + entry->name + "=" + text (description, "componentId"));
        }
    }

    // This fixes the order as well as the numbers. The numbers do not follow from the position: 9,
    // 10, 12 and 14 are absent, and the last entry has 13.
    EXPECT_EQ (rows.joinIntoString ("|"),
               "Controls/Knob=1|Controls/Fader=2|Controls/Button=3|Controls/Drop-down=4|Controls/Label=5|"
               "Meters/Meter=6|Meters/VU Meter=7|Meters/Spectrum Analyzer=8|Meters/MIDI Meter=11|"
               "Containers/Tabbed Container=15|Containers/Panel Container=16|Containers/Expansion Browser=17|"
               "Containers/Preset Browser=18|Media/Static Image=13");
    EXPECT_FALSE (browser.getTree().isRootItemVisible());
}

//==============================================================================
TEST (ImagesBrowserPage, PicturesAreDescribedByTheirShapeAndFolder)
{
    struct Case { const char* name; int w, h; const char* folder; const char* kind; int frames, frameHeight; };
    // A side that is a whole multiple of the other gives the frames: 64x640 and 640x64 are both 10
    // frames 64 high, and 800x400 is 2 frames 400 high. 100x150 does not divide evenly and stays
    // one frame of 150. A Backgrounds folder in the path, in either letter case, changes the kind
    // to BackgroundImage but not the frame count. A picture without a size counts as one static
    // frame of height 0.
    const Case cases[] = {
        { "vertical strip", 64, 640, "Knobs", "FilmstripImage", 10, 64 },
        { "horizontal strip", 640, 64, "Knobs", "FilmstripImage", 10, 64 },
        { "plain picture", 100, 150, "UI", "StaticImage", 1, 150 },
        { "square picture", 80, 80, "UI", "StaticImage", 1, 80 },
        { "two frames outside Backgrounds", 800, 400, "UI", "FilmstripImage", 2, 400 },
        { "in backgrounds", 800, 400, "backgrounds", "BackgroundImage", 2, 400 },
        { "below Backgrounds", 800, 400, "Backgrounds/Dark", "BackgroundImage", 2, 400 },
        { "undecodable", 0, 0, "UI", "StaticImage", 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Nothing is created under this path; the description follows from the size in the entry
        // and the folder names alone.
        const auto folder = juce::File ("/assets/Images").getChildFile (c.folder);
        const Page::ImageEntry entry { "p.png", folder.getChildFile ("p.png").getFullPathName(), false, {}, c.w, c.h };
        const auto description = Page::describeImage (entry, folder);

        EXPECT_EQ (text (description, "source"), "AssetBrowser");
        EXPECT_EQ (text (description, "assetKind"), c.kind);
        EXPECT_EQ ((int) description.getProperty ("numFrames", {}), c.frames);
        EXPECT_EQ ((int) description.getProperty ("frameHeight", {}), c.frameHeight);
        EXPECT_EQ ((int) description.getProperty ("imageWidth", {}), c.w);
        // The category is the last folder name only, so a picture in Backgrounds/Dark has the
        // category "Dark" although its kind comes from the parent.
        EXPECT_EQ (text (description, "category"), folder.getFileName());
    }

    // A folder entry has no description and so cannot be dragged.
    EXPECT_TRUE (Page::describeImage ({ "Knobs", "/assets/Images/Knobs", true, {}, 0, 0 }, juce::File ("/assets/Images")).isVoid());
}

TEST (ImagesBrowserPage, ListsFoldersThenPicturesAndNavigatesWithinTheRoot)
{
    FakeChooser chooser;
    const auto root = freshFolder ("images");
    root.getChildFile ("Knobs").createDirectory();
    // The upper-case extension checks that pictures are matched without regard to letter case.
    writePicture (root.getChildFile ("b.PNG"), 64, 640);
    writePicture (root.getChildFile ("Knobs").getChildFile ("k.png"), 10, 10);
    // A file with a picture's extension is listed even if it cannot be decoded, with the size 0x0.
    // The SVG file below is not listed at all.
    root.getChildFile ("a.webp").replaceWithText ("not a picture");
    root.getChildFile ("c.svg").replaceWithText ("<svg/>");

    Page page (root, chooser);

    juce::StringArray names;

    for (const auto& entry : page.getEntries())
        names.add (entry.name + (entry.isFolder ? "/" : " " + juce::String (entry.width) + "x" + juce::String (entry.height)));

    // Folders come before pictures whatever their names: "Knobs" precedes "a.webp". The rows used
    // below follow this order, with 0 the folder and 1 the undecodable file.
    EXPECT_EQ (names.joinIntoString ("|"), "Knobs/|a.webp 0x0|b.PNG 64x640");
    EXPECT_FALSE (page.getBackButton().isEnabled());
    // At the root the path text is the root folder's own name; one level down it is "Knobs",
    // without the root in front.
    EXPECT_EQ (page.getPathText(), "images");

    const auto undecodable = rowsOf (1);
    const auto description = page.getDragSourceDescription (undecodable);
    EXPECT_EQ (text (description, "assetKind"), "StaticImage");
    EXPECT_EQ ((int) description.getProperty ("frameHeight", {}), 0);
    EXPECT_TRUE (page.getDragSourceDescription (rowsOf (0)).isVoid());

    page.openEntry (0);
    EXPECT_EQ (page.getCurrentFolder(), root.getChildFile ("Knobs"));
    EXPECT_TRUE (page.getBackButton().isEnabled());
    EXPECT_EQ (page.getPathText(), "Knobs");

    page.goBack();
    // The second step back starts at the root and must stay there instead of climbing to the
    // parent folder.
    page.goBack();
    EXPECT_EQ (page.getCurrentFolder(), root);
}

TEST (ImagesBrowserPage, ImportCopiesUnderAFreeName)
{
    FakeChooser chooser;
    const auto root = freshFolder ("import");
    const auto source = freshFolder ("import-source");
    // Both names are taken before the import, so each of the two readable sources collides with a
    // file in the root.
    writePicture (root.getChildFile ("knob.png"), 10, 10);
    writePicture (root.getChildFile ("knob1.png"), 10, 10);
    // The last file is never written, so the import meets a source that does not exist and has to
    // carry on without it.
    chooser.answer = { writePicture (source.getChildFile ("knob.png"), 12, 12),
                       writePicture (source.getChildFile ("knob1.png"), 12, 12),
                       source.getChildFile ("gone.png") };

    Page page (root, chooser);
    // triggerClick only posts the click, so the messages have to be pumped before the chooser is
    // asked.
    page.getImportButton().triggerClick();
    ASSERT_TRUE (AppTests::pumpUntil ([&chooser] { return chooser.lastTitle.isNotEmpty(); }));
    EXPECT_EQ (chooser.lastTitle, "Import Images");
    EXPECT_EQ (chooser.lastFolder, root);
    EXPECT_EQ (chooser.lastPatterns, "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp");

    // A taken name gets a number: knob.png is copied as knob2.png. A name that already ends in a
    // digit gets an underscore first, so knob1.png becomes knob1_2.png and not knob12.png.
    EXPECT_TRUE (root.getChildFile ("knob2.png").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("knob1_2.png").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("gone.png").exists());
    // The import copies and does not move: the source is still in place.
    EXPECT_TRUE (source.getChildFile ("knob.png").existsAsFile());
    // Two pictures from before and two copies; the page lists the new ones without being told to
    // refresh.
    EXPECT_EQ ((int) page.getEntries().size(), 4);
}

TEST (ImagesBrowserPage, NewFolderNamesMakeOneFolderInsideTheCurrentOne)
{
    struct Case { const char* name; bool made; };
    // Spaces around a name are trimmed, and a name that is then empty is refused. So are the two
    // dot names and names with a slash, backslash or colon, which could lead out of the current
    // folder or name no plain folder.
    const Case cases[] = {
        { "Dials", true }, { "  Spaced  ", true }, { "   ", false }, { "", false }, { "..", false }, { ".", false },
        { "../escape", false }, { "a/b", false }, { "a\\b", false }, { "c:d", false },
    };

    FakeChooser chooser;
    const auto root = freshFolder ("folders");
    Page page (root, chooser);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Counted recursively from the parent of the root, so a folder made beside the root, as
        // "../escape" would do, shows up too. Other tests' folders may lie there, hence the
        // difference and not a fixed total.
        const auto before = root.getParentDirectory().findChildFiles (juce::File::findDirectories, true).size();
        page.createFolderNamed (c.name);
        const auto after = root.getParentDirectory().findChildFiles (juce::File::findDirectories, true).size();

        EXPECT_EQ (after - before, c.made ? 1 : 0);
        // The check on its own must agree with what createFolderNamed just did.
        EXPECT_EQ (Page::checkNewFolderName (c.name).wasOk(), c.made);

        if (c.made)
        {
            EXPECT_TRUE (root.getChildFile (juce::String (c.name).trim()).isDirectory());
        }
    }

    EXPECT_FALSE (root.getParentDirectory().getChildFile ("escape").exists());
}

TEST (GuiAssetsBrowser, MakesTheAssetFoldersAndShowsThreePages)
{
    FakeChooser chooser;
    // Constructing the browser is all that happens before the asset folders are checked below.
    GuiAssetsBrowser browser (&chooser);
    browser.setSize (320, 600);

    const auto assets = GuiAssetsBrowser::getUserAssetsFolder();

    for (const auto* path : { "Images/UI", "Images/Knobs", "Images/Buttons", "Images/Backgrounds", "Text", "User" })
        EXPECT_TRUE (assets.getChildFile (path).isDirectory()) << path;

    EXPECT_EQ (browser.getTabs().getTabNames().joinIntoString ("|"), "Components|Images|Fonts");

    auto& fonts = browser.getFontPage();
    // The installed fonts differ between machines, so the unfiltered count is the measure for the
    // later comparison.
    const auto all = fonts.getShownFonts().size();
    EXPECT_GT (all, 0);
    fonts.getSearch().setText ("zzzz-no-such-font", true);
    EXPECT_TRUE (AppTests::pumpUntil ([&fonts] { return fonts.getShownFonts().isEmpty(); }));
    // A search of spaces only counts as no filter and brings back the full list.
    fonts.getSearch().setText ("  ", true);
    EXPECT_TRUE (AppTests::pumpUntil ([&fonts, all] { return fonts.getShownFonts().size() == all; }));

    const auto description = fonts.getDragSourceDescription (rowsOf (0));
    EXPECT_EQ (text (description, "assetKind"), "Font");
    EXPECT_EQ (text (description, "fontName"), fonts.getShownFonts()[0]);
}

TEST (GuiAssetsBrowser, Screenshot)
{
    FakeChooser chooser;
    const auto root = freshFolder ("shot");
    root.getChildFile ("Knobs").createDirectory();
    root.getChildFile ("Backgrounds").createDirectory();
    writePicture (root.getChildFile ("knob_strip.png"), 64, 640);
    writePicture (root.getChildFile ("panel.png"), 300, 120);

    GuiAssetsBrowser browser (&chooser);
    // A separate page on the prepared folder puts known pictures in the screenshot; the browser
    // beside it uses the user's asset folder.
    Page page (root, chooser);
    page.setSize (300, 360);
    browser.setSize (300, 360);
    AppTests::pumpMessages (50);

    // Two views 300 wide with a gap of 10 between them: the second starts at 310, and the total is
    // 610.
    juce::Image both (juce::Image::ARGB, 610, 360, true);
    {
        // The inner block ends the drawing context before the image is saved.
        juce::Graphics g (both);
        g.drawImageAt (browser.createComponentSnapshot (browser.getLocalBounds()), 0, 0);
        g.drawImageAt (page.createComponentSnapshot (page.getLocalBounds()), 310, 0);
    }

    Velmora::Testing::saveImage (both, "designer_assets_browser.png");
}

//==============================================================================
TEST (TemplateBrowser, ListsTemplatesInPathOrderWithThumbnailsAndDeletesBoth)
{
    // This directory is fixed and not made for the test, so files already in it would upset the
    // counts below.
    const auto folder = FileUtil::getTemplatesDirectory();

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        file.deleteFile();

    // Written in the order b, a, so the listing can only pass by sorting.
    folder.getChildFile ("b.vlmraTemplate").replaceWithText ("<Template version=\"1\"/>");
    folder.getChildFile ("a.vlmraTemplate").replaceWithText ("<Template version=\"1\"/>");
    writePicture (folder.getChildFile ("a.png"), 256, 256);
    // A picture that cannot be decoded leaves its template listed, with an invalid thumbnail in
    // the same position.
    folder.getChildFile ("b.png").replaceWithText ("broken");
    folder.getChildFile ("notes.txt").replaceWithText ("x");

    TemplateBrowser browser;

    ASSERT_EQ (browser.getTemplateFiles().size(), 2);
    EXPECT_EQ (browser.getTemplateFiles()[0].getFileName(), "a.vlmraTemplate");
    EXPECT_TRUE (browser.getThumbnails()[0].isValid());
    EXPECT_FALSE (browser.getThumbnails()[1].isValid());

    const auto description = browser.getDragSourceDescription (rowsOf (1));
    EXPECT_EQ (text (description, "source"), "TemplateBrowser");
    EXPECT_EQ (text (description, "templateFile"), folder.getChildFile ("b.vlmraTemplate").getFullPathName());
    // Two templates occupy rows 0 and 1, so row 2 is past the end and gives a void description.
    EXPECT_TRUE (browser.getDragSourceDescription (rowsOf (2)).isVoid());

    // Deleting a template also removes the picture of the same name and updates the list, so b
    // moves to index 0.
    browser.deleteTemplate (browser.getTemplateFiles()[0]);
    EXPECT_FALSE (folder.getChildFile ("a.png").exists());
    EXPECT_FALSE (folder.getChildFile ("a.vlmraTemplate").exists());
    EXPECT_EQ (browser.getTemplateFiles().size(), 1);

    // With its picture already gone, the second template must still be deleted.
    folder.getChildFile ("b.png").deleteFile();
    browser.deleteTemplate (browser.getTemplateFiles()[0]);
    EXPECT_EQ (browser.getTemplateFiles().size(), 0);
}

TEST (TemplateDrawer, StateFileDecidesWhetherItOpensAndToggleWritesIt)
{
    struct Case { const char* content; bool expanded; };
    // Only "1" opens the drawer, with or without a line break after it. Other text leaves it
    // closed, and so does a missing file, which nullptr stands for here.
    const Case cases[] = { { "1\n", true }, { "1", true }, { "0", false }, { "yes", false }, { nullptr, false } };

    const auto state = TemplateDrawer::getStateFile();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content != nullptr ? c.content : "no file");
        // Without this, the nullptr case would find the file of the case before it.
        state.deleteFile();

        if (c.content != nullptr)
        {
            state.getParentDirectory().createDirectory();
            state.replaceWithText (c.content);
        }

        // Made only after the file is in place, since the state has to be known as soon as the
        // drawer is constructed.
        TemplateDrawer drawer;
        EXPECT_EQ (drawer.isExpanded(), c.expanded);
        EXPECT_EQ (drawer.getBrowser().isVisible(), c.expanded);
    }

    // With no state file the drawer starts closed, so the first toggle opens it and the callback
    // receives true.
    state.deleteFile();
    TemplateDrawer drawer;
    bool told = false;
    drawer.onExpandedChanged = [&told] (bool expanded) { told = expanded; };
    drawer.toggle();

    EXPECT_TRUE (told);
    // The file is written during the toggle itself, so the next drawer to be constructed would
    // open the same way.
    EXPECT_EQ (state.loadFileAsString(), "1");
    EXPECT_EQ (drawer.getToggleButton().getButtonText(), juce::String::fromUTF8 ("Templates \xe2\x96\xbc"));

    drawer.toggle();
    EXPECT_EQ (state.loadFileAsString(), "0");
}
}
