// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Resolving/SampleResolveThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SamplerProcessor;
class MissingSampleDialog;

/** After a project load: finds the samples whose files are missing, resolves what it can near
    the project (SampleResolver, behind a cancellable progress window), reloads the engine so
    the resolved samples play, and shows the "Missing Samples found" dialog for the rest. Then
    repairs the GUI's image paths (MissingAssetCheck).

    The resolving runs while the program stays responsive, so the check finishes after `run`
    returns; `onFinished` tells when. The owner keeps the processor and the project alive
    meanwhile, and deletes the check (which stops a running resolve) before replacing them.
    Message thread only.
*/
class MissingSampleCheck
{
public:
    MissingSampleCheck() = default;
    ~MissingSampleCheck();


    /** Called when the check (resolving, dialog launch, image repair) is over. */
    std::function<void (bool samplesStillMissing)> onFinished;

    /** Returns true when samples were missing (a resolve, a dialog or both follow). */
    bool run (SamplerProcessor& processor, juce::ValueTree& project, const juce::File& projectFolder);

    /** The dialog window shown last, while it is open. */
    juce::DialogWindow* getDialogWindow() const noexcept { return dialogWindow.getComponent(); }

    static void launchMissingSampleDialog (SamplerProcessor& processor, juce::Component::SafePointer<juce::DialogWindow>& window);

private:
    void finish (SamplerProcessor& processor, juce::ValueTree& project, const juce::File& projectFolder);

    std::unique_ptr<SampleResolveThread> resolveThread;
    juce::Component::SafePointer<juce::DialogWindow> dialogWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MissingSampleCheck)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingSampleCheck)
};
