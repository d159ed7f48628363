// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Services/FileChooserService.h"

#include "GUI/FileChooser.h"

namespace
{
    // Implements the chooser service over one asynchronous dialog at a time. The public requests
    // differ only in their mode flags; single-file requests pass through launch, which wraps their
    // callback, and all of them end in launchForMany. That one keeps the dialog in a member and,
    // once it is answered, hands the chosen files back through the wrapped callback.
    class NativeFileChooserService final : public FileChooserService
    {
    public:
        void chooseFileToSave (const juce::String& title, const juce::File& initialFile,
                               const juce::String& patterns, Callback callback) override
        {
            launch (title, initialFile, patterns,
                    juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                    std::move (callback));
        }

        void chooseFileToOpen (const juce::String& title, const juce::File& initialFolder,
                               const juce::String& patterns, Callback callback) override
        {
            launch (title, initialFolder, patterns,
                    juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                    std::move (callback));
        }

        void chooseFilesToOpen (const juce::String& title, const juce::File& initialFolder,
                                const juce::String& patterns, MultipleCallback callback) override
        {
            launchForMany (title, initialFolder, patterns,
                           juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                               | juce::FileBrowserComponent::canSelectMultipleItems,
                           std::move (callback));
        }

    private:
        // Adapts a single-file callback to the list form: the first chosen file is passed on, and
        // an empty list becomes an invalid File, which is how the caller learns of a cancel.
        void launch (const juce::String& title, const juce::File& start, const juce::String& patterns,
                     int flags, Callback callback)
        {
            launchForMany (title, start, patterns, flags, [callback = std::move (callback)] (const juce::Array<juce::File>& chosen)
                           {
                               // An empty std::function throws when called, so a request made
                               // without a callback is tested for here.
                               if (callback)
                                   callback (chosen.isEmpty() ? juce::File() : chosen.getFirst());
                           });
        }

        void launchForMany (const juce::String& title, const juce::File& start, const juce::String& patterns,
                            int flags, MultipleCallback callback)
        {
            // Replacing the chooser deletes the previous one, which cancels it.
            chooser = std::make_unique<Velmora::FileChooser> (title, start, patterns);
            // The call returns before the user answers, so the callback is moved into the lambda;
            // a reference to the parameter would dangle by then.
            chooser->launchAsync (flags, [callback = std::move (callback)] (const Velmora::FileChooser& done)
                                  {
                                      juce::Array<juce::File> chosen;

                                      // Invalid entries are dropped, so a cancelled dialog gives
                                      // an empty array and callers need no second test for each
                                      // file.
                                      for (const auto& file : done.getResults())
                                          if (file != juce::File())
                                              chosen.add (file);

                                      if (callback)
                                          callback (chosen);
                                  });
        }

        // Keeps the dialog alive after the request has returned; it stays here after its answer
        // until the next request or the service's end, and deleting the service cancels a dialog
        // still open.
        std::unique_ptr<Velmora::FileChooser> chooser;
    };
}

std::unique_ptr<FileChooserService> FileChooserService::createNative()
{
    return std::make_unique<NativeFileChooserService>();
}
