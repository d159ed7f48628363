// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Support/TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace Velmora::Testing
{
    /** Programs named zenity and kdialog in a folder of their own, standing in for the desktop's
        file dialogs that a framework build with native choosers looks for on PATH and runs: each
        notes in a file that it ran and answers with a path holding an overlong form (C0 80),
        which the framework sized as one byte and then copied whole, past its block. For the
        life of the object. */
    class StandInChoosers
    {
    public:
        StandInChoosers()
        {
            for (const auto* name : { "zenity", "kdialog" })
            {
                const auto script = folder / name;
                script.replaceWithText ("#!/bin/sh\necho \"$0 $*\" >> '" + getMarker().getFullPathName()
                                        + "'\nprintf '/tmp/ab\\300\\200cdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnop\\n'\n",
                                        false, false, "\n");
                script.setExecutePermission (true);
            }
        }

        /** PATH with the stand-ins' folder before the rest. */
        juce::String getPath() const
        {
            return folder.getFile().getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
        }

        /** What ran, one line each; empty when none did. */
        juce::String whatRan() const { return getMarker().existsAsFile() ? getMarker().loadFileAsString() : juce::String(); }

    private:
        juce::File getMarker() const { return folder / "ran.txt"; }

        TempFolder folder;
    };

    /** This process's PATH with the stand-ins first, for the life of the object. */
    class ScopedStandInPath
    {
    public:
        explicit ScopedStandInPath (const StandInChoosers& standIns)
            : previous (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"))
        {
            ::setenv ("PATH", standIns.getPath().toRawUTF8(), 1);
        }

        ~ScopedStandInPath() { ::setenv ("PATH", previous.toRawUTF8(), 1); }

    private:
        juce::String previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedStandInPath)
    };
}
