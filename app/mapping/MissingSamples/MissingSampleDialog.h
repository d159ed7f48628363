// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mapping/MissingSamples/FolderScanThread.h"
#include "mapping/MissingSamples/MissingSampleDetectionThread.h"
#include "mapping/MissingSamples/MissingSampleList.h"

#include "GUI/FileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SamplerProcessor;
class SampleParameters;

/** Lists the samples of the open instrument whose files are missing and lets the user point
    them at files again: one by one through a file chooser, or all at once by scanning a folder
    tree for their names (FolderScan). Detection runs on its own thread while the dialog shows
    "Scanning for missing samples...".

    A relinked sample is reloaded into the engine at once, so it plays in the next block. The
    dialog closes itself (result 1234 to its DialogWindow) when the last missing sample has been
    relinked, or on Cancel. Its owner puts it in a DialogWindow, which owns it.

    Message thread only.
*/
class MissingSampleDialog : public juce::Component,
                            private juce::Timer
{
public:
    static constexpr int closeResult = 1234;

    /** What a file chooser is asked for: a title, where it starts, its patterns, and whether it
        picks a folder. */
    struct FileChoice
    {
        juce::String title;
        juce::File initialLocation;
        juce::String patterns;
        bool forFolder = false;
    };

    /** Called with the chosen file or folder, or an invalid File when the user cancelled. */
    using ChooserLauncher = std::function<void (const FileChoice&, std::function<void (const juce::File&)>)>;

    /** The samples come from the processor's every preset and layer. */
    explicit MissingSampleDialog (SamplerProcessor* processor);
    ~MissingSampleDialog() override;

    /** The rule the dialog applies, for callers that need the list without the dialog. */
    static std::vector<SampleParameters*> findMissingSamples (SamplerProcessor& processor);

    /** Replaces the framework's file choosers (tests). */
    void setChooserLauncher (ChooserLauncher launcher) { chooserLauncher = std::move (launcher); }

    void launchChooserForSample (SampleParameters* sample);
    void scanFolderForSamples();
    void relinkSample (SampleParameters* sample, const juce::File& file);

    bool isDetectionDone() const noexcept { return detectionDone; }
    const std::vector<SampleParameters*>& getMissingSamples() const noexcept { return missingSamples; }
    juce::String getHeadingText() const { return heading.getText(); }
    juce::TextButton& getChooserButton() noexcept { return chooserButton; }
    juce::TextButton& getScanButton() noexcept { return scanButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    const MissingSampleList* getList() const noexcept { return list.get(); }

    void resized() override;

private:
    void timerCallback() override;
    void takeDetectionResult();
    void launchChooser (const FileChoice& choice, std::function<void (const juce::File&)> result);
    void applyScanResult (const FolderScan::Result& result);
    void reloadEngineSamples();
    void closeDialog();

    SamplerProcessor* const processor;
    std::vector<SampleParameters*> allSamples;
    std::unique_ptr<MissingSampleDetectionThread> detectionThread;
    bool detectionDone = false;
    std::vector<SampleParameters*> missingSamples;

    ChooserLauncher chooserLauncher;
    std::unique_ptr<Velmora::FileChooser> fileChooser;
    std::unique_ptr<FolderScanThread> scanThread;

    juce::Label heading;
    juce::Viewport listViewport;
    std::unique_ptr<MissingSampleList> list;
    juce::TextButton chooserButton, scanButton, cancelButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MissingSampleDialog)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingSampleDialog)
};
