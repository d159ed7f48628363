// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Resolving/MissingSampleCheck.h"

#include "shell/Resolving/MissingAssetCheck.h"

#include "mapping/MissingSamples/MissingSampleDialog.h"
#include "mapping/MissingSamples/MissingSampleRule.h"

#include "Parameters/FileUtil.h"
#include "Parameters/SampleParameters.h"
#include "Sampler/SamplerProcessor.h"

// Takes the samples and images of a loaded project through one repair run. run looks for missing
// samples; if there are some and a project folder exists, it starts a SampleResolveThread, whose
// callback sets the found files, reloads the engine and calls finish. In the other cases run calls
// finish directly. finish looks again, opens the dialog for what is left, repairs the image paths
// and reports through onFinished.
MissingSampleCheck::~MissingSampleCheck()
{
    // Stops a running resolve while the other members still exist; left to member destruction,
    // dialogWindow would go first.
    resolveThread.reset();
}

bool MissingSampleCheck::run (SamplerProcessor& processor, juce::ValueTree& project, const juce::File& projectFolder)
{
    const auto missing = MissingSampleDialog::findMissingSamples (processor);

    if (missing.empty())
    {
        // Here onFinished is called before run returns, so it must be set beforehand.
        finish (processor, project, projectFolder);
        return false;
    }

    if (! projectFolder.isDirectory())
    {
        finish (processor, project, projectFolder);
        return true;
    }

    resolveThread = std::make_unique<SampleResolveThread> (
        MissingSampleRule::storedPathsOf (missing), projectFolder,
        [weakThis = juce::WeakReference<MissingSampleCheck> (this), missing, &processor, &project, projectFolder]
        (const SampleResolver::Result& result)
        {
            if (weakThis == nullptr)
                return;

            // Positions count in the list of stored paths made from `missing`, so the callback
            // keeps its own copy of that list to index.
            for (const auto& [position, path] : result.resolved)
                if (auto* sample = missing[(size_t) position]; sample != nullptr)
                    sample->setSampleFile (juce::File (path));

            if (! result.resolved.empty())
                processor.reloadSamples();

            weakThis->finish (processor, project, projectFolder);
        });

    resolveThread->launchThread();
    return true;
}

void MissingSampleCheck::finish (SamplerProcessor& processor, juce::ValueTree& project, const juce::File& projectFolder)
{
    // Looked up afresh, because a resolve may have been cancelled or have found only some of them.
    const auto stillMissing = ! MissingSampleDialog::findMissingSamples (processor).empty();

    if (stillMissing)
        launchMissingSampleDialog (processor, dialogWindow);

    MissingAssetCheck::run (project, FileUtil::getAssetsFile(), projectFolder);

    if (onFinished)
        onFinished (stillMissing);
}

void MissingSampleCheck::launchMissingSampleDialog (SamplerProcessor& processor,
                                                    juce::Component::SafePointer<juce::DialogWindow>& window)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Missing Samples found";
    options.dialogBackgroundColour = juce::Colour (0xff708090);
    options.content.setOwned (new MissingSampleDialog (&processor));
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    window = options.launchAsync();
}
