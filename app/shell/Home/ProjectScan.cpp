// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Home/ProjectScan.h"

#include "Utils/FolderListing.h"
#include "Utils/SafeXml.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>

// Turns the project files of one folder into a list ready for display. Scanning makes sure the
// folder exists, reads each matching file for its description and type, and sorts the entries
// last. Nothing is kept between calls, so each scan parses the files again.
juce::File ProjectScan::getDefaultProjectsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("VelmoraProjects");
}

std::vector<ProjectEntry> ProjectScan::scanFolder (const juce::File& folder)
{
    std::vector<ProjectEntry> projects;

    // Creation is tried only when the folder is missing. If it fails the result is empty, just as
    // for a folder without projects.
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return projects;

    for (const auto& file : Velmora::Platform::listFolder (folder, juce::File::findFiles, "*.vlmra"))
    {
        ProjectEntry entry;
        entry.name = file.getFileNameWithoutExtension();
        entry.path = file.getFullPathName();
        entry.lastModified = file.getLastModificationTime();

        const auto tree = SafeXml::readTree (file);

        // An unreadable file keeps its name, path and time, so it is still listed and sorted with
        // the others.
        if (tree.isValid())
        {
            entry.description = tree.getProperty ("description", "No description").toString();
            entry.type = tree.getProperty ("type", "Instrument").toString();
        }
        else
        {
            entry.description = "Project file";
            entry.type = "Unknown";
        }

        projects.push_back (std::move (entry));
    }

    // Files with equal modification times keep the order in which the listing gave them.
    std::stable_sort (projects.begin(), projects.end(),
                      [] (const ProjectEntry& a, const ProjectEntry& b) { return a.lastModified > b.lastModified; });
    return projects;
}
