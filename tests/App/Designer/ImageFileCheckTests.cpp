// SPDX-License-Identifier: GPL-3.0-or-later
// Files chosen or dropped as pictures are decoded first: one that is no picture is refused
// with a warning naming it, wherever it comes in, and nothing changes.
#include "App/Canvas/ElementsTestSupport.h"

#include "canvas/ElementBase/ImageFileCheck.h"
#include "canvas/Elements/VStaticImageDesign.h"
#include "designer/Assets/ImagesBrowserPage.h"
#include "designer/Properties/ImageFileButtons.h"
#include "shell/Services/FileChooserService.h"

#include "Parameters/GUITree.h"

namespace ImageFileCheckTests
{
using namespace ElementTests;

namespace
{
    /** Answers every request with one file. */
    struct OneFileChooser final : FileChooserService
    {
        void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, Callback) override {}
        // Calls back before it returns, so the code under test has its file by the time the click
        // or menu handler ends, and the chooser can live on the stack.
        void chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, Callback c) override { c (answer); }

        void chooseFilesToOpen (const juce::String&, const juce::File&, const juce::String&, MultipleCallback c) override
        {
            c (answers);
        }

        juce::File answer;
        juce::Array<juce::File> answers;
    };

    /** The title of the warning on show (empty when none), which is then closed. */
    juce::String closeWarning()
    {
        // The result is dropped on purpose: running into the limit of 500 only means that no
        // warning came up, and the cast below turns a null component into a null alert.
        AppTests::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 500);
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

        // Reached both when nothing is modal and when the modal component is no alert window, so
        // an empty title does not tell the two apart.
        if (alert == nullptr)
            return {};

        // The name is copied before the alert is dismissed, because the window may be deleted
        // while the messages below are pumped.
        const auto title = alert->getName();
        alert->exitModalState (0);
        AppTests::pumpMessages();
        return title;
    }

    juce::var assetDrop (const juce::String& kind, const juce::File& file)
    {
        // The new object is reference counted and goes into the returned var, which frees it with
        // its last copy.
        auto* description = new juce::DynamicObject();
        description->setProperty ("source", "AssetBrowser");
        description->setProperty ("assetKind", kind);
        description->setProperty ("file", file.getFullPathName());
        // Four frames of 20 add up to 80, the last size given to writeImage for the picture that
        // these drops carry.
        description->setProperty ("frameHeight", 20);
        description->setProperty ("numFrames", 4);
        return juce::var (description);
    }
}

TEST (ImageFileCheck, TheWarningNamesTheRefusedFiles)
{
    const juce::File one ("/tmp/notes.png"), two ("/tmp/song.wav");
    EXPECT_TRUE (ImageFileCheck::refusalText ({ one }).contains ("\"notes.png\""));
    EXPECT_TRUE (ImageFileCheck::refusalText ({ one }).contains (one.getFullPathName()));
    EXPECT_TRUE (ImageFileCheck::refusalText ({ one, two }).contains (two.getFullPathName()));
}

