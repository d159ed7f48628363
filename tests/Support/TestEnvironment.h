// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::Testing
{
    /** The fresh HOME of this test process (created by the test main, removed at exit). */
    juce::File getSandboxHome();

    /** Where tests keep screenshots and other artefacts worth looking at after a run. */
    juce::File getArtefactsFolder();

    /** A new folder in the artefacts folder, named `prefix`, a dash and six random characters:
        the test processes running at the same time share the artefacts folder. Invalid when
        it could not be made. */
    juce::File createArtefactsFolder (const juce::String& prefix);

    /** Small checked-in files for tests that exercise real file I/O. */
    juce::File getTestDataFolder();

    /** The bytes `file` holds now; none when it cannot be read. */
    juce::MemoryBlock bytesOf (const juce::File& file);

    /** True when an X display is set; tests that show windows skip without one (the suite
        runs under xvfb-run). */
    bool hasDisplay();

    /** Held by every test that shows a window on the X display. Snapshots are read back from
        the X server, so any other window on the same display (another test process's editor,
        the desktop program, a keyboard put on screen for its clicks) would end up in them.
        Tests on different displays do not wait for each other. */
    class ScopedDisplayLock
    {
    public:
        ScopedDisplayLock();
        ~ScopedDisplayLock();

        bool isHeld() const noexcept { return held; }

    private:
        juce::InterProcessLock lock;
        bool held = false;
        JUCE_DECLARE_NON_COPYABLE (ScopedDisplayLock)
    };

    /** Held while a test writes, or loads, a bundle it keeps in test-artefacts/exported, which
        test processes running at the same time share. */
    class ScopedExportedBundlesLock
    {
    public:
        ScopedExportedBundlesLock();
        ~ScopedExportedBundlesLock();

        bool isHeld() const noexcept { return held; }

    private:
        juce::InterProcessLock lock;
        bool held = false;
        JUCE_DECLARE_NON_COPYABLE (ScopedExportedBundlesLock)
    };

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
