// SPDX-License-Identifier: GPL-3.0-or-later
// The Playground inside the program: where the navigation, the menus and the export lead to
// it, and its engine on the program's audio device while the page is shown.
#include "App/AppTestSupport.h"
#include "App/Playground/PlaygroundTestSupport.h"
#include "App/ShellRig.h"

#include "playground/Playground.h"
#include "playground/Tester/PluginPanel.h"

#include "shell/Layout/AppNavigation.h"

#include "Support/ImageFiles.h"

#include <gtest/gtest.h>

namespace PlaygroundHubTests
{
using namespace Velmora::Testing;

namespace
{
    // Builds the program with a page whose file chooser is a fake, and keeps a pointer to that
    // page. The factory captures `this`, so an instance must stay where it was built.
    struct PlaygroundShell
    {
        PlaygroundShell() : rig ({}, makeServices()) {}

        ShellServices makeServices()
        {
            ShellServices services;
            services.makePlayground = [this]
            {
                auto made = std::make_unique<Playground> (std::make_unique<FakeFileChooser>());
                page = made.get();
                return made;
            };
            return services;
        }

        MainComponent& hub() { return rig.hub(); }

        // Does not own the page. It must be declared before `rig`: members are initialised in this
        // order, and building `rig` may call the factory that sets it. Declared after, its own
        // initialiser would put it back to null.
        Playground* page = nullptr;
        ShellRig rig;
    };
}

TEST (PlaygroundInTheProgram, TheNavigationTheMenusAndTheExportLeadToThePage)
{
    PlaygroundShell shell;
    auto& hub = shell.hub();
    // The page exists as soon as the program is built, but hidden, so the tests can reach its
    // engine before any navigation.
    ASSERT_NE (shell.page, nullptr);
    EXPECT_FALSE (shell.page->isVisible());

    auto* button = hub.getNavigation()->getButtonForPage (MainComponent::playgroundPage);
    ASSERT_NE (button, nullptr);
    EXPECT_TRUE (button->isEnabled());
    EXPECT_EQ (button->getButtonText(), "Playground");
    // `triggerClick` only posts a message, so the click takes effect while messages are pumped.
    button->triggerClick();
    pump (20);
    EXPECT_EQ (hub.getCurrentPage(), MainComponent::playgroundPage);
    EXPECT_TRUE (shell.page->isShowing());
    EXPECT_TRUE (hub.isPlaygroundRendering());
    EXPECT_EQ (shell.page->getHeight(), pageHeight (hub));
    saveScreenshot (hub, "playground-in-program.png");

    for (const auto* menuName : { "View", "Window" })
    {
        SCOPED_TRACE (menuName);
        // Leaves the page before each menu is tried; otherwise the final check would pass without
        // the item doing anything. Leaving must also stop the engine's rendering.
        hub.setPage (MainComponent::homePage);
        EXPECT_FALSE (hub.isPlaygroundRendering());

        const auto menu = hub.getMenuForIndex (menuName);
        const auto* item = AppTests::findMenuItem (menu, "Open Playground");
        ASSERT_NE (item, nullptr);
        EXPECT_TRUE (item->isEnabled);

        // A JUCE menu item carries either its own action or a command ID, and both are followed
        // here. The `false` runs the command at once, so the page can be checked without pumping.
        if (item->action)
            item->action();
        else
            hub.getCommandManager().invokeDirectly (item->itemID, false);

        EXPECT_EQ (hub.getCurrentPage(), MainComponent::playgroundPage);
    }

    // The export hands its instrument over: the page is shown with it as the source.
    hub.setPage (MainComponent::settingsPage);
    // Hands over a copy of the hub's state, with a name and type 0, which the panel shows as an
    // instrument. No page change is asked for: the call itself has to leave the settings page.
    hub.sendToPlayground (hub.getState().createCopy(), "My Keys", 0);
    EXPECT_EQ (hub.getCurrentPage(), MainComponent::playgroundPage);
    EXPECT_EQ (shell.page->getTester().getStatus(), "Loaded: My Keys");
    EXPECT_EQ (shell.page->getTester().getInfo(), "Type: Instrument");
    EXPECT_EQ (shell.page->getEngine().getMode(), PlaygroundEngine::instrumentMode);
    ASSERT_NE (shell.page->getEngine().getInstrument(), nullptr) << "the engine renders through the hub's engine host";

    press (shell.page->getTester().getTestButton());
    EXPECT_EQ (shell.page->getTester().getStatus(), "Testing plugin audio...");
}

TEST (PlaygroundInTheProgram, WhileShownItsEngineRendersTheDevicesBlocksWithTheHubsMidi)
{
    PlaygroundShell shell;
    auto& hub = shell.hub();
    auto* device = shell.rig.device;
    ASSERT_NE (device, nullptr);
    auto& engine = shell.page->getEngine();

    // The device's start reached the engine.
    EXPECT_EQ (engine.getSampleRate(), TestAudioDevice::sampleRate);
    EXPECT_EQ (engine.getBlockSize(), TestAudioDevice::blockSize);

    // Mode 2 passes the input through, which the hub's own path never does.
    engine.setMode (PlaygroundEngine::inputMode);

    // A constant level in both inputs makes the output tell which path rendered the block: 0.25
    // when the engine passes the input through, 0 when the hub's own path runs.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < TestAudioDevice::blockSize; ++i)
            device->input.setSample (c, i, 0.25f);

    // The mode is already set to pass the input on, so silence here shows that the engine is left
    // out while another page is shown.
    hub.setPage (MainComponent::homePage);
    EXPECT_EQ (device->renderBlock().getSample (0, 100), 0.0f);

    hub.setPage (MainComponent::playgroundPage);
    EXPECT_EQ (device->renderBlock().getSample (0, 100), 0.25f);

    // The on-screen keyboard and the MIDI inputs play the engine's source.
    hub.getKeyboardState().noteOn (1, 62, 0.9f);
    device->renderBlock();
    bool heard = false;

    // Searches all events for note 62 instead of expecting a single one, since the block may carry
    // other MIDI as well.
    for (const auto metadata : engine.getBlockMidi())
        heard = heard || (metadata.getMessage().isNoteOn() && metadata.getMessage().getNoteNumber() == 62);

    EXPECT_TRUE (heard);
    // Releases the key so that the note is not held through the capture that follows.
    hub.getKeyboardState().noteOff (1, 62, 0.0f);

    // A capture runs while the page is shown and ends when asked.
    int samplesCaptured = -1;
    engine.onCaptureAudio = [&] (const juce::AudioBuffer<float>& audio) { samplesCaptured = audio.getNumSamples(); };
    engine.startCapture();
    device->renderBlock();
    device->renderBlock();
    EXPECT_TRUE (engine.stopCapture());
    EXPECT_EQ (samplesCaptured, 2 * TestAudioDevice::blockSize);
}
}
