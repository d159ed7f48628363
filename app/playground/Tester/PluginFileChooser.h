// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Services/FileChooserService.h"

#include "GUI/FileChooser.h"

/** The tester's chooser (the framework's file browser, as every chooser): opens a file or a
    folder named as its patterns name files, since a VST3 plug-in is a bundle folder as often as
    a file; any other folder is entered, never answered with. Message thread; a new request
    replaces the pending one. */
class PluginFileChooser final : public FileChooserService
{
public:
    void chooseFileToSave (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                           Callback callback) override;
    void chooseFileToOpen (const juce::String& title, const juce::File& initialFolder, const juce::String& patterns,
                           Callback callback) override;

private:
    void launch (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags,
                 Callback callback);

    std::unique_ptr<Velmora::FileChooser> chooser;
};
