// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/MissingSamples/MissingSampleDialog.h"

#include "mapping/MissingSamples/LastSampleFolder.h"
#include "mapping/MissingSamples/MissingSampleRule.h"

#include "Parameters/SampleParameters.h"
#include "Sampler/SamplerProcessor.h"

#include <algorithm>

namespace
{
    constexpr int headingHeight = 24;
    constexpr int buttonStripHeight = 35;
}

std::vector<SampleParameters*> MissingSampleDialog::findMissingSamples (SamplerProcessor& processor)
{
    return MissingSampleRule::findMissing (processor.getAllSampleParams());
}

// Opens in a waiting state: the two action buttons stay disabled while the detection thread checks
// the files, and the timer polls for its end. takeDetectionResult then fills the list and enables
// the buttons if something is missing.
MissingSampleDialog::MissingSampleDialog (SamplerProcessor* samplerProcessor)
    : processor (samplerProcessor)
{
    heading.setText ("Scanning for missing samples...", juce::dontSendNotification);
    addAndMakeVisible (heading);

    listViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (listViewport);

    chooserButton.setButtonText ("Detecting missing samples...");
    scanButton.setButtonText ("Please wait...");
    cancelButton.setButtonText ("Cancel");
    chooserButton.setEnabled (false);
    scanButton.setEnabled (false);

    chooserButton.onClick = [this]
    {
        // The front of the list is read at the click, not captured earlier, because relinking
        // removes entries.
        if (! missingSamples.empty())
            launchChooserForSample (missingSamples.front());
    };
    scanButton.onClick = [this] { scanFolderForSamples(); };
    cancelButton.onClick = [this] { closeDialog(); };

    addAndMakeVisible (chooserButton);
    addAndMakeVisible (scanButton);
    addAndMakeVisible (cancelButton);

    // Triggers the first layout, which builds an empty list because nothing has been detected yet.
    setSize (600, 400);

    // Without a processor there are no paths to check, so the dialog ends up reporting no missing
    // samples.
    if (processor != nullptr)
        allSamples = processor->getAllSampleParams();

    // The thread sees only paths and answers with positions, so allSamples must keep its order
    // until takeDetectionResult has used them.
    detectionThread = std::make_unique<MissingSampleDetectionThread> (MissingSampleRule::storedPathsOf (allSamples));
    detectionThread->startThread();
    startTimer (100);
}

MissingSampleDialog::~MissingSampleDialog()
{
    // The timer goes first so that no further tick looks at a detection thread that is being taken
    // down.
    stopTimer();
    scanThread.reset();
    detectionThread.reset();
}

void MissingSampleDialog::timerCallback()
{
    // The positions may be read only after the thread has stopped; until then each tick just
    // returns. The pointer is null once the result has been taken.
    if (detectionThread == nullptr || detectionThread->isThreadRunning())
        return;

    takeDetectionResult();
}

void MissingSampleDialog::takeDetectionResult()
{
    // Positions arrive in ascending order, so missingSamples keeps the order of allSamples.
    for (const auto position : detectionThread->getMissingPositions())
        if (auto* sample = allSamples[(size_t) position]; sample != nullptr)
            missingSamples.push_back (sample);

    detectionThread.reset();
    detectionDone = true;
    heading.setText ("Project has " + juce::String ((int) missingSamples.size()) + " missing sample files:",
                     juce::dontSendNotification);

    if (missingSamples.empty())
    {
        chooserButton.setButtonText ("No missing samples found");
        scanButton.setButtonText ("No action needed");
    }
    else
    {
        chooserButton.setButtonText ("Choose file to replace " + missingSamples.front()->getSampleName());
        scanButton.setButtonText ("Scan Folder for All Samples");
        chooserButton.setEnabled (true);
        scanButton.setEnabled (true);
    }

    // detectionDone is set by now, so this layout builds the list from missingSamples.
    resized();
    stopTimer();
}

void MissingSampleDialog::launchChooser (const FileChoice& choice, std::function<void (const juce::File&)> result)
{
    // When set, chooserLauncher stands in for the file chooser and receives the same choice and
    // callback. The callbacks treat an empty file as nothing chosen.
    if (chooserLauncher)
    {
        chooserLauncher (choice, std::move (result));
        return;
    }

    using Browser = juce::FileBrowserComponent;
    // launchAsync returns at once, so the chooser is held in a member to outlive this call.
    fileChooser = std::make_unique<Velmora::FileChooser> (choice.title, choice.initialLocation, choice.patterns, this);
    fileChooser->launchAsync (choice.forFolder ? Browser::openMode | Browser::canSelectDirectories
                                               : Browser::openMode | Browser::canSelectFiles,
                              [result = std::move (result)] (const Velmora::FileChooser& chooser) { result (chooser.getResult()); });
}

