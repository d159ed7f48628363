// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SampleParameters;

/** One row of the missing-sample list. */
class MissingSampleLabel : public juce::Label
{
public:
    using juce::Label::Label;
};

/** The missing samples, one 26-pixel row each: "Sample <id> : <stored path>". Rebuilt whole
    whenever the dialog lays itself out. */
class MissingSampleList : public juce::Component
{
public:
    static constexpr int rowHeight = 26;

    explicit MissingSampleList (const std::vector<SampleParameters*>& samples);

    int getNumRows() const noexcept { return rows.size(); }
    const MissingSampleLabel* getRow (int index) const noexcept { return rows[index]; }

    void resized() override;

private:
    juce::OwnedArray<MissingSampleLabel> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingSampleList)
};
