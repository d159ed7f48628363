// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportManager.h"

/** The "Export status" window: a centred status label, a progress bar, "Ok" (result 1) and
    a second button (result 0) that reads "Cancel" while the export runs, "Copy Report" after
    a failure and "Open Folder" after a success. Once the export has ended the window's
    message tells what was made, what was skipped and why, and where the files went. The
    manager sets everything shown from its timer. Message thread only.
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

    /** The account of the ended export, one line per product and file; empty while it runs. */
    void setSummary (const juce::String& text)  { summary = text; setMessage (text); }
    const juce::String& getSummary() const noexcept { return summary; }

    void setProgress (double value) noexcept { progress = value; }
    double getProgress() const noexcept      { return progress; }

    void setOkEnabled (bool enabled);
    void setSecondButton (const juce::String& text, bool enabled);

    juce::TextButton& getOkButton() const noexcept     { return *okButton; }
    juce::TextButton& getSecondButton() const noexcept { return *secondButton; }

private:
    juce::Label statusLabel;
    juce::String summary;
    juce::TextButton* okButton = nullptr;
    juce::TextButton* secondButton = nullptr;
    double progress = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusWindow)
};
