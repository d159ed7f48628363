// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::Testing
{
    /** The fresh HOME of this test process (created by the test main, removed at exit). */
    juce::File getSandboxHome();

    /** Where tests keep screenshots and other artefacts worth looking at after a run. */
    juce::File getArtefactsFolder();

    /** Small checked-in files for tests that exercise real file I/O. */
    juce::File getTestDataFolder();

    /** A folder of its own below the sandbox, deleted when the object goes. */
    class TempFolder
    {
    public:
        TempFolder();
        ~TempFolder();

        const juce::File& getFile() const noexcept { return folder; }
        juce::File operator/ (const juce::String& child) const { return folder.getChildFile (child); }

    private:
        juce::File folder;
        JUCE_DECLARE_NON_COPYABLE (TempFolder)
    };
}
