// SPDX-License-Identifier: GPL-3.0-or-later
// The EULA builder fills its editor from three templates and saves the editor's text into the
// project root's `eula`.
#include "FormTestSupport.h"
#include "export/Forms/EULABuilderDialog.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace EULABuilderDialogTests
{
using namespace Velmora::Testing;

namespace
{
    // Shows the dialog in a real window over a blank project. The destructor closes the window
    // before the members go, so the alert record and the project are still there while the form
    // can use them. The display lock is declared first and is therefore released last.
    struct EulaRig
    {
        ScopedDisplayLock displayLock;
        AlertRecord alerts;
        juce::ValueTree project = createProjectState (createBlankGUIState());
        juce::Component::SafePointer<juce::DialogWindow> window;
        // The window owns the form after launch, so this pointer must not be used once the window
        // has closed.
        EULABuilderDialog* builder = nullptr;

        EulaRig()
        {
            auto form = std::make_unique<EULABuilderDialog> (project);
            form->setAlertHandler (alerts.handler());
            // Taken before the move, which leaves `form` empty.
            builder = form.get();
            window = FormWindow::launch (std::move (form), "EULA Builder");
            pumpMessagesUntil ([this] { return builder->isShowing(); });
        }

        ~EulaRig() { closeAndWait (window); }

        // The synchronous notification runs the box's change callback before this returns, so Load
        // can be clicked straight away.
        void choose (int id) { builder->getTemplateBox().setSelectedId (id, juce::sendNotificationSync); }
    };
}

TEST (EULABuilder, TheThreeTemplatesFillTheEditorReplacingWhatItHeld)
{
    EulaRig rig;
    EXPECT_EQ (rig.window->getName(), "EULA Builder");
    EXPECT_EQ (rig.builder->getTemplateBox().getSelectedId(), 1);
    // Template 1 is selected from the start, yet the editor holds just a prompt: the text arrives
    // with the Load button.
    EXPECT_EQ (rig.builder->getEditor().getText(), "Enter your EULA text here...");

    struct Case
    {
        int id;
        std::function<void (const juce::String&)> check;
    };

    const Case cases[] = {
        { 1, [] (const juce::String& text)
          {
              EXPECT_TRUE (text.startsWith ("END USER LICENSE AGREEMENT\n\n"));
              const juce::StringArray inOrder { "\"Licensor\"", "BY INSTALLING, COPYING, OR OTHERWISE USING THE SOFTWARE, YOU AGREE TO BE BOUND BY THE TERMS OF THIS AGREEMENT.",
                                                "\n\n1. LICENSE GRANT\n", "\n\n2. RESTRICTIONS\n", "reverse engineer",
                                                "\n\n3. TERMINATION\n", "\n\n4. LIMITED WARRANTY\n", "\"AS IS\"", "[Year]" };
              // Each search starts where the last part was found, so the parts must appear in this
              // order. A missing part gives -1, fails its own check, and `jmax` leaves the
              // position as it was for the parts after it.
              int from = 0;

              for (const auto& part : inOrder)
              {
                  const auto at = text.indexOf (from, part);
                  EXPECT_GE (at, 0) << part;
                  from = juce::jmax (from, at);
              }

              EXPECT_TRUE (text.contains ("[Company Name]"));
              EXPECT_TRUE (text.endsWith ("All rights reserved."));
          } },
        { 2, [] (const juce::String& text)
          {
              EXPECT_TRUE (text.startsWith ("MIT License\n\nCopyright (c) [Year] [Company Name]\n"));
              EXPECT_TRUE (text.contains ("Permission is hereby granted, free of charge"));
              EXPECT_TRUE (text.contains ("THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND"));
          } },
        { 3, [] (const juce::String& text) { EXPECT_EQ (text, "Enter your custom EULA text here..."); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Typed afresh for each template, so each load has an edit to replace.
        typeInto (rig.builder->getEditor(), "my own edits");
        rig.choose (c.id);
        clickOn (rig.builder->getLoadButton());
        c.check (rig.builder->getEditor().getText());
        EXPECT_FALSE (rig.builder->getEditor().getText().contains ("my own edits"));
    }

    EXPECT_TRUE (rig.alerts.empty());
    EXPECT_FALSE (rig.project.hasProperty (IDs::eula)) << "loading a template saves nothing";

    // The loop ends on the one-line custom template, so the long agreement is loaded again for the
    // picture.
    rig.choose (1);
    clickOn (rig.builder->getLoadButton());
    saveScreenshot (*rig.builder, "eula-builder.png");
}

TEST (EULABuilder, SaveStoresTheEditorTextExactlyInTheProjectRoot)
{
    EulaRig rig;

    // The first text has quotes, markup characters, non-ASCII letters and a closing line break,
    // which escaping or trimming would alter. The empty one must be stored as well, and the third
    // must replace it.
    const juce::String texts[] = {
        juce::String::fromUTF8 ("Line one\nLine \"two\" & <three>\n\n\xc3\xbc\xe2\x80\x93 end\n"),
        "",
        "The last one wins",
    };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        // Sent without a change message, so Save has to read the editor itself.
        rig.builder->getEditor().setText (text, false);
        clickOn (rig.builder->getSaveButton());

        // Checked first because a missing property also reads as an empty string, which would pass
        // for the second text.
        ASSERT_TRUE (rig.project.hasProperty (IDs::eula));
        EXPECT_EQ (rig.project[IDs::eula].toString(), text);
        ASSERT_TRUE (rig.alerts.lastIsInfo());
        EXPECT_EQ (rig.alerts.last().title, "EULA Saved");
        EXPECT_EQ (rig.alerts.last().message, "EULA has been saved to the project settings.");
    }

    EXPECT_EQ (rig.alerts.alerts.size(), 3u);

    clickOn (rig.builder->getCancelButton());
    // The safe pointer turns null when the window is deleted, which needs messages to run.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.window == nullptr; }, 5000));
    EXPECT_EQ (rig.project[IDs::eula].toString(), "The last one wins");
}
}
