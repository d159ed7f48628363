// SPDX-License-Identifier: GPL-3.0-or-later
// Text another program offers on the clipboard (or as the primary selection) said to be UTF-8
// and not being so: every text row takes it as Windows-1252, as the licence import reads a text
// that is not UTF-8. The framework made a string of such bytes unchecked, and its editors read
// past its end ("abc" and a lead byte) or lost what followed.
#include "App/AppTestSupport.h"

#include "designer/Properties/ElementProperties.h"
#include "editors/Rows/PropertyRowRecipe.h"
#include "mapping/Properties/MappingSectionRows.h"

#include "Parameters/ProjectTree.h"
#include "Support/PastedTexts.h"
#include "Support/TestEnvironment.h"
#include "Support/XSelections.h"
#include "Utils/Utf8.h"

#include <gtest/gtest.h>

namespace PastedTextTests
{
using namespace AppTests;

namespace
{
    /** Takes the row named `name` out of `rows` and deletes the others. */
    std::unique_ptr<juce::PropertyComponent> keepRowNamed (juce::Array<juce::PropertyComponent*> rows, const juce::String& name)
    {
        std::unique_ptr<juce::PropertyComponent> kept;

        for (auto* row : rows)
        {
            if (kept == nullptr && row->getName() == name)
                kept.reset (row);
            else
                delete row;
        }

        return kept;
    }

    juce::Array<juce::PropertyComponent*> allRowsOf (ElementPropertySet set)
    {
        juce::Array<juce::PropertyComponent*> rows;

        for (auto* list : { &set.general, &set.style, &set.control })
            rows.addArray (*list);

        return rows;
    }
}

TEST (PastedText, EveryTextRowTakesTextThatIsNotUtf8AsWindows1252)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const Velmora::Testing::ScopedDisplayLock display;
    auto preset = createPresetState ("Paste");
    juce::ValueTree instrument ("INSTRUMENT"), label ("LABEL");

    // The preset's name (the framework's row), the company's name (our row with its filter and
    // limit) and a designer label's text (the framework's multi-line row).
    struct Row
    {
        const char* name;
        std::unique_ptr<juce::PropertyComponent> row;
    };

    Row rows[] {
        { "Preset Name", keepRowNamed (createPropertyRows (MappingSectionRows::getPresetSettingsRows(), preset, nullptr), "Preset Name") },
        { "Company Name", keepRowNamed (createPropertyRows (MappingSectionRows::getPluginSettingsRows(), instrument, nullptr), "Company Name") },
        { "Label text", keepRowNamed (allRowsOf (ElementProperties::createLabelProperties (label)), "Label text") },
    };

    Velmora::Testing::SelectionOwner owner;

    for (auto& [name, row] : rows)
    {
        ASSERT_NE (row, nullptr) << name;
        row->setBounds (0, 0, 400, row->getPreferredHeight());
        row->addToDesktop (0);
        row->setVisible (true);
        ASSERT_TRUE (pumpUntil ([&row = row] { return row->isShowing(); }));

        auto* rowLabel = dynamic_cast<juce::Label*> (row->getChildComponent (0));
        ASSERT_NE (rowLabel, nullptr) << name;

        // The framework pastes the clipboard's text, or the primary selection's when the
        // clipboard has none.
        for (const bool clipboard : { true, false })
        {
            for (const auto& pasted : Velmora::Testing::pastedTexts())
            {
                SCOPED_TRACE (juce::String (name) + (clipboard ? ", clipboard: " : ", primary selection: ") + pasted.label);
                ASSERT_TRUE (owner.offer (pasted.offered, clipboard));

                rowLabel->showEditor();
                auto* editor = rowLabel->getCurrentTextEditor();
                ASSERT_NE (editor, nullptr);
                editor->setText ({}, false);

                // The framework waits 200 ms at most for the owner's answer and then pastes
                // nothing: on a busy machine the paste is tried again.
                for (int attempt = 0; attempt < 20 && editor->isEmpty(); ++attempt)
                    editor->keyPressed (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));

                EXPECT_GT (owner.getNumAnswered(), 0);
                EXPECT_TRUE (Velmora::Utf8::isValid (editor->getText()));
                EXPECT_EQ (editor->getText(), juce::String (juce::CharPointer_UTF8 (pasted.expected.c_str())));
                rowLabel->hideEditor (true);
            }
        }
    }
}
}
