// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportManager.h"

/** The "Export status" window: a centred status label, a progress bar, "Ok" (result 1) and
    a second button (result 0) that reads "Cancel" while the export runs and "Copy Report"
    after a failure. The manager sets everything shown from its timer. Message thread only.
*/
class ExportManager::StatusWindow final : public juce::AlertWindow
{
public:
    static constexpr int okResult = 1;
    static constexpr int secondResult = 0;

    explicit StatusWindow (juce::Component* associatedComponent);
    ~StatusWindow() override;

    /** Back to the look of a starting export: "Exporting...", progress 0, "Ok" disabled,
        "Cancel" enabled. */
    void reset();

    void setStatusText (const juce::String& text);
    juce::String getStatusText() const { return statusLabel.getText(); }

    void setProgress (double value) noexcept { progress = value; }
    double getProgress() const noexcept      { return progress; }

    void setOkEnabled (bool enabled);
    void setSecondButton (const juce::String& text, bool enabled);

    juce::TextButton& getOkButton() const noexcept     { return *okButton; }
    juce::TextButton& getSecondButton() const noexcept { return *secondButton; }

private:
    juce::Label statusLabel;
    juce::TextButton* okButton = nullptr;
    juce::TextButton* secondButton = nullptr;
    double progress = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusWindow)
};
