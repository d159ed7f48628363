// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/Forms/FormWindow.h"
#include "export/TestBuild/TestPluginBuild.h"

#include <optional>

/** What follows a test build: the plug-in it made is put where the user tries it (a folder
    VelmoraTest on the desktop, under the name typed in the export form), and the user is told
    how it went. Message thread (it copies files).
*/
namespace TestBuildResult
{
    /** Desktop/VelmoraTest/<pluginName>.vst3. */
    juce::File getTarget (const juce::String& pluginName);

    /** Replaces `target` with a copy of the built bundle `built`. The copy is made beside the
        target first, so a failed copy leaves an earlier target as it was. Inside the copy the
        plug-in module takes the bundle's name, as hosts look the module up by that name.
        Fails with the reason when any step fails. */
    juce::Result install (const juce::File& built, const juce::File& target);

    /** Acts on a finished build of the plug-in `pluginName` run in `workingFolder`: after a
        successful one the result is installed. Returns the alert that tells the user, none
        after a cancel. */
    std::optional<FormWindow::Alert> finish (TestPluginBuild::Outcome outcome, const TestPluginBuild& build,
                                             const juce::File& workingFolder, const juce::String& pluginName);
}
