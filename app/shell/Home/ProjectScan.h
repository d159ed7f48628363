// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One project file as the home page lists it. */
struct ProjectEntry
{
    juce::String name;          // the file name without its extension
    juce::String path;
    juce::String description;   // the root's `description`; "Project file" when unreadable
    juce::String type;          // the root's `type`, "Instrument" when absent; "Unknown" when unreadable
    juce::Time lastModified;
};

namespace ProjectScan
{
    /** "VelmoraProjects" in the user's documents folder. */
    juce::File getDefaultProjectsFolder();

    /** The "*.vlmra" files directly in `folder` (created when missing), newest first. A file
        that does not parse still gets an entry, of type "Unknown". Message thread. */
    std::vector<ProjectEntry> scanFolder (const juce::File& folder);
}