void MissingSampleDialog::launchChooserForSample (SampleParameters* sample)
{
    if (sample == nullptr || missingSamples.empty())
        return;

    launchChooser ({ "Choose a file to replace " + sample->getSampleName(), {}, "*.wav;*.mp3;*.aiff;", false },
                   [weakThis = juce::WeakReference<MissingSampleDialog> (this), sample] (const juce::File& file)
                   {
                       // The answer can arrive after the dialog is gone, in which case the weak
                       // reference is null. An empty file means the chooser was cancelled.
                       if (weakThis == nullptr || file == juce::File())
                           return;

                       weakThis->relinkSample (sample, file);
                       weakThis->reloadEngineSamples();
                   });
}

void MissingSampleDialog::scanFolderForSamples()
{
    launchChooser ({ "Select folder to scan for samples", LastSampleFolder::getInitialFolder(), {}, true },
                   [weakThis = juce::WeakReference<MissingSampleDialog> (this)] (const juce::File& folder)
                   {
                       // A cancelled chooser yields an empty file, which is not a directory, so
                       // this check covers that case too.
                       if (weakThis == nullptr || ! folder.isDirectory())
                           return;

                       // The result is ignored: failing to remember the folder does not hold up
                       // the scan.
                       LastSampleFolder::remember (folder);

                       auto& self = *weakThis;
                       // The thread gets copies of the paths in the present order of
                       // missingSamples, and the positions it returns refer to that order.
                       self.scanThread = std::make_unique<FolderScanThread> (
                           MissingSampleRule::storedPathsOf (self.missingSamples), folder,
                           [weakThis] (const FolderScan::Result& result)
                           {
                               if (weakThis != nullptr)
                                   weakThis->applyScanResult (result);
                           });
                       self.scanThread->launchThread();
                   });
}

void MissingSampleDialog::applyScanResult (const FolderScan::Result& result)
{
    if (result.matches.empty())
        return;

    // The scan saw a copy of the list; take the samples by their position in that copy.
    const auto scanned = missingSamples;

    // relinkSample erases from missingSamples, which shifts later positions. With A, B, C missing
    // and matches for 0 and 1, erasing A would make position 1 mean C; the copy still gives B.
    for (const auto& [position, file] : result.matches)
        if (juce::isPositiveAndBelow (position, (int) scanned.size()))
            relinkSample (scanned[(size_t) position], file);

    // One reload after the loop covers all the new files.
    reloadEngineSamples();
    resized();
}

// Sets the new file and takes the sample off the list, closing the dialog when none is left. It
// does not reload the engine; callers do that afterwards, once for a whole batch.
void MissingSampleDialog::relinkSample (SampleParameters* sample, const juce::File& file)
{
    if (sample == nullptr)
        return;

    sample->setSampleFile (file);
    missingSamples.erase (std::remove (missingSamples.begin(), missingSamples.end(), sample), missingSamples.end());

    if (missingSamples.empty())
        closeDialog();

    resized();
}

void MissingSampleDialog::reloadEngineSamples()
{
    if (processor != nullptr)
        processor->reloadSamples();
}

void MissingSampleDialog::closeDialog()
{
    // Does nothing when the component is not inside a dialog window.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (closeResult);
}

void MissingSampleDialog::resized()
{
    auto area = getLocalBounds();
    heading.setBounds (area.removeFromTop (headingHeight));

    auto buttons = area.removeFromBottom (buttonStripHeight).reduced (3);
    // The integer division rounds down to a multiple of 4, so widths 600 and 605 both give 200.
    // The last button takes whatever remains.
    const auto third = (getWidth() / 12) * 4;
    cancelButton.setBounds (buttons.removeFromLeft (third).reduced (3, 0));
    scanButton.setBounds (buttons.removeFromLeft (third).reduced (3, 0));
    chooserButton.setBounds (buttons.reduced (3, 0));

    // The list is rebuilt on every layout, which is why code that changes missingSamples calls
    // resized afterwards.
    list = std::make_unique<MissingSampleList> (detectionDone ? missingSamples : std::vector<SampleParameters*>());
    // Leaves room for the scroll bar and is at least as tall as the visible area; more rows make
    // it taller, and the viewport scrolls.
    list->setSize (area.getWidth() - listViewport.getScrollBarThickness(),
                   std::max (area.getHeight(), list->getNumRows() * MissingSampleList::rowHeight));
    // Passing false leaves ownership with the list member, so the viewport does not delete it.
    listViewport.setViewedComponent (list.get(), false);
    listViewport.setBounds (area);
}
