// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/VisualEQBandRecords.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/ProjectTree.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace VisualEQBandRecordsTests
{
using namespace Velmora::DSP;

namespace
{
    // Checks that the bands of a ParametricEQ outlive being written as Band records below the
    // VisualEQ elements of a project, saved and read back. The fixtures build a project tree with
    // two such elements; store gets one of them, the record counts are checked on both, and
    // loadFromGui then fills another EQ whose snapshot must match. Two further tests read designs
    // without records, damaged records and more records than fit. A ValueTree refers to shared
    // data, so an element found by the fixtures is the project's own and changes made through it
    // change the project.
    EQBandParameters band (EQBandType type, double frequency, double gain, double q, bool enabled = true)
    {
        EQBandParameters p;
        p.type = type;
        p.frequency = frequency;
        p.gain = gain;
        p.q = q;
        p.enabled = enabled;
        return p;
    }

    /** A project whose design holds two visual EQs and a knob between them. */
    juce::ValueTree projectWithTwoVisualEQs()
    {
        auto gui = createGUIState();
        gui.appendChild (createVisualEQState (0, 1, 10, 10, 1000, 492), nullptr);
        gui.appendChild (createKnobState (0, 2, 500, 10, 1000, 492), nullptr);
        gui.appendChild (createVisualEQState (1, 3, 10, 250, 1000, 492), nullptr);
        return createProjectState (gui);
    }

    // Only VisualEQ children are counted, since seen++ runs after the type has matched: which 1
    // skips the knob and gives the third child. An index past the last element gives an invalid
    // tree.
    juce::ValueTree visualEQ (const juce::ValueTree& project, int which)
    {
        int seen = 0;

        for (const auto& child : project.getChildWithName (IDs::GUI))
            if (child.hasType (IDs::VisualEQ) && seen++ == which)
                return child;

        return {};
    }

    // Unequal counts end this helper but not the calling test, so the loop never compares slots
    // past the shorter list.
    void expectSameBands (const ParametricEQ& a, const ParametricEQ& b)
    {
        const auto x = a.getSnapshot(), y = b.getSnapshot();
        ASSERT_EQ (x.numBands, y.numBands);

        for (int i = 0; i < x.numBands; ++i)
            EXPECT_EQ (x.bands[(size_t) i], y.bands[(size_t) i]) << "band " << i;
    }
}

TEST (VisualEQBandRecords, EditedBandsSurviveASaveAndReload)
{
    auto project = projectWithTwoVisualEQs();
    ParametricEQ edited;
    edited.prepare (48000.0, 256);
    edited.addBand (band (EQBandType::Bell, 1000.0, 6.0, 1.0));
    edited.addBand (band (EQBandType::HighShelf, 8000.0, -4.5, 0.7));
    edited.addBand (band (EQBandType::Notch, 60.0, 0.0, 8.0, false));

    // The second band is edited through the second element: every band gets its record, on
    // both elements, although neither had a ParametricEQ child.
    edited.setBandParameters (1, band (EQBandType::HighShelf, 9500.0, -7.25, 0.7));
    VisualEQBandRecords::store (visualEQ (project, 1), edited);

    for (int which = 0; which < 2; ++which)
        EXPECT_EQ (visualEQ (project, which).getChildWithName (IDs::ParametricEQ).getNumChildren(), 3) << "element " << which;

    const Velmora::Testing::TempFolder folder;
    const auto file = folder / "bands.vlmra";
    ASSERT_TRUE (ProjectFile::save (project, file).wasOk());
    const auto loaded = ProjectFile::load (file);
    ASSERT_TRUE (loaded.wasOk()) << loaded.result.getErrorMessage();

    ParametricEQ reloaded;
    reloaded.addBand (band (EQBandType::Bell, 300.0, 3.0, 1.0));   // a band of the previous project
    // A result of 3 shows that the 300 Hz band was replaced, as keeping it would give 4. The EQ is
    // not prepared, because only parameters are compared.
    EXPECT_EQ (VisualEQBandRecords::loadFromGui (loaded.tree.getChildWithName (IDs::GUI), reloaded), 3);
    expectSameBands (edited, reloaded);

    // A band removed, then stored: the extra record goes.
    edited.removeBand (0);
    VisualEQBandRecords::store (visualEQ (project, 0), edited);
    EXPECT_EQ (visualEQ (project, 0).getChildWithName (IDs::ParametricEQ).getNumChildren(), 2);
    EXPECT_EQ (visualEQ (project, 1).getChildWithName (IDs::ParametricEQ).getNumChildren(), 2);

    // Loads straight from the tree in memory, so the order of the two remaining bands is checked
    // without the file in between.
    ParametricEQ again;
    VisualEQBandRecords::loadFromGui (project.getChildWithName (IDs::GUI), again);
    expectSameBands (edited, again);
}

TEST (VisualEQBandRecords, LoadingADesignWithoutRecordsLeavesNoBands)
{
    ParametricEQ eq;
    eq.addBand (band (EQBandType::Bell, 300.0, 3.0, 1.0));

    EXPECT_EQ (VisualEQBandRecords::loadFromGui (projectWithTwoVisualEQs().getChildWithName (IDs::GUI), eq), 0);
    EXPECT_EQ (eq.getNumBands(), 0);

    // The load above emptied the list, so a band is needed again; otherwise 0 bands would prove
    // nothing about the invalid tree passed next.
    eq.addBand (band (EQBandType::Bell, 300.0, 3.0, 1.0));
    EXPECT_EQ (VisualEQBandRecords::loadFromGui ({}, eq), 0);
    EXPECT_EQ (eq.getNumBands(), 0);
}

TEST (VisualEQBandRecords, DamagedRecordsReadAsLimitedBands)
{
    struct Case { const char* label; const char* xml; EQBandParameters expected; };
    // Text that is no number reads as 0, and the limits then act on it: frequency 0 becomes 20 Hz
    // and q 0 becomes 0.1, while gain 0 is in range and stays.
    const Case cases[] = {
        { "every field as text", R"(<Band enabled="0" type="4" frequency="120.5" gain="-3" q="2.5"/>)",
          band (EQBandType::HighPass, 120.5, -3.0, 2.5, false) },
        { "missing fields take the defaults", R"(<Band/>)", EQBandParameters {} },
        { "out of range", R"(<Band type="99" frequency="5" gain="90" q="0"/>)", band (EQBandType::Tilt, 20.0, 24.0, 0.1) },
        { "not numbers", R"(<Band type="bell" frequency="loud" gain="some" q="abc"/>)", band (EQBandType::Bell, 20.0, 0.0, 0.1) },
    };

    for (const auto& c : cases)
    {
        const auto record = juce::ValueTree::fromXml (c.xml);
        EXPECT_EQ (VisualEQBandRecords::read (record), c.expected) << c.label;
    }

    // More records than the EQ holds: the first ones are loaded.
    auto project = projectWithTwoVisualEQs();
    juce::ValueTree records (IDs::ParametricEQ);

    // The frequency rises by 1 Hz per record, so the last loaded band tells which records were
    // kept.
    for (int i = 0; i < ParametricEQ::MaxBands + 3; ++i)
    {
        juce::ValueTree record (IDs::Band);
        VisualEQBandRecords::write (record, band (EQBandType::Bell, 100.0 + i, 1.0, 1.0));
        records.appendChild (record, nullptr);
    }

    // Only the second element has records, so loading must look past the first.
    visualEQ (project, 1).appendChild (records, nullptr);
    ParametricEQ eq;
    EXPECT_EQ (VisualEQBandRecords::loadFromGui (project.getChildWithName (IDs::GUI), eq), ParametricEQ::MaxBands);
    EXPECT_DOUBLE_EQ (eq.getBandParameters (ParametricEQ::MaxBands - 1).frequency, 100.0 + ParametricEQ::MaxBands - 1);
}
}
