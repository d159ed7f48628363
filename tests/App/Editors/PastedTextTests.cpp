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

    /** Shows `row` on the desktop and gives the label that edits its text. */
    juce::Label* showRow (juce::PropertyComponent& row)
    {
        row.setBounds (0, 0, 400, row.getPreferredHeight());
        row.addToDesktop (0);
        row.setVisible (true);

        if (! pumpUntil ([&row] { return row.isShowing(); }))
            return nullptr;

        return dynamic_cast<juce::Label*> (row.getChildComponent (0));
    }

    /** Offers `bytes` from `owner` and pastes them with the keys over the emptied text of
        `label`'s editor; what the editor then holds. */
    juce::String pasteInto (juce::Label& label, Velmora::Testing::SelectionOwner& owner, const std::string& bytes, bool clipboard)
    {
        if (! owner.offer (bytes, clipboard))
            return "(not offered)";

        label.showEditor();
        auto* editor = label.getCurrentTextEditor();

        if (editor == nullptr)
            return "(no editor)";

        editor->setText ({}, false);

        // The framework waits 200 ms at most for the owner's answer and then pastes
        // nothing: on a busy machine the paste is tried again.
        for (int attempt = 0; attempt < 20 && editor->isEmpty(); ++attempt)
            editor->keyPressed (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));

        const auto text = editor->getText();
        label.hideEditor (true);
        return text;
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
        auto* rowLabel = showRow (*row);
        ASSERT_NE (rowLabel, nullptr) << name;

        // The framework pastes the clipboard's text, or the primary selection's when the
        // clipboard has none.
        for (const bool clipboard : { true, false })
        {
            for (const auto& pasted : Velmora::Testing::pastedTexts())
            {
                SCOPED_TRACE (juce::String (name) + (clipboard ? ", clipboard: " : ", primary selection: ") + pasted.label);
                const auto text = pasteInto (*rowLabel, owner, pasted.offered, clipboard);

                EXPECT_GT (owner.getNumAnswered(), 0);
                EXPECT_TRUE (Velmora::Utf8::isValid (text));
                EXPECT_EQ (text, juce::String (juce::CharPointer_UTF8 (pasted.expected.c_str())));
            }
        }
    }
}

// The framework reads only the first 400,000 bytes of another program's text, which may end
// inside a character: that character is left out and the rest arrives as it was (the whole
// text was read as Windows-1252, "\xC3\xA6\xE2\x80\x94\xC2\xA5..." for each "\xE6\x97\xA5"). Pasted into
// an editor without a length limit, as the file browser's name box is.
TEST (PastedText, ATextLongerThanTheFrameworkReadsLosesOnlyTheCharacterItCut)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const Velmora::Testing::ScopedDisplayLock display;

    // Words of three kanji, the last one cut after two of its three bytes at byte 400,000.
    std::string offered ("ab");

    while (offered.size() < 400000 + 8)
        offered += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E ";

    const auto expected = offered.substr (0, 400000 - 2);
    ASSERT_EQ (expected.substr (expected.size() - 6), "\xE6\x97\xA5\xE6\x9C\xAC");

    juce::TextEditor editor;
    editor.setBounds (0, 0, 400, 24);
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&editor] { return editor.isShowing(); }));

    Velmora::Testing::SelectionOwner owner;

    for (const bool clipboard : { true, false })
    {
        SCOPED_TRACE (clipboard ? "clipboard" : "primary selection");
        ASSERT_TRUE (owner.offer (offered, clipboard));
        editor.clear();

        // As above: the framework's wait for the owner's answer is bounded.
        for (int attempt = 0; attempt < 20 && editor.isEmpty(); ++attempt)
            editor.keyPressed (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));

        const auto text = editor.getText();
        EXPECT_TRUE (text.toStdString() == expected) << "got " << text.getNumBytesAsUTF8() << " bytes beginning \""
                                                      << text.substring (0, 6) << "\", expected " << expected.size();
    }
}
}
