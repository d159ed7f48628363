// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Velmora
{
    /** The framework's own file chooser, its file browser in a dialog window, as the
        framework's FileChooser shows it here (the build leaves out the desktop's dialogs), with
        one difference: what is a folder is the program's rule (Platform::isFolder). The
        framework's listing takes a socket for a folder, since its type holds the folder bit:
        here a socket is not listed at all, nor can it be entered as a folder. Every chooser of the
        program, the plug-ins' tester and the installer is one of these.

        Its name box keeps the keyboard across the browser's Up button, and text typed while
        another of the browser's controls has it goes there too. Open and Return never answer
        with a folder the chooser does not take (they enter it): a chooser of files takes no
        folder, one of folders any, and one of files and folders (canSelectFiles with
        canSelectDirectories) only a folder whose name has its patterns, as a plug-in bundle's
        does, which a double click or Return then opens as a file. A name typed that names
        nothing, in a chooser that opens, is said to be missing.

        Message thread. One request at a time; destroying the chooser cancels a pending one,
        whose callback is then never called. */
    class FileChooser
    {
    public:
        /** `patterns` as the framework's chooser takes them ("*.wav;*.aif"); empty for every
            file. `parent`, when given, is the component the dialog is shown over. */
        FileChooser (const juce::String& title, const juce::File& initialFileOrFolder = {},
                     const juce::String& patterns = {}, juce::Component* parent = nullptr);
        ~FileChooser();

        /** Shows the chooser; `flags` as the framework's (FileBrowserComponent's openMode,
            saveMode, canSelectFiles, canSelectDirectories, canSelectMultipleItems,
            warnAboutOverwriting). The callback is told when the user answers; the results are
            empty when the user cancelled. */
        void launchAsync (int flags, std::function<void (const FileChooser&)> callback);

        /** The first chosen file or folder, or an invalid File. */
        juce::File getResult() const;

        /** Everything chosen, in order; empty when the user cancelled. */
        const juce::Array<juce::File>& getResults() const noexcept { return results; }

    private:
        class Browser;
        class Window;

        void finished (const juce::Array<juce::File>& chosen);

        juce::String title, patterns;
        juce::File start;
        juce::Component* parent = nullptr;
        juce::Array<juce::File> results;
        std::function<void (const FileChooser&)> callback;
        std::shared_ptr<Window> window;

        JUCE_DECLARE_NON_COPYABLE (FileChooser)
    };
}
