// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the tests of the synth and FX editor pages and the layer browser: a project with
// its instrument parameters, small fakes of the designer's page, canvas and module browser,
// and look-ups of rows in property panels.

#include "App/AppTestSupport.h"

#include "shell/Neighbours/GuiDesignerPage.h"

#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"
#include "Parameters/ProjectTree.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace EditorPagesTests
{
    struct FakePlaced final : CenterCanvas::PlacedComponent
    {
        FakePlaced (juce::String type, juce::Rectangle<int> r) : typeName (std::move (type)), bounds (r) {}
        juce::String getTypeName() const override { return typeName; }
        juce::Rectangle<int> getPlacedBounds() const override { return bounds; }
        juce::String typeName;
        juce::Rectangle<int> bounds;
    };

    struct FakeCanvas final : CenterCanvas
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff30343a));
            g.setColour (juce::Colours::white);
            g.drawText ("canvas", getLocalBounds(), juce::Justification::centred);
        }
    };

    /** Groups its modules under categories in order of first use, as the designer's tree does. */
    struct FakeModuleBrowser final : ModuleBrowser
    {
        void addModule (const juce::String& category, const juce::String& name, const juce::String& type) override
        {
            if (! categories.contains (category))
                categories.add (category);

            modules.push_back ({ category, name, type });
        }

        struct Item { juce::String category, name, type; };
        juce::StringArray categories;
        std::vector<Item> modules;
    };

    struct FakeDesigner final : GuiDesignerPage
    {
        explicit FakeDesigner (juce::ValueTree guiTree) : gui (std::move (guiTree)) {}

        juce::Component& getComponent() override { return component; }
        Canvas* getCanvas() override { return nullptr; }
        juce::ValueTree getGuiTree() override { return gui; }
        void setCurrentPreset (PresetParameters*) override {}
        juce::ApplicationCommandTarget* getCommandTarget() override { return nullptr; }
        void setPreviewAndTestMode (bool) override {}

        std::unique_ptr<CenterCanvas> createCenterCanvas() override
        {
            auto made = std::make_unique<FakeCanvas>();
            canvas = made.get();
            return made;
        }

        std::unique_ptr<ModuleBrowser> createModuleBrowser() override
        {
            auto made = std::make_unique<FakeModuleBrowser>();
            moduleBrowser = made.get();
            return made;
        }

        juce::Component component;
        juce::ValueTree gui;
        FakeCanvas* canvas = nullptr;
        FakeModuleBrowser* moduleBrowser = nullptr;
    };

    /** A new project (one preset with one layer), its instrument parameters, a design of
        three elements and the program's undo history. */
    struct Project
    {
        Project()
        {
            for (int type : { 1, 2, 3 })
            {
                juce::ValueTree element (IDs::KNOB);
                element.setProperty (IDs::guiType, type, nullptr);
                element.setProperty (IDs::compIndex, gui().getNumChildren() + 1, nullptr);
                element.setProperty (IDs::linkID, "", nullptr);
                gui().appendChild (element, nullptr);
            }
        }

        /** Appends a second preset with two layers named "Second A" and "Second B". */
        juce::ValueTree addSecondPreset()
        {
            auto second = createPresetState ("Second");
            second.appendChild (createLayerState (0, "Second A"), nullptr);
            second.appendChild (createLayerState (1, "Second B"), nullptr);
            instrumentTree.appendChild (second, nullptr);
            return second;
        }

        juce::ValueTree gui() { return root.getChildWithName (IDs::GUI); }
        juce::ValueTree preset() { return instrument.getCurrentPreset()->getPresetState(); }

        AppTests::ScopedUndoHistory history;
        juce::ValueTree root = createProjectState();
        juce::ValueTree instrumentTree = root.getChildWithName (IDs::INSTRUMENT);
        InstrumentParameters instrument { instrumentTree };
        FakeDesigner designer { root.getChildWithName (IDs::GUI) };
    };

    /** The component named `name` at or below `root` that is not a row, depth first. */
    inline juce::Component* findNonRow (juce::Component& root, const juce::String& name)
    {
        for (auto* child : root.getChildren())
        {
            if (child->getName() == name && dynamic_cast<juce::PropertyComponent*> (child) == nullptr)
                return child;

            if (auto* found = findNonRow (*child, name))
                return found;
        }

        return nullptr;
    }

    /** The rows of the panel's section with that title, in order. */
    inline juce::Array<juce::PropertyComponent*> sectionRows (juce::PropertyPanel& panel, const juce::String& title)
    {
        juce::Array<juce::PropertyComponent*> rows;

        if (auto* section = findNonRow (panel, title))
            for (auto* child : section->getChildren())
                if (auto* row = dynamic_cast<juce::PropertyComponent*> (child))
                    rows.add (row);

        return rows;
    }

    inline juce::PropertyComponent* findRow (juce::PropertyPanel& panel, const juce::String& title, const juce::String& name)
    {
        for (auto* row : sectionRows (panel, title))
            if (row->getName() == name)
                return row;

        return nullptr;
    }

    inline juce::PropertyComponent* findRowBelow (juce::Component& root, const juce::String& name)
    {
        for (auto* row : AppTests::findRows (root))
            if (row->getName() == name)
                return row;

        return nullptr;
    }

    /** Collects the framework logger's lines while it lives. */
    struct LogCapture final : juce::Logger
    {
        LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
        ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }
        void logMessage (const juce::String& message) override { lines.add (message); }

        int count (const juce::String& fragment) const
        {
            int n = 0;

            for (const auto& line : lines)
                if (line.contains (fragment))
                    ++n;

            return n;
        }

        juce::StringArray lines;
        juce::Logger* previous;
    };
}
