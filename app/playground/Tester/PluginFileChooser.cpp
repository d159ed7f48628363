// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Tester/PluginFileChooser.h"

void PluginFileChooser::chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                          const juce::String& patterns, Callback callback)
{
    launch (title, initialFile, patterns, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
            std::move (callback));
}

void PluginFileChooser::chooseFileToOpen (const juce::String& title, const juce::File& initialFolder,
                                          const juce::String& patterns, Callback callback)
{
    launch (title, initialFolder, patterns,
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::canSelectDirectories,
            std::move (callback));
}

void PluginFileChooser::launch (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                int flags, Callback callback)
{
    // Replacing the chooser deletes the previous one, which cancels it.
    chooser = std::make_unique<Velmora::FileChooser> (title, start, patterns);
    chooser->launchAsync (flags, [callback = std::move (callback)] (const Velmora::FileChooser& done)
                          {
                              if (callback)
                                  callback (done.getResult());
                          });
}
