// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::Installer
{
    /** What an installation wrote: every file, and every folder it had to create. The uninstall
        removes exactly these files and then these folders when they are empty, so what the
        user keeps beside them (images in the asset library, saved templates) stays.

        Kept beside the install manifest as text: a first line naming the form, then one line
        per item, "F " or "D " and the full path. A list without that first line comes from an
        earlier installer, which listed only the data folder's files, relative to it; it reads
        back as those files with `isComplete` false. Plain data; the worker thread fills it. */
    struct InstalledFiles
    {
        juce::Array<juce::File> files;
        juce::Array<juce::File> folders;
        bool isComplete = true;

        void addFile (const juce::File& file)      { files.addIfNotAlreadyThere (file); }
        void addFolder (const juce::File& folder)  { folders.addIfNotAlreadyThere (folder); }

        /** Call before making `folder`: the folders of its path that do not exist yet, which
            making it creates, are added. */
        void noteFoldersToCreate (const juce::File& folder);

        /** Everything of `other` that is not listed here yet. */
        void addAll (const InstalledFiles& other);

        /** The text form; fails when a path holds a line break, which the form cannot keep. */
        juce::Result toText (juce::String& text) const;

        /** Reads the text form, or an earlier installer's list (relative to `dataFolder`).
            Lines that are neither are a reason to trust none of it. */
        static juce::Result parse (const juce::String& text, const juce::File& dataFolder, InstalledFiles& result);

        static constexpr const char* header = "Velmora installed files 2";

        /** The largest list read back (some thousand times what an installation lists). */
        static constexpr size_t maxSizeInBytes = 16 * 1024 * 1024;
    };

    /** Told of each file and folder before the installer writes it, and may refuse it; told
        of each file once it is written. The install worker keeps its list this way. */
    struct WriteRecorder
    {
        virtual ~WriteRecorder() = default;
        virtual juce::Result beforeWriting (const juce::File& file) = 0;
        virtual juce::Result beforeCreating (const juce::File& folder) = 0;
        virtual void afterWriting (const juce::File& file) = 0;
    };
}
