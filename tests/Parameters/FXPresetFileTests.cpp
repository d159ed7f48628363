// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/FXPresetFile.h"
#include "Parameters/Identifiers.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/ProjectTree.h"
#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

namespace FXPresetFileTests
{
using namespace WrapperTests;

namespace
{
    // The file order, spelled out independently of the writer's table.
    const char* const fileOrder[] = {
        "driveOnOff", "drive", "filterType", "filterCutoff", "filterSlope", "chorusMix", "chorusRate",
        "chorusDepth", "phaserMix", "phaserRate", "phaserDepth", "phaserFeedback", "phaserCenterFreq",
        "delayMix", "delayTimeMSec", "delayFeedbackPct", "delaySync", "delayDivision", "reverbMix",
        "reverbSize", "reverbDamping", "convReverbIR", "convReverbMix", "eqLowFc", "eqLowGain", "eqLowQ",
        "eqMidFc", "eqMidGain", "eqMidQ", "eqHighFc", "eqHighGain", "eqHighQ", "distInputGain",
        "distOutputGain", "distFilterFrequency", "distFilterGain", "compressorThreshold", "compressorRatio",
        "compressorKnee", "compressorAttack", "compressorRelease", "compressorMakeup", "compressorMix",
        "visualEQEnabled", "limiterOnOff", "gain",
    };

    // Gives the names in the order they stand in the file, so order can be compared as well as
    // presence. A file that does not parse gives an empty list, which makes the comparison fail
    // without a crash.
    juce::StringArray attributeNames (const juce::File& file)
    {
        juce::StringArray names;

        if (const auto xml = juce::parseXML (file))
            for (int i = 0; i < xml->getNumAttributes(); ++i)
                names.add (xml->getAttributeName (i));

        return names;
    }

    /** A preset with an unusual value in each of the 46 properties. */
    juce::ValueTree unusualPreset()
    {
        auto preset = createPresetState ("Unusual");
        const auto& properties = FXPresetFile::getProperties();

        // Even indices get a fraction and odd ones a small whole number: index 4 becomes 4.375,
        // index 5 becomes 2. The .375 has an exact binary form, so the trip through text need not
        // cost any digits.
        for (size_t i = 0; i < properties.size(); ++i)
            preset.setProperty (properties[i], (int) i % 2 == 0 ? juce::var ((double) i + 0.375) : juce::var ((int) i % 3), nullptr);

        // These come after the loop so that they replace its values. They add kinds it does not
        // produce: a negative number, a fraction without an exact binary form, and a bool.
        preset.setProperty (IDs::phaserFeedback, -57.5, nullptr);
        preset.setProperty (IDs::eqLowQ, 0.707, nullptr);
        preset.setProperty (IDs::driveOnOff, true, nullptr);
        return preset;
    }
}

TEST (FXPresetFile, WritesOneEmptyElementWithTheHeldPropertiesInFileOrder)
{
    Velmora::Testing::TempFolder folder;
    const auto file = folder / "Warm.fxpreset";
    auto preset = unusualPreset();

    ASSERT_TRUE (FXPresetFile::write (preset, file).wasOk());

    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("FX_PRESET"));
    EXPECT_EQ (xml->getNumChildElements(), 0);
    // StringArray equality depends on order, so one swapped pair is enough to fail. The list is
    // spelled out in this test so that a slip in the writer's own table cannot hide.
    EXPECT_EQ (attributeNames (file), juce::StringArray (fileOrder, (int) std::size (fileOrder)));

    // Only what the preset holds; nothing else of the preset goes in.
    preset.removeProperty (IDs::chorusRate, nullptr);
    // gain is the last name in the order and chorusRate lies in the middle, so the gap is tested
    // in both places and limiterOnOff becomes the last name.
    preset.removeProperty (IDs::gain, nullptr);
    // The same file is written a second time, so anything left over from the first, longer version
    // would show too.
    ASSERT_TRUE (FXPresetFile::write (preset, file).wasOk());
    const auto names = attributeNames (file);
    // 46 properties less the two removed. A missing property is left out and not written with a
    // default.
    EXPECT_EQ (names.size(), 44);
    EXPECT_FALSE (names.contains ("chorusRate"));
    EXPECT_FALSE (names.contains ("presetName"));
    EXPECT_EQ (names[0], "driveOnOff");
    EXPECT_EQ (names[names.size() - 1], "limiterOnOff");
}

