// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

class VelmoraAppParameters;

/** Where each kind of file chooser starts: in the folder the last chooser for the same purpose
    was answered in, kept in the program settings (so across restarts too), and in a sensible
    place of the purpose's own the first time (never the program's working folder).

    The hub owns one over its settings and hands it to the pages that ask for files. Message
    thread only.
*/
class ChooserFolders
{
public:
    // The purposes: choosers that look for the same kind of thing share one.
    static constexpr const char* projects = "projects";           ///< Open, Save As, the save on quit
    static constexpr const char* samples = "samples";             ///< sample imports (mapping page, sample library)
    static constexpr const char* pluginExports = "pluginExports"; ///< the export's folder
    static constexpr const char* fonts = "fonts";                 ///< Import Font
    static constexpr const char* licences = "licences";           ///< Import EULA
    static constexpr const char* plugins = "plugins";             ///< the Playground's plug-in and sample loads

    explicit ChooserFolders (VelmoraAppParameters& settings);

    /** The folder the last chooser for `purpose` was answered in, while it still exists;
        otherwise `fallback`. */
    juce::File startFolder (const char* purpose, const juce::File& fallback) const;

    /** Remembers where a chooser for `purpose` was answered: the chosen folder itself, or the
        folder of a chosen file. An invalid File (a cancelled chooser) changes nothing. */
    void remember (const char* purpose, const juce::File& chosen);

    /** The user's home folder: where a chooser with no better place starts. */
    static juce::File homeFolder();

private:
    VelmoraAppParameters& settings;
};
