// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the design canvas tests: fixture faces built in memory and a canvas over them.

#include "App/AppTestSupport.h"

#include "canvas/Canvas/GUIView.h"
#include "canvas/Elements/VKnobDesign.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace CanvasTests
{
    /** A project root whose GUI is `width` x `height`, dark, with no LAYERS and no IMAGES. */
    inline juce::ValueTree makeProject (int width = 1000, int height = 492)
    {
        juce::ValueTree root (IDs::VELMORA_STATE);
        juce::ValueTree gui (IDs::GUI);
        gui.setProperty (IDs::guiW, width, nullptr);
        gui.setProperty (IDs::guiH, height, nullptr);
        gui.setProperty (IDs::bgColor, "ff202020", nullptr);
        root.appendChild (gui, nullptr);
        return root;
    }

    inline juce::ValueTree guiOf (const juce::ValueTree& project) { return project.getChildWithName (IDs::GUI); }

    /** A KNOB node at (x, y), 54 x 54, without an image anyone has. */
    inline juce::ValueTree knob (int knobIndex, int x, int y, const juce::String& imageName = "missing_strip")
    {
        juce::ValueTree node (IDs::KNOB);
        node.setProperty (IDs::guiType, 1, nullptr);
        node.setProperty (IDs::knobIndex, knobIndex, nullptr);
        node.setProperty (IDs::x, x, nullptr);
        node.setProperty (IDs::y, y, nullptr);
        node.setProperty (IDs::w, 54, nullptr);
        node.setProperty (IDs::h, 54, nullptr);
        node.setProperty (IDs::opacity, 1.0, nullptr);   // as the builder writes it
        node.setProperty (IDs::stripImageName, imageName, nullptr);
        node.setProperty (IDs::stripImagePath, "/nowhere/" + imageName + ".png", nullptr);
        node.setProperty (IDs::linkID, juce::String(), nullptr);
        return node;
    }

    /** A node of a kind the canvas keeps in the tree (with position and size). */
    inline juce::ValueTree element (const juce::Identifier& type, int x, int y, int w = 40, int h = 40)
    {
        juce::ValueTree node (type);
        node.setProperty (IDs::x, x, nullptr);
        node.setProperty (IDs::y, y, nullptr);
        node.setProperty (IDs::w, w, nullptr);
        node.setProperty (IDs::h, h, nullptr);
        return node;
    }

    /** A film strip of two square frames (a filled circle each) written as a PNG; its name is the
        file name without ".png". */
    inline juce::File writeStripImage (const juce::File& folder, const juce::String& name, juce::Colour colour)
    {
        juce::Image strip (juce::Image::ARGB, 54, 108, true);
        {
            juce::Graphics g (strip);
            g.setColour (colour);
            g.fillEllipse (6.0f, 6.0f, 42.0f, 42.0f);
            g.fillEllipse (6.0f, 60.0f, 42.0f, 42.0f);
        }

        const auto file = folder.getChildFile (name + ".png");
        EXPECT_TRUE (Velmora::Testing::writeImageFile (strip, file));
        return file;
    }

    inline juce::ValueTree knobWithImage (int knobIndex, int x, int y, const juce::File& stripFile)
    {
        auto node = knob (knobIndex, x, y, stripFile.getFileNameWithoutExtension());
        node.setProperty (IDs::stripImagePath, stripFile.getFullPathName(), nullptr);
        return node;
    }

    /** The layers of a face as "name" texts in flat order. */
    inline juce::StringArray layerNames (GUIView& canvas)
    {
        juce::StringArray names;

        for (int i = 0; i < canvas.getNumLayers(); ++i)
            names.add (canvas.getLayerName (i));

        return names;
    }

    inline VKnobDesign* knobDesign (GUIView& canvas, int index)
    {
        return dynamic_cast<VKnobDesign*> (canvas.getElements (ElementKind::knob)[index]);
    }

    /** A canvas over a project, with the undo history on and empty. */
    struct CanvasRig
    {
        explicit CanvasRig (juce::ValueTree projectTree) : project (projectTree) {}

        ~CanvasRig()
        {
            juce::ModifierKeys::currentModifiers = {};

            if (canvas != nullptr && canvas->isOnDesktop())
                canvas->removeFromDesktop();

            canvas.reset();
        }

        GUIView& build()
        {
            canvas = std::make_unique<GUIView> (project, keyboard);
            return *canvas;
        }

        juce::ValueTree gui() const { return guiOf (project); }
        juce::ValueTree child (int position) const { return gui().getChild (position - 1); }

        /** Real mouse events go through the window's peer, so the framework finds the design
            under the mouse and tracks the drag as it would for a user. */
        void putOnScreen()
        {
            canvas->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            canvas->setTopLeftPosition (30, 30);
            canvas->setVisible (true);
        }

        void mouse (juce::Point<float> inCanvas, juce::ModifierKeys mods)
        {
            auto* peer = canvas->getPeer();
            ASSERT_NE (peer, nullptr);
            time += 50;
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inCanvas, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time, {}, 0);
        }

        /** Moves over `from`, presses, drags through the path and releases (canvas coordinates). */
        void drag (std::initializer_list<juce::Point<float>> path)
        {
            const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            mouse (*path.begin(), {});

            for (const auto& p : path)
                mouse (p, held);

            mouse (*(path.end() - 1), {});
        }

        AppTests::ScopedUndoHistory history;
        juce::ValueTree project;
        juce::MidiKeyboardState keyboard;
        std::unique_ptr<GUIView> canvas;
        juce::int64 time = juce::Time::currentTimeMillis();
    };

    inline bool interceptsClicks (const juce::Component& component)
    {
        bool self = false, children = false;
        component.getInterceptsMouseClicks (self, children);
        return self;
    }

    inline juce::Image pictureOf (GUIView& canvas)
    {
        juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
        canvas.paintToImage (image);
        return image;
    }

    /** True when `c` is close to `expected` in every channel (blending and rounding allowed). */
    inline bool near (juce::Colour c, juce::Colour expected, int tolerance = 24)
    {
        return std::abs (c.getRed() - expected.getRed()) <= tolerance
            && std::abs (c.getGreen() - expected.getGreen()) <= tolerance
            && std::abs (c.getBlue() - expected.getBlue()) <= tolerance;
    }
}
