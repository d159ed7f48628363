// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the inspector tests: fixture projects built in memory, a file chooser the test
// answers, and readers of what a property panel shows.

#include "App/AppTestSupport.h"

#include "designer/Inspector/UIEditor.h"

#include "shell/Services/FileChooserService.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/VUndoManager.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace InspectorTests
{
    /** VELMORA_STATE > INSTRUMENT (selected preset 0) > PRESET > LAYER per name, and an empty
        GUI of 1000 x 600 with LAYERS and IMAGES. */
    inline juce::ValueTree makeProject (const juce::StringArray& layerNames = { "Pad", "Sub" })
    {
        juce::ValueTree root (IDs::VELMORA_STATE);
        juce::ValueTree instrument (IDs::INSTRUMENT);
        instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
        juce::ValueTree preset (IDs::PRESET);
        preset.setProperty (IDs::presetName, "Init", nullptr);

        for (const auto& name : layerNames)
        {
            juce::ValueTree layer (IDs::LAYER);
            layer.setProperty (IDs::layerName, name, nullptr);
            preset.appendChild (layer, nullptr);
        }

        instrument.appendChild (preset, nullptr);
        root.appendChild (instrument, nullptr);
        root.appendChild (createBlankGUI(), nullptr);
        return root;
    }

    inline juce::ValueTree guiOf (const juce::ValueTree& project) { return project.getChildWithName (IDs::GUI); }

    /** Appends an element and returns its 1-based position among the GUI children. */
    inline int addElement (const juce::ValueTree& project, const juce::ValueTree& node)
    {
        auto gui = guiOf (project);
        gui.appendChild (node, nullptr);
        return gui.getNumChildren();
    }

    /** The rows a panel shows, by section title, in order. */
    inline std::map<juce::String, juce::Array<juce::PropertyComponent*>> rowsBySection (juce::PropertyPanel& panel)
    {
        std::map<juce::String, juce::Array<juce::PropertyComponent*>> sections;

        for (auto* row : AppTests::findRows (panel))
            if (auto* section = row->getParentComponent())
                sections[section->getName()].add (row);

        return sections;
    }

    inline juce::StringArray namesOf (const juce::Array<juce::PropertyComponent*>& rows)
    {
        juce::StringArray names;

        for (auto* row : rows)
            names.add (row->getName());

        return names;
    }

    /** The item texts and values of a framework choice row, as its combo box lists them. */
    inline juce::StringArray choiceTexts (juce::PropertyComponent& row)
    {
        juce::StringArray texts;

        if (auto* box = dynamic_cast<juce::ComboBox*> (row.getChildComponent (0)))
            for (int i = 0; i < box->getNumItems(); ++i)
                texts.add (box->getItemText (i));

        return texts;
    }

    inline juce::String selectedChoiceText (juce::PropertyComponent& row)
    {
        auto* box = dynamic_cast<juce::ComboBox*> (row.getChildComponent (0));
        return box != nullptr ? box->getText() : juce::String();
    }

    /** The text of a toggle row's button. */
    inline juce::String toggleText (juce::PropertyComponent& row)
    {
        auto* button = dynamic_cast<juce::Button*> (row.getChildComponent (0));
        return button != nullptr ? button->getButtonText() : juce::String ("<no button>");
    }

    /** Answers file choosers from the test: the last request waits until `answer`. */
    class FakeFileChooser final : public FileChooserService
    {
    public:
        void chooseFileToSave (const juce::String& t, const juce::File& f, const juce::String& p, Callback c) override
        {
            request (t, f, p, std::move (c));
        }

        void chooseFileToOpen (const juce::String& t, const juce::File& f, const juce::String& p, Callback c) override
        {
            request (t, f, p, std::move (c));
        }

        bool isPending() const noexcept { return pending != nullptr; }

        void answer (const juce::File& chosen)
        {
            if (auto callback = std::exchange (pending, nullptr))
                callback (chosen);
        }

        juce::String title, patterns;

    private:
        void request (const juce::String& t, const juce::File&, const juce::String& p, Callback c)
        {
            title = t;
            patterns = p;
            pending = std::move (c);
        }

        Callback pending;
    };

    /** An inspector over a project, sized like the designer's dock column, with the undo
        history on and a fake file chooser. */
    struct InspectorRig
    {
        explicit InspectorRig (juce::ValueTree projectTree) : project (projectTree)
        {
            inspector = std::make_unique<UIEditor> (project);
            inspector->setFileChooser (&chooser);
            inspector->setSize (460, 900);
        }

        juce::ValueTree gui() const { return guiOf (project); }

        /** Selects the element at a 1-based position and waits for the rebuild it causes. */
        bool select (int position)
        {
            const auto before = inspector->getRefreshCount();
            gui().setProperty (IDs::selectedComp, position, nullptr);
            return AppTests::pumpUntil ([&] { return inspector->getRefreshCount() > before; });
        }

        juce::StringArray sectionNames() { return inspector->getPanel().getSectionNames(); }

        juce::PropertyComponent* row (const juce::String& section, const juce::String& name)
        {
            const auto sections = rowsBySection (inspector->getPanel());
            const auto found = sections.find (section);

            if (found == sections.end())
                return nullptr;

            for (auto* candidate : found->second)
                if (candidate->getName() == name)
                    return candidate;

            return nullptr;
        }

        AppTests::ScopedUndoHistory history;
        juce::ValueTree project;
        FakeFileChooser chooser;
        std::unique_ptr<UIEditor> inspector;
    };
}
