// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/VisualEQBandRecords.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <vector>

namespace Velmora::DSP::VisualEQBandRecords
{
namespace
{
    // A ValueTree is a handle to shared data, so changes made through this by-value parameter
    // reach the caller's tree.
    void storeOn (juce::ValueTree node, const ParametricEQ::Snapshot& list)
    {
        auto records = node.getChildWithName (IDs::ParametricEQ);

        if (! records.isValid())
        {
            records = juce::ValueTree (IDs::ParametricEQ);
            node.appendChild (records, nullptr);
        }

        // Foreign children of the records node (none are written) stay; only Band records
        // are counted and kept in step with the bands.
        std::vector<juce::ValueTree> bands;

        // The handles are collected first because a band's number need not be its child index when
        // other children stand between the records, and because children are removed and added
        // below.
        for (const auto& child : records)
            if (child.hasType (IDs::Band))
                bands.push_back (child);

        // Surplus records go from the end, so the remaining ones keep their band numbers: with
        // five records and three bands, indices 4 and 3 are removed. Their handles stay in the
        // vector but are not used again.
        for (auto i = (int) bands.size() - 1; i >= list.numBands; --i)
            records.removeChild (bands[(size_t) i], nullptr);

        for (int i = 0; i < list.numBands; ++i)
        {
            if (i >= (int) bands.size())
            {
                // Since i rises by one, the new handle lands exactly at index i, and the write
                // below fills it like an existing record.
                bands.emplace_back (IDs::Band);
                records.appendChild (bands.back(), nullptr);
            }

            write (bands[(size_t) i], list.bands[(size_t) i]);
        }
    }
}

EQBandParameters read (const juce::ValueTree& bandRecord)
{
    const EQBandParameters defaults;
    EQBandParameters band;
    band.enabled = TreeValues::getBool (bandRecord, IDs::enabled, defaults.enabled);
    // The stored integer is cast without a check of its own, which is why limited() has to come
    // last.
    band.type = static_cast<EQBandType> (TreeValues::getInt (bandRecord, IDs::type, static_cast<int> (defaults.type)));
    band.frequency = TreeValues::getDouble (bandRecord, IDs::frequency, defaults.frequency);
    band.gain = TreeValues::getDouble (bandRecord, IDs::gain, defaults.gain);
    band.q = TreeValues::getDouble (bandRecord, IDs::q, defaults.q);
    return band.limited();
}

void write (juce::ValueTree bandRecord, const EQBandParameters& band)
{
    bandRecord.setProperty (IDs::enabled, band.enabled, nullptr);
    bandRecord.setProperty (IDs::type, static_cast<int> (band.type), nullptr);
    bandRecord.setProperty (IDs::frequency, band.frequency, nullptr);
    bandRecord.setProperty (IDs::gain, band.gain, nullptr);
    bandRecord.setProperty (IDs::q, band.q, nullptr);
}

int loadFromGui (const juce::ValueTree& guiState, ParametricEQ& eq)
{
    std::vector<EQBandParameters> bands;

    for (const auto& node : guiState)
    {
        if (! node.hasType (IDs::VisualEQ))
            continue;

        const auto records = node.getChildWithName (IDs::ParametricEQ);

        if (! records.isValid())
            continue;

        // The first MaxBands records in tree order are kept; later ones are passed over.
        for (const auto& record : records)
            if (record.hasType (IDs::Band) && (int) bands.size() < ParametricEQ::MaxBands)
                bands.push_back (read (record));

        // The first node with a ParametricEQ child decides, even if that child holds no Band
        // record; later nodes are not consulted.
        break;
    }

    // This also runs with an empty list, which is what clears the bands of an earlier project.
    eq.setBands (bands.data(), (int) bands.size());
    return (int) bands.size();
}

void store (juce::ValueTree visualEQNode, const ParametricEQ& eq)
{
    if (! visualEQNode.isValid())
        return;

    // One snapshot serves all nodes, so their records agree even if the EQ is edited during the
    // loop.
    const auto list = eq.getSnapshot();
    const auto parent = visualEQNode.getParent();

    // A node outside a tree has no siblings to keep alike, so only its own records are written.
    if (! parent.isValid())
    {
        storeOn (visualEQNode, list);
        return;
    }

    // The loop covers visualEQNode too, as it is one of its parent's children.
    for (auto node : parent)
        if (node.hasType (IDs::VisualEQ))
            storeOn (node, list);
}
}
