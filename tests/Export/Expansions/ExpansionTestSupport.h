// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the tests of the Expansions page and its dialogs: a temporary expansions root, an
// open project with presets, samples and a face, and helpers that work the page like a user.
#pragma once

#include "App/ProjectTestSupport.h"
#include "App/ShellRig.h"

#include "export/Expansions/AddPresetsDialog.h"
#include "export/Expansions/CreateExpansionDialog.h"
#include "export/Expansions/ExpansionBrowser.h"

#include "Parameters/Expansion.h"
#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/ProjectTree.h"
#include "Support/ImageFiles.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace Velmora::Testing
{
    /** The child of `root` (at any depth) of type T whose name or button text is `text`. */
    template <typename T>
    T* findChild (juce::Component& root, const juce::String& text)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* found = dynamic_cast<T*> (child))
            {
                if constexpr (std::is_base_of_v<juce::Button, T>)
                {
                    if (found->getButtonText() == text)
                        return found;
                }
                else if (found->getName() == text)
                {
                    return found;
                }
            }

            if (auto* nested = findChild<T> (*child, text))
                return nested;
        }

        return nullptr;
    }

    /** A project of its own with presets whose samples are real files. */
    struct ExpansionProject
    {
        TempFolder files;
        juce::ValueTree project = createProjectState();
        InstrumentParameters parameters { project.getChildWithName (IDs::INSTRUMENT) };

        /** Appends a preset with one layer holding one sample per given file. */
        void addPreset (const juce::String& name, const juce::Array<juce::File>& samples)
        {
            auto preset = createPresetState (name);
            auto layer = createLayerState (0, "Layer");

            for (int i = 0; i < samples.size(); ++i)
                layer.appendChild (createSampleState (i, samples[i], 60, 0, 127, 0, 127), nullptr);

            preset.appendChild (layer, nullptr);
            project.getChildWithName (IDs::INSTRUMENT).appendChild (preset, nullptr);
        }

        /** A generated tone in `folder` (relative to the project's files). */
        juce::File tone (const juce::String& relativePath, int numSamples = 2048)
        {
            const auto file = files / relativePath;
            EXPECT_TRUE (writeToneWav (file, numSamples)) << relativePath;
            return file;
        }

        juce::File image (const juce::String& relativePath, juce::Colour colour, juce::ImageFileFormat& format)
        {
            const auto file = files / relativePath;
            file.getParentDirectory().createDirectory();
            juce::Image picture (juce::Image::RGB, 24, 16, true);
            picture.clear (picture.getBounds(), colour);
            EXPECT_TRUE (writeImageFile (picture, file, format)) << relativePath;
            return file;
        }
    };

    /** The page over a manager of a temporary root and a project, on screen, with a fake
        banner chooser and a recorder of opened folders. */
    struct BrowserRig
    {
        ScopedDisplayLock displayLock;
        TempFolder rootParent;
        juce::File root = rootParent / "Expansions";
        ExpansionManager manager;
        ExpansionProject project;
        FakeFileChooser chooser;
        std::unique_ptr<ExpansionBrowser> browser;
        juce::Array<juce::File> openedFolders;
        juce::Array<Expansion*> chosen;
        int chosenCalls = 0;
        juce::uint32 time = 1000;

        BrowserRig()
        {
            root.createDirectory();
            manager.setExpansionsFolder (root);
            makeBrowser();
        }

        ~BrowserRig()
        {
            browser = nullptr;
            pump (20);
        }

        void makeBrowser()
        {
            browser = std::make_unique<ExpansionBrowser> (manager, project.parameters);
            browser->setFileChooser (&chooser);
            browser->openFolder = [this] (const juce::File& folder) { openedFolders.add (folder); };
            browser->onExpansionSelected = [this] (Expansion* pack) { chosen.add (pack); ++chosenCalls; };
            browser->setSize (900, 560);
            browser->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            browser->setTopLeftPosition (30, 30);
            browser->setVisible (true);
        }

        /** A pack made as the program makes one, with the named preset files (and a skin). */
        Expansion* addPack (const juce::String& name, const juce::String& author, const juce::String& description,
                            int presets = 0, bool skin = false)
        {
            auto* pack = manager.createExpansion (name, author, "1.0", description);
            EXPECT_NE (pack, nullptr) << name;

            if (pack == nullptr)
                return nullptr;

            for (int i = 0; i < presets; ++i)
                pack->expansionFolder.getChildFile ("Presets/P" + juce::String (i) + ".xml")
                    .replaceWithText (createPresetState ("P" + juce::String (i)).toXmlString());

            if (skin)
                pack->expansionFolder.getChildFile ("GUI/skin.xml").replaceWithText ("<GUI/>");

            browser->rebuildCards();
            return pack;
        }

        /** A click (or double-click) on card `index`, through the window's peer. */
        void clickCard (int index, int clicks = 1)
        {
            auto* card = browser->getCards()[index];
            ASSERT_NE (card, nullptr) << index;
            const auto at = browser->getLocalPoint (card, card->getLocalBounds().getCentre()).toFloat();
            auto* peer = browser->getPeer();
            ASSERT_NE (peer, nullptr);

            for (int i = 0; i < clicks; ++i)
            {
                for (const int mods : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
                {
                    time += 20;
                    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (mods),
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time, {}, 0);
                }
            }

            // The next click must not count as part of this one.
            time += 2000;
        }

        void click (const juce::String& buttonText)
        {
            auto* button = browser->getButton (buttonText);
            ASSERT_NE (button, nullptr) << buttonText;
            button->triggerClick();
            pump (10);
        }

        /** The open dialog's form of type T, or null. */
        template <typename T>
        T* form() const
        {
            auto* window = browser->getDialogWindow();
            return window != nullptr ? dynamic_cast<T*> (window->getContentComponent()) : nullptr;
        }

        /** Types the fields of the open create form ("Name", "Author", ...) and clicks a button. */
        void fillCreateForm (const std::vector<std::pair<juce::String, juce::String>>& fields)
        {
            auto* dialog = form<CreateExpansionDialog>();
            ASSERT_NE (dialog, nullptr);

            for (const auto& [field, text] : fields)
            {
                auto* editor = findChild<juce::TextEditor> (*dialog, field);
                ASSERT_NE (editor, nullptr) << field;
                editor->setText (text);
            }
        }

        void clickInForm (const juce::String& buttonText)
        {
            auto* window = browser->getDialogWindow();
            ASSERT_NE (window, nullptr);
            auto* button = findChild<juce::TextButton> (*window->getContentComponent(), buttonText);
            ASSERT_NE (button, nullptr) << buttonText;
            button->triggerClick();
            pump (10);
        }

        /** Clicks a button of the page's open alert and waits until it has gone. */
        void answerAlert (const juce::String& buttonText)
        {
            auto* alert = browser->getAlertWindow();
            ASSERT_NE (alert, nullptr) << "no alert is open";
            alert->triggerButtonClick (buttonText);
            ASSERT_TRUE (pumpUntil ([&] { return browser->getAlertWindow() != alert; }));
        }

        bool dialogClosed() { return pumpUntil ([&] { return browser->getDialogWindow() == nullptr; }); }
    };
}
