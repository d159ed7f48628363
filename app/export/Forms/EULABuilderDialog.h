// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/Forms/FormWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The EULA builder: the user loads one of three licence templates into an editor, edits it
    and saves it into the project, as the project root's `eula` text (without undo; it reaches
    disk with the next project save). It lives in a dialog window that owns it and holds a
    handle to the shared project tree. Message thread only.
*/
class EULABuilderDialog final : public juce::Component
{
public:
    static constexpr int defaultWidth = 700;
    static constexpr int defaultHeight = 600;

    explicit EULABuilderDialog (juce::ValueTree projectRoot);
    ~EULABuilderDialog() override;

    /** "Load Template": the editor's text becomes the selected template. */
    void loadTemplate();

    /** "Save EULA": the root's `eula` becomes the editor's text exactly. */
    void saveEula();

    void setAlertHandler (FormWindow::AlertHandler handler) { alert = std::move (handler); }

    juce::ComboBox& getTemplateBox() noexcept      { return templateBox; }
    juce::TextEditor& getEditor() noexcept         { return editor; }
    juce::TextButton& getLoadButton() noexcept     { return loadButton; }
    juce::TextButton& getSaveButton() noexcept     { return saveButton; }
    juce::TextButton& getCancelButton() noexcept   { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::ValueTree root;
    juce::Label title, templateLabel, textLabel;
    juce::ComboBox templateBox;
    juce::TextEditor editor;
    juce::TextButton loadButton { "Load Template" }, saveButton { "Save EULA" }, cancelButton { "Cancel" };
    FormWindow::AlertHandler alert { FormWindow::showAlert };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EULABuilderDialog)
};
