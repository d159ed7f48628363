// SPDX-License-Identifier: GPL-3.0-or-later
// An instrument processor in this process over a face built for the test, and the rendered
// face over it. The container is put where a plug-in without a bundle looks last.
#pragma once

#include "FaceTestSupport.h"
#include "PluginTestSupport.h"
#include "Shared/PluginProcessor.h"
#include "Shared/VView.h"

#include "Utils/Platform.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Velmora::Testing
{
    class FaceFixture : public ::testing::Test
    {
    protected:
        const juce::File container = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                                         .getChildFile ("Thornquill/Velmora/PluginData.rom");

        void SetUp() override { container.deleteFile(); }
        void TearDown() override { container.deleteFile(); }

        /** A face of the given size with the test images: "strip" (a 64 x 640 knob strip),
            "cap" (fader cap), "on" and "off" (button states). */
        static juce::ValueTree makeGui (int width = 800, int height = 500)
        {
            auto gui = createGUIState();
            gui.setProperty (IDs::guiW, width, nullptr);
            gui.setProperty (IDs::guiH, height, nullptr);
            gui.setProperty (IDs::bgImageOnOff, false, nullptr);
            gui.appendChild (createImagesState(), nullptr);
            embedImage (gui, "strip", makeKnobStrip (64, 10));
            embedImage (gui, "cap", makeSolidImage (30, 20, juce::Colours::lightgrey));
            embedImage (gui, "on", makeSolidImage (20, 20, juce::Colours::yellow));
            embedImage (gui, "off", makeSolidImage (20, 20, juce::Colours::darkgrey));
            return gui;
        }

        /** The test project (presets "Warm" and "Bright") with this face. */
        static juce::ValueTree projectWith (const juce::ValueTree& gui)
        {
            auto project = makeTestProject();
            project.removeChild (project.getChildWithName (IDs::GUI), nullptr);
            project.appendChild (gui, nullptr);
            return project;
        }

        static juce::ValueTree knob (const juce::String& link, int x = 10, int y = 10, bool layerLink = false)
        {
            auto node = createCustomKnobState (0, 0, x, y, 40, 40, {}, "strip", 64, 64, link, layerLink);

            if (layerLink)
            {
                auto links = node.getOrCreateChildWithName (IDs::LAYERLINKIDS, nullptr);

                if (links.getNumChildren() == 0)
                    links.appendChild (createLinkIDState(), nullptr);

                links.getChild (0).setProperty (IDs::linkID, link, nullptr);
                node.setProperty (IDs::linkID, juce::String(), nullptr);
            }

            return node;
        }

        static juce::ValueTree panel (const juce::String& id, int x, int y, int w, int h, const juce::String& group = {})
        {
            auto node = createPanelContainerState (0, x, y, "layer_1");
            node.setProperty (IDs::panelId, id, nullptr);
            node.setProperty (IDs::width, w, nullptr);
            node.setProperty (IDs::height, h, nullptr);
            node.setProperty (IDs::panelToggleGroup, group, nullptr);
            return node;
        }

        std::unique_ptr<VelmorAudioProcessor> load (const juce::ValueTree& project)
        {
            EXPECT_TRUE (writeContainer (container, project));
            return std::make_unique<VelmorAudioProcessor> (PluginVariant::instrument);
        }

        /** The node of the processor's own face tree at that child position. */
        static juce::ValueTree faceNode (VelmorAudioProcessor& p, int index)
        {
            return p.parameters.state.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::GUI).getChild (index);
        }

        /** The rendered control of the face node at that child position, as its type. */
        template <typename ControlType>
        static ControlType& control (VView& view, VelmorAudioProcessor& processor, int index)
        {
            auto* found = dynamic_cast<ControlType*> (view.getComponentForNode (faceNode (processor, index)));

            if (found == nullptr)
                throw std::runtime_error ("no control for element " + std::to_string (index));

            return *found;
        }

        static void pump (int milliseconds = 50)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        }
    };
}
