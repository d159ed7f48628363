// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ShellRig.h"

#include "designer/Panels/FXAssetPanel.h"
#include "shell/Startup/ProgramShutdown.h"

#include <gtest/gtest.h>

namespace ProgramShutdownTests
{
using namespace Velmora::Testing;

namespace
{
    /** Mouse events through the main window's peer, as a user's reach the hub. */
    class WindowMouse
    {
    public:
        explicit WindowMouse (juce::Component& mainWindow) : window (mainWindow) {}
        ~WindowMouse() { juce::ModifierKeys::currentModifiers = {}; }

        void send (juce::Component& target, juce::Point<float> where, juce::ModifierKeys mods)
        {
            time += 30;
            juce::ModifierKeys::currentModifiers = mods;
            window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, window.getLocalPoint (&target, where),
                                                mods, juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation, time, {}, 0);
        }

    private:
        juce::Component& window;
        juce::int64 time = juce::Time::currentTimeMillis();
    };
}

// The framework deletes its animator only after it has closed the display: whatever window the
// animator still holds then crashed the program at quit.
TEST (ProgramShutdown, LeavesNoWindowOfADragThatEndedJustBeforeTheQuit)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto windowsBefore = desktop.getNumComponents();
    const auto peersBefore = juce::ComponentPeer::getNumPeers();

    ShellRig rig ({}, withDesignerPanels());
    rig.hub().setPage (MainComponent::fxEditorPage);
    rig.hub().setLeftPanelHidden (false);
    pump (50);

    auto* panel = findShowing<FXAssetPanel> (rig.hub());
    ASSERT_NE (panel, nullptr);
    auto& tab = panel->getComponentsTab();
    auto& entry = tab.getItem (0);
    ASSERT_TRUE (entry.isShowing());

    // Dragged over the panel and let go where nothing takes it: the image moves back to the
    // entry for about a tenth of a second, in a window of its own.
    {
        WindowMouse mouse (*rig.window);
        const auto from = entry.getLocalBounds().getCentre().toFloat();
        const auto to = from.translated (40.0f, 60.0f);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        mouse.send (entry, from, {});
        mouse.send (entry, from, left);
        mouse.send (entry, from.translated (10.0f, 0.0f), left);
        mouse.send (entry, to, left);
        ASSERT_TRUE (tab.isDragAndDropActive());
        mouse.send (entry, to, {});
    }

    // No message is delivered before the quit, so the image is still on its way.
    ASSERT_TRUE (desktop.getAnimator().isAnimating());
    ASSERT_GT (desktop.getNumComponents(), windowsBefore + 1);

    shutDownProgram (rig.window);

    EXPECT_EQ (rig.window, nullptr);
    EXPECT_FALSE (desktop.getAnimator().isAnimating());
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
    EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peersBefore);
}
}
