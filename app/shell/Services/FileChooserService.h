// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Asks the user for a file, asynchronously. The shell owns one and hands it to whoever needs a
    chooser, so tests replace the framework's dialog with a fake in one line.

    Message thread. At most one request is pending: a new request replaces (and cancels) the
    previous one, whose callback is then never called. The callback gets an invalid File when the
    user cancelled.
*/
class FileChooserService
{
public:
    using Callback = std::function<void (const juce::File& chosen)>;
    using MultipleCallback = std::function<void (const juce::Array<juce::File>& chosen)>;

    virtual ~FileChooserService() = default;

    virtual void chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                                   const juce::String& patterns, Callback callback) = 0;
    virtual void chooseFileToOpen (const juce::String& title, const juce::File& initialFolder,
                                   const juce::String& patterns, Callback callback) = 0;

    /** Asks for one or more files to open; the array is empty when the user cancelled. A service
        that cannot pick several files answers with the one file of `chooseFileToOpen`. */
    virtual void chooseFilesToOpen (const juce::String& title, const juce::File& initialFolder,
                                    const juce::String& patterns, MultipleCallback callback)
    {
        chooseFileToOpen (title, initialFolder, patterns, [callback = std::move (callback)] (const juce::File& chosen)
                          {
                              juce::Array<juce::File> files;

                              if (chosen != juce::File())
                                  files.add (chosen);

                              if (callback)
                                  callback (files);
                          });
    }

    /** The framework's own file browser in a dialog window (Velmora::FileChooser). The build
        leaves out the desktop's dialogs (zenity, kdialog; see cmake/VelmoraJuce.cmake), so every
        chooser of every binary is this one and lists folders as the program's other lists do. */
    static std::unique_ptr<FileChooserService> createNative();
};
