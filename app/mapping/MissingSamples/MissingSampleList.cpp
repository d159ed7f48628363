// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/MissingSamples/MissingSampleList.h"

#include "Parameters/SampleParameters.h"

// Builds one label for each non-null sample, owned by the array and added as a child, then stacks
// the labels from the top at a fixed height, so a null entry leaves no gap.
MissingSampleList::MissingSampleList (const std::vector<SampleParameters*>& samples)
{
    for (auto* sample : samples)
    {
        if (sample == nullptr)
            continue;

        auto* row = rows.add (new MissingSampleLabel ({}, "Sample " + juce::String (sample->getSampleID()) + " : "
                                                              + sample->getFilePath()));
        addAndMakeVisible (row);
    }
}

void MissingSampleList::resized()
{
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, i * rowHeight, getWidth(), rowHeight);
}
