// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's project operations: each one that replaces the open project asks first whether
// to save its unsaved changes (SaveChangesQuestion), then hands over to the project files.
#include "shell/MainComponent.h"

#include "Parameters/FileUtil.h"

void MainComponent::newProject()
{
    saveChanges->thenRun ([this] { projectFiles->newProject(); });
}

void MainComponent::closeProject()
{
    saveChanges->thenRun ([this] { projectFiles->closeProject(); });
}

void MainComponent::loadProject()
{
    saveChanges->thenRun ([this] { projectFiles->loadProject(); });
}

void MainComponent::loadProjectFromFile (const juce::File& file)
{
    saveChanges->thenRun ([this, file] { projectFiles->loadProjectFromFile (file); });
}

void MainComponent::openRecentProject (const juce::File& file)
{
    saveChanges->thenRun ([this, file] { projectFiles->openRecentProject (file); });
}

void MainComponent::newProjectFromTemplate()
{
    saveChanges->thenRun ([this]
    {
        juce::Component::SafePointer<MainComponent> safeThis (this);
        fileChooser->chooseFileToOpen ("Choose a GUI template to start from...", FileUtil::getTemplatesDirectory(),
                                       "*.vlmraTemplate", [safeThis] (const juce::File& chosen)
                                       {
                                           if (safeThis != nullptr && chosen != juce::File())
                                               safeThis->projectFiles->newProjectFromTemplate (chosen);
                                       });
    });
}