TEST (ImageFileCheck, AFileThatIsNoPictureIsRefusedWhereverItComesIn)
{
    // Declared ahead of the folder and the rigs, so it is destroyed after them.
    AppTests::ScopedUndoHistory history;
    Velmora::Testing::TempFolder folder;
    const auto picture = writeImage (folder.getFile(), "real", juce::Colours::teal, 40, 80);
    // The names end in .png and .jpg while the contents are text and a sound header, so a check of
    // the extension alone would let both through.
    const auto text = folder / "notes.png";
    const auto audio = folder / "tone.jpg";
    ASSERT_TRUE (text.replaceWithText ("not a picture"));
    // The length is passed because the header holds zero bytes, at which a plain string would end:
    // 4 bytes each for RIFF, the size, WAVE and "fmt " make 16.
    ASSERT_TRUE (audio.replaceWithData ("RIFF\x24\0\0\0WAVEfmt ", 16));

    struct Case
    {
        const char* label;
        std::function<void (CanvasRig&, const juce::File&)> choose;
    };

    // Six ways in, each tried with three files, give 18 runs. The drop at 600, 300 is clear of the
    // static image, which covers 100 by 100 from 200, 10; the drop at 30, 30 is aimed at the knob
    // placed at 10, 10.
    const Case cases[] = {
        { "the background row", [] (CanvasRig& rig, const juce::File& f)
          {
              // Declared before the row that is given its address, so it is destroyed after that
              // row.
              OneFileChooser chooser;
              chooser.answer = f;
              LoadBGButton row ("Load Background", rig.gui().getPropertyAsValue (IDs::bgImageName, nullptr),
                                rig.gui().getPropertyAsValue (IDs::bgImagePath, nullptr), &chooser);
              row.buttonClicked();
          } },
        { "an element's image row", [] (CanvasRig& rig, const juce::File& f)
          {
              OneFileChooser chooser;
              chooser.answer = f;
              auto knob = rig.child (1);
              // These values refer to the knob's own properties, so a stray write to the name, the
              // path or one of the sizes shows up when the whole face is compared afterwards.
              LoadImageButton::Values values { knob.getPropertyAsValue (IDs::stripImageName, nullptr),
                                               knob.getPropertyAsValue (IDs::stripImagePath, nullptr),
                                               knob.getPropertyAsValue (IDs::frameHeight, nullptr),
                                               knob.getPropertyAsValue (IDs::imageWidth, nullptr),
                                               knob.getPropertyAsValue (IDs::w, nullptr),
                                               knob.getPropertyAsValue (IDs::h, nullptr),
                                               knob.getPropertyAsValue (IDs::numFrames, nullptr) };
              LoadImageButton row ("Load film-strip knob", "Select a film strip knob image", values, true, &chooser);
              row.buttonClicked();
          } },
        { "a static image dropped", [] (CanvasRig& rig, const juce::File& f)
          { rig.canvas->itemDropped ({ assetDrop ("StaticImage", f), nullptr, { 600, 300 } }); } },
        { "a film strip dropped on a knob", [] (CanvasRig& rig, const juce::File& f)
          { rig.canvas->itemDropped ({ assetDrop ("FilmstripImage", f), nullptr, { 30, 30 } }); } },
        { "a background dropped", [] (CanvasRig& rig, const juce::File& f)
          { rig.canvas->itemDropped ({ assetDrop ("BackgroundImage", f), nullptr, { 300, 300 } }); } },
        { "a replacement asset", [] (CanvasRig& rig, const juce::File& f)
          {
              OneFileChooser chooser;
              chooser.answer = f;
              // The canvas outlives this function, so the pointer to the local chooser has to be
              // taken back before the chooser goes out of scope.
              rig.canvas->setFileChooser (&chooser);
              auto* image = designAt<VStaticImageDesign> (*rig.canvas, ElementKind::staticImage);
              image->handleMenuResult (DesignElement::actionReplaceAsset, 2);
              rig.canvas->setFileChooser (nullptr);
          } },
    };

    for (const auto& c : cases)
    {
        for (const auto& file : { text, audio, picture })
        {
            SCOPED_TRACE (juce::String (c.label) + ": " + file.getFileName());
            // Built anew for each run, so a picture taken in one run cannot change where the next
            // one starts.
            CanvasRig rig (projectWith ({ knob (0, 10, 10, "old_strip"),
                                          node (IDs::STATICIMAGE, { 200, 10, 100, 100 },
                                                { { &IDs::staticImageIndex, 0 }, { &IDs::staticImageName, "old" },
                                                  { &IDs::staticImagePath, "/old/old.png" } }) }));
            rig.build();
            // A deep copy is needed: a ValueTree is a handle to shared data, and a plain
            // assignment would change along with the face.
            const auto before = rig.gui().createCopy();

            c.choose (rig, file);
            const auto warning = closeWarning();

            if (file == picture)
            {
                // When no alert shows, closeWarning waits out its limit and gives an empty title,
                // which passes here too.
                EXPECT_NE (warning, ImageFileCheck::refusalTitle);
                EXPECT_FALSE (rig.gui().isEquivalentTo (before)) << "a picture is taken";
            }
            else
            {
                EXPECT_EQ (warning, ImageFileCheck::refusalTitle);
                EXPECT_TRUE (rig.gui().isEquivalentTo (before)) << "nothing changes";
                // The knob and the static image are still the only children, so no refused drop
                // has added an element.
                EXPECT_EQ (rig.gui().getNumChildren(), 2);
                EXPECT_FALSE (rig.canvas->getBackgroundImage().isValid());
            }
        }
    }
}

TEST (ImageFileCheck, AnImportTakesOnlyThePictures)
{
    // Two folders, so a file that turns up in the library can only have come through the import.
    Velmora::Testing::TempFolder library, source;
    const auto picture = writeImage (source.getFile(), "real", juce::Colours::teal);
    const auto text = source / "notes.png";
    ASSERT_TRUE (text.replaceWithText ("not a picture"));

    OneFileChooser chooser;
    // The refused file stands first, so the import has to carry on past it to reach the picture.
    chooser.answers = { text, picture };
    GuiAssetsBrowser::ImagesBrowserPage page (library.getFile(), chooser);
    // triggerClick posts the click as a message, so the import starts only once messages are
    // pumped below.
    page.getImportButton().triggerClick();
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return (library / "real.png").existsAsFile(); }));

    EXPECT_EQ (closeWarning(), ImageFileCheck::refusalTitle);
    EXPECT_FALSE ((library / "notes.png").exists());
    EXPECT_TRUE (text.existsAsFile()) << "the refused file stays where it is";
    EXPECT_EQ ((int) page.getEntries().size(), 1);
}
}