TEST (FXPresetFile, AWrittenFileReadsBackToTheSameEffectValues)
{
    Velmora::Testing::TempFolder folder;
    const auto file = folder / "RoundTrip.fxpreset";
    auto source = unusualPreset();
    ASSERT_TRUE (FXPresetFile::write (source, file).wasOk());

    const auto loaded = FXPresetFile::read (file);
    ASSERT_TRUE (loaded.isValid());

    auto targetTree = createPresetState ("Target");
    // Made before the values are applied, so the getters at the end also show that the object
    // follows later changes to its tree.
    PresetParameters target (targetTree, 0);
    // The return value is the number of properties that were set, here the full table.
    EXPECT_EQ (FXPresetFile::apply (loaded, targetTree, nullptr), FXPresetFile::numProperties);

    PresetParameters expected (source, 1);

    for (const auto& property : FXPresetFile::getProperties())
    {
        SCOPED_TRACE (property.get().toString());
        // Text in the tree, the same number as what was saved.
        EXPECT_TRUE (targetTree[property].isString());
        // The cast parses the text held in the tree. EXPECT_DOUBLE_EQ allows a difference of a few
        // units in the last place.
        EXPECT_DOUBLE_EQ ((double) targetTree[property], (double) source[property]);
    }

    // The first three are the hand-set values -57.5, 0.707 and true. They are read through the
    // getters, which have to cope with text where the source holds numbers.
    EXPECT_EQ (target.getPhaserParameters().feedback, expected.getPhaserParameters().feedback);
    EXPECT_EQ (target.getEqualizerParameters().lowQ, expected.getEqualizerParameters().lowQ);
    EXPECT_EQ (target.getDriveOnOff(), expected.getDriveOnOff());
    EXPECT_EQ (target.getGain(), expected.getGain());
    EXPECT_EQ (target.getCompressorParameters().mix, expected.getCompressorParameters().mix);
    EXPECT_EQ (target.getVisualEQEnabled(), expected.getVisualEQEnabled());
}

TEST (FXPresetFile, UnreadableOrForeignFilesGiveNothing)
{
    Velmora::Testing::TempFolder folder;

    // A null content means that no file is written, which is different from an empty file.
    struct Case { const char* label; const char* name; const char* content; };
    // The last two cases are well-formed and carry a known attribute, so only the root's name can
    // rule them out, and that name has to match in letter case.
    const Case cases[] = {
        { "missing", "missing.fxpreset", nullptr },
        { "empty", "empty.fxpreset", "" },
        { "not XML", "text.fxpreset", "driveOnOff=1" },
        { "cut short", "cut.fxpreset", "<?xml version=\"1.0\"?><FX_PRESET reverbMix=\"4" },
        { "another root", "other.fxpreset", "<PRESET reverbMix=\"40\"/>" },
        { "root in another case", "case.fxpreset", "<fx_preset reverbMix=\"40\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = folder / c.name;

        if (c.content != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        EXPECT_FALSE (FXPresetFile::read (file).isValid());
    }

    // A folder given in place of a file must come out as an invalid tree as well.
    EXPECT_FALSE (FXPresetFile::read (folder.getFile()).isValid());
}

TEST (FXPresetFile, ApplyingSetsOnlyTheTablePropertiesTheFileHolds)
{
    Velmora::Testing::TempFolder folder;
    const auto file = folder / "Partial.fxpreset";
    // reverbMix is the one attribute here that belongs to the table. The others, and the child
    // element, must not reach the preset, or an effect file could rename it or change its synth
    // settings.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<FX_PRESET reverbMix=\"40\" presetName=\"Hijack\" synthMode=\"0\" foo=\"1\">"
                                       "<LAYER layerName=\"x\"/></FX_PRESET>"));

    auto preset = createPresetState ("Kept");
    // A ValueTree is a handle to shared data, so plain assignment would follow the changes made
    // below. createCopy takes a separate snapshot.
    const auto before = preset.createCopy();
    const auto loaded = FXPresetFile::read (file);
    ASSERT_TRUE (loaded.isValid());

    juce::UndoManager undo;
    EXPECT_EQ (FXPresetFile::apply (loaded, preset, &undo), 1);
    // The value arrives as the text from the file and is not converted to a number.
    EXPECT_EQ (preset[IDs::reverbMix].toString(), "40");
    EXPECT_EQ (preset.getNumChildren(), 0);

    // With the one permitted change put back, comparing the whole tree shows that nothing else was
    // touched.
    preset.setProperty (IDs::reverbMix, before[IDs::reverbMix], nullptr);
    EXPECT_TRUE (preset.isEquivalentTo (before));
}

TEST (FXPresetFile, AFailedWriteSaysSoAndLeavesNoFile)
{
    Velmora::Testing::TempFolder folder;
    // A file sits where the parent folder would have to be, so the write must fail whatever rights
    // the user has.
    const auto blocker = folder / "blocker";
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));

    const auto result = FXPresetFile::write (createPresetState ("P"), blocker.getChildFile ("x.fxpreset"));
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (result.getErrorMessage().isEmpty());
    // The failed write must not have replaced the blocking file with a folder.
    EXPECT_EQ (blocker.loadFileAsString(), "a file where a folder should be");
}
}
