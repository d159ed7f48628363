// SPDX-License-Identifier: GPL-3.0-or-later
// The data-file stage: the container's chunks and where the container and its copies go.
#include "ExportTestSupport.h"
#include "export/ExportBuildSequence.h"
#include "export/ResourceExportThread.h"
#include "export/ExportZipBuilder.h"
#include "Parameters/DadaduzoReader.h"
#include "Parameters/FileUtil.h"
#include "Support/InvalidUtf8.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

namespace ResourceExportTests
{
using namespace Velmora::Testing;

namespace
{
    // Runs the data-file stage on the calling thread with the manager's own options and log, and
    // checks that the returned result and isDone() agree. The stage object is gone when this
    // returns, so its closing status is written to the manager's log behind the marker "status: ",
    // where lastStatus() finds it.
    bool runStage (ExportManager& manager)
    {
        ExportManager::ResourceExportThread stage (manager.getMemoryLog());
        stage.setOptions (&manager.getOptions());
        const auto ok = stage.runStage();
        EXPECT_EQ (ok, stage.isDone());
        manager.log ("status: " + stage.getStatusText());
        return ok;
    }

    // The status that the latest runStage() left in the log. The search goes from the end, so
    // after several runs with one manager the newest counts, and a status of more than one line is
    // kept whole. Call it only after runStage(), which writes the marker searched for here.
    juce::String lastStatus (ExportManager& manager)
    {
        return manager.getMemoryLog().getBuffer().fromLastOccurrenceOf ("status: ", false, false).trimEnd();
    }
}

TEST (ResourceExport, ThePublishedContainerHoldsTheProjectItsSamplesAndTheScreenshot)
{
    TempFolder folder;
    const ExportProject fixture (folder.getFile());
    const auto exportFolder = folder / "Exports";

    // Cleared to transparent with a single orange pixel, so that the size and that one pixel are
    // enough to recognise the image when it is decoded from the container.
    juce::Image screenshot (juce::Image::ARGB, 64, 48, true);
    screenshot.setPixelAt (3, 4, juce::Colours::orange);

    ExportManager manager;
    auto& options = manager.getOptions();
    // The third argument picks the route: false is the publish route, true the quick one.
    fixture.fillOptions (options, exportFolder, false);
    // The options hold only a pointer, so the image has to outlive the stage. It is declared
    // before the manager for that reason.
    options.screenshot = &screenshot;

    // This test starts the stage as a thread, where the others call runStage() directly. The log,
    // the status and the files are looked at only after the thread has ended.
    ExportManager::ResourceExportThread stage (manager.getMemoryLog());
    stage.setOptions (&options);
    stage.startThread();
    ASSERT_TRUE (stage.waitForThreadToExit (60000));
    ASSERT_TRUE (stage.isDone()) << stage.getStatusText() << "\n" << manager.getMemoryLog().getBuffer();
    EXPECT_EQ (stage.getStatusText(), "Export complete!");
    EXPECT_EQ (stage.getProgress(), 1.0);

    // Both copies are the same container; the publish route never writes F/N.rom.
    const auto installed = FileUtil::getPluginAppDataDir ("Beta", "Alpha").getChildFile ("PluginData.rom");
    const auto portable = exportFolder.getChildFile ("Alpha_Data/PluginData.rom");
    ASSERT_TRUE (installed.existsAsFile());
    ASSERT_TRUE (portable.existsAsFile());
    EXPECT_EQ (bytesOf (installed), bytesOf (portable));
    EXPECT_FALSE ((exportFolder.getChildFile ("Alpha.rom")).exists());
    // The one entry is the folder Alpha_Data itself, since the count does not go into subfolders.
    EXPECT_EQ (exportFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file stays";

    const auto chunks = chunksOf (installed);
    // Only the first and the last chunk are checked by position. The samples between them are
    // looked up by identifier further down, so their order is not fixed here.
    ASSERT_EQ (chunks.size(), 5u);
    EXPECT_EQ (chunks[0].identifier, (int) Dadaduzo::ChunkID::Instrument);
    EXPECT_EQ (chunks[0].state, options.getCipherKey());
    EXPECT_EQ (chunks[4].identifier, (int) Dadaduzo::ChunkID::Image);

    // Chunk 1 is the project copy, its knob on the container given the active tab.
    Dadaduzo::Reader reader (installed);
    const auto stored = reader.getInstrument();
    auto expected = fixture.project.createCopy();
    auto gui = expected.getChildWithName (IDs::GUI);
    const auto activeTab = gui.getChildWithName (IDs::TABBEDCONTAINER).getChildWithName (IDs::TABS).getChild (1)[IDs::tabId].toString();
    // A missing tab would give an empty text, and a knob that was given no tab at all would then
    // compare as equal. This check keeps the comparison below from passing for nothing.
    ASSERT_TRUE (activeTab.isNotEmpty());
    juce::Array<juce::ValueTree> knobs;

    // Gathered in the order of the GUI's children: the knob on the container comes first, the one
    // outside it second.
    for (const auto& element : stored.getChildWithName (IDs::GUI))
        if (element.hasType (IDs::KNOB))
            knobs.add (element);

    ASSERT_EQ (knobs.size(), 2);
    EXPECT_EQ (knobs[0][IDs::parentTabId].toString(), activeTab);
    EXPECT_TRUE (knobs[1][IDs::parentTabId].toString().isEmpty()) << "the knob outside keeps none";
    // Only the INSTRUMENT branch is compared whole. The GUI branch cannot be, because the export
    // writes the parent tab into it.
    EXPECT_TRUE (stored.getChildWithName (IDs::INSTRUMENT).isEquivalentTo (expected.getChildWithName (IDs::INSTRUMENT)));

    // Every sample is 24-bit FLAC with the source's samples, under its stored path.
    juce::FlacAudioFormat flac;

    for (const auto& source : fixture.samples)
    {
        SCOPED_TRACE (source.getFileName().toStdString());
        // A sample's identifier is made from the full path of its source file, so the lookup works
        // only with the same path text that the project holds.
        auto chunk = reader.findSample (Dadaduzo::getUniqueID (source.getFullPathName()));
        ASSERT_NE (chunk, nullptr);
        // The reader takes over the chunk's stream, hence release(). With true as the second
        // argument the stream is deleted even when no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> decoded (flac.createReaderFor (chunk.release(), true));
        ASSERT_NE (decoded, nullptr);
        EXPECT_EQ (decoded->bitsPerSample, 24u);

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> original (wav.createReaderFor (source.createInputStream().release(), true));
        ASSERT_NE (original, nullptr);
        // Both buffers below take their size from the original, so a different length or channel
        // count has to end the test before anything is read or compared.
        ASSERT_EQ (decoded->lengthInSamples, original->lengthInSamples);
        ASSERT_EQ (decoded->numChannels, original->numChannels);

        const auto length = (int) original->lengthInSamples;
        juce::AudioBuffer<float> a ((int) original->numChannels, length), b ((int) original->numChannels, length);
        original->read (&a, 0, length, 0, true, true);
        decoded->read (&b, 0, length, 0, true, true);

        // Compared for equality without a tolerance, because FLAC is lossless and a correct round
        // trip changes nothing. The assertion stops at the first difference instead of reporting
        // thousands.
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
    }

    auto image = reader.findChunk (Dadaduzo::ChunkID::Image, Dadaduzo::getUniqueID ("SCREENSHOT"));
    ASSERT_NE (image, nullptr);
    const auto decodedImage = juce::ImageFileFormat::loadFrom (*image);
    // An image that failed to decode has width 0, so this also guards the pixel lookup that
    // follows.
    ASSERT_EQ (decodedImage.getWidth(), 64);
    EXPECT_EQ (decodedImage.getPixelAt (3, 4), juce::Colours::orange);

    // The report names the cipher key as a signed 32-bit number, after the temporary file.
    const auto report = manager.getMemoryLog().getBuffer();
    // The line break at the end belongs to the search: without it the key would also match a
    // longer number that starts with the same digits.
    const auto keyLine = report.indexOf ("<Export> Key: " + juce::String ((juce::int32) options.getCipherKey()) + "\n");
    EXPECT_GT (keyLine, report.indexOf ("<Export> Temp monolith path: ")) << report;
    // indexOf() gives -1 for a text that is absent. If the path line were missing, the order check
    // above would still hold, as each position is greater than -1, so its presence needs a check
    // of its own.
    EXPECT_GE (report.indexOf ("<Export> Temp monolith path: "), 0) << report;
    EXPECT_TRUE (report.contains ("<Export> === EXPORT SUCCESSFUL ==="));
}

TEST (ResourceExport, RoutesAndTypesWriteTheirOwnChunksAndPlaces)
{
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);
    const auto appDataFolder = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                                   .getChildFile ("Thornquill").getChildFile ("Velmora");

    {
        SCOPED_TRACE ("an effect writes no samples");
        ExportManager manager;
        // The last argument is the plug-in type, and 1 is an effect.
        fixture.fillOptions (manager.getOptions(), folder / "Fx", false, 1);
        ASSERT_TRUE (runStage (manager)) << manager.getMemoryLog().getBuffer();
        const auto portable = folder / "Fx/Alpha_Data/PluginData.rom";
        EXPECT_EQ (countChunks (portable, Dadaduzo::ChunkID::Sample), 0);
        EXPECT_EQ (countChunks (portable, Dadaduzo::ChunkID::Instrument), 1);
        EXPECT_EQ (countChunks (portable, Dadaduzo::ChunkID::Image), 0) << "no screenshot given";
        EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains ("FX Plugin export - skipping samples"));
    }

    {
        SCOPED_TRACE ("the quick route replaces its container");

        // The second pass finds the container of the first in place. Each pass stores its own
        // preset name and reads it back, so a container that was not replaced would still say
        // "First".
        for (const auto* presetName : { "First", "Second" })
        {
            ExportManager manager;
            fixture.fillOptions (manager.getOptions(), appDataFolder, true);
            manager.getOptions().projectState.getChildWithName (IDs::INSTRUMENT).getChild (0).setProperty (IDs::presetName, presetName, nullptr);
            ASSERT_TRUE (runStage (manager)) << manager.getMemoryLog().getBuffer();
            EXPECT_EQ (lastStatus (manager), "Export complete!");

            Dadaduzo::Reader reader (appDataFolder.getChildFile ("PluginData.rom"));
            EXPECT_EQ (reader.getInstrument().getChildWithName (IDs::INSTRUMENT).getChild (0)[IDs::presetName].toString(), presetName);
        }

        // Counts .rom files only, so other files in the application data folder do not disturb the
        // check.
        EXPECT_EQ (appDataFolder.getNumberOfChildFiles (juce::File::findFiles, "*.rom"), 1) << "no temporary file stays";
    }

    {
        SCOPED_TRACE ("a repeated publish replaces both copies");
        ExportManager manager;
        // The export folder is new, but the installed copy's place follows from the company and
        // plug-in names alone. The effect exported at the start of this test went to that same
        // place, so this export has a container to replace there.
        fixture.fillOptions (manager.getOptions(), folder / "Again", false, 1);
        manager.getOptions().projectState.getChildWithName (IDs::INSTRUMENT).getChild (0).setProperty (IDs::presetName, "Replaced", nullptr);
        ASSERT_TRUE (runStage (manager));
        Dadaduzo::Reader reader (FileUtil::getPluginAppDataDir ("Beta", "Alpha").getChildFile ("PluginData.rom"));
        EXPECT_EQ (reader.getInstrument().getChildWithName (IDs::INSTRUMENT).getChild (0)[IDs::presetName].toString(), "Replaced");
    }
}

TEST (ResourceExport, FailuresEndTheStageWithTheirReason)
{
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 4800);

    {
        SCOPED_TRACE ("a missing sample");
        ExportManager manager;
        fixture.fillOptions (manager.getOptions(), folder / "Missing", false);
        // The file is moved away rather than deleted, and moved back as soon as the sequence has
        // ended, because later blocks export the same fixture with its samples.
        const auto gone = fixture.samples[1];
        const auto moved = folder / "moved.wav";
        ASSERT_TRUE (gone.moveFileTo (moved));

        // No bundle to build: a stand-in for the web service's macOS build leads straight on
        // to the data-file stage.
        ExportBuildSequence sequence (manager);
        manager.getOptions().exportWindows = false;
        manager.getOptions().exportMac = true;
        sequence.setRemoteStage ([] (const VelmoraPluginInfo::Data&, const std::function<bool()>&)
        {
            return ExportProduct { "macOS", ExportProduct::Outcome::made, {} };
        });
        const auto ok = sequence.runSequence();
        ASSERT_TRUE (moved.moveFileTo (gone));

        EXPECT_FALSE (ok);
        // Finished means that the sequence has ended, not that it succeeded: it holds here
        // together with a false result.
        EXPECT_TRUE (sequence.isFinished());
        // The sequence puts "Export failed: " before the reason, which names both the file and the
        // full path the project holds for it.
        EXPECT_EQ (sequence.getStatusText(), "Export failed: ERROR: MISSING SAMPLE: Mid.1.wav\n(Path: " + gone.getFullPathName() + ")");
        EXPECT_FALSE ((folder / "Missing/Alpha_Data").exists());
        EXPECT_EQ ((folder / "Missing").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "the temporary container is gone";
    }

    {
        SCOPED_TRACE ("places that cannot be written");

        // The container's two copies only warn; the plug-in's package fails the export, and
        // then nothing at all is placed. Each place is blocked by a folder where a file goes.
        const struct { const char* label; bool ok; const char* reportLine; } cases[] = {
            { "application data", true,  "<Export> Warning: Failed to install plugin data for local testing: " },
            { "portable copy",    true,  "<Export> Warning: Failed to create portable data bundle" },
            { "bundle package",   false, "Alpha_VST3.zip is not a regular file." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            const auto exportFolder = folder / ("Blocked " + juce::String (c.label));
            ExportManager manager;
            auto& options = manager.getOptions();
            fixture.fillOptions (options, exportFolder, false, 1);

            // The data-file stage runs alone here, so no earlier step has built a bundle. A zip
            // with one small entry takes its place, giving the stage a package to put into the
            // export folder.
            options.bundleZipFile = std::make_unique<juce::TemporaryFile> (".zip");
            {
                // The inner scope closes the output stream, so the zip is completely on disk
                // before the stage reads it.
                ExportZipBuilder bundle;
                bundle.addEntry (new juce::MemoryInputStream ("module", 6, true), 0, "Alpha.vst3/Contents/module", juce::Time::getCurrentTime());
                juce::FileOutputStream out (options.bundleZipFile->getFile());
                ASSERT_TRUE (bundle.writeToStream (out));
            }

            const auto installed = FileUtil::getPluginAppDataDir ("Beta", "Alpha").getChildFile ("PluginData.rom");
            const auto portable = exportFolder.getChildFile ("Alpha_Data/PluginData.rom");
            const auto package = exportFolder.getChildFile ("Alpha_VST3.zip");
            // An earlier export may have left a container here. It would count as freshly
            // installed in the checks below, and as a file it would keep the blocking folder from
            // being made at the same path.
            ASSERT_TRUE (Velmora::Platform::deleteRecursively (installed.getParentDirectory()));
            const auto blocked = juce::String (c.label) == "application data" ? installed
                                 : juce::String (c.label) == "portable copy" ? portable : package;
            // Creating a file below the target path makes the target itself a folder, and one that
            // is not empty, so it cannot simply be swapped for a file.
            ASSERT_TRUE (blocked.getChildFile ("in the way").create().wasOk());

            EXPECT_EQ (runStage (manager), c.ok) << manager.getMemoryLog().getBuffer();
            const auto report = manager.getMemoryLog().getBuffer();
            EXPECT_TRUE (report.contains (c.reportLine)) << report;
            EXPECT_TRUE (blocked.isDirectory());

            // With a blocked portable copy, for example, ok is true, so the installed file and the
            // package must exist and the portable one must not. With a blocked package ok is
            // false, so all three must be absent, including the two whose places were free.
            for (const auto& place : { installed, portable, package })
                EXPECT_EQ (place.existsAsFile(), c.ok && place != blocked) << place.getFullPathName();

            // True for the blocked portable copy alone: in the first case the installed place is
            // the blocked one, and in the last the export fails.
            EXPECT_EQ (report.contains ("Plugin data installed to: "), blocked != installed && c.ok);
            EXPECT_EQ (report.contains ("=== EXPORT SUCCESSFUL ==="), c.ok);
            // Takes the blocking folder away again, so that later exports under the same names can
            // install their data.
            ASSERT_TRUE (Velmora::Platform::deleteRecursively (installed.getParentDirectory()));
        }
    }

    {
        SCOPED_TRACE ("names and codes the settings refuse");
        // The bytes ED A0 80 would encode U+D800, half of a surrogate pair, which valid UTF-8 may
        // not contain. The space after \x80 also ends the escape: a hexadecimal escape takes in
        // every hex digit that follows it, and the A of "Audio" is one.
        const auto surrogate = stringHolding ("Kick \xED\xA0\x80 Audio");
        // Each case spoils one field and leaves the other two at values that the exports above
        // accept, so a refusal can only come from that field.
        const struct { const char* label; juce::String name, company, code; } cases[] = {
            { "name leaving the folder", "../Alpha", "Beta", "Abcd" },
            { "company leaving the folder", "Alpha", "/tmp/Beta", "Abcd" },
            { "short code", "Alpha", "Beta", "Ab" },
            { "company with a surrogate, which the identity record's reader refuses", "Alpha", surrogate, "Abcd" },
            { "name with a surrogate", surrogate, "Beta", "Abcd" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            ExportManager manager;
            fixture.fillOptions (manager.getOptions(), folder / "Refused", false, 1);
            manager.getOptions().pluginName = c.name;
            manager.getOptions().companyName = c.company;
            manager.getOptions().uniqueCode = c.code;
            EXPECT_FALSE (runStage (manager));
            // The cases share one folder name, which works because none of them may create it.
            EXPECT_FALSE ((folder / "Refused").exists());
        }
    }

    {
        SCOPED_TRACE ("texts the plug-in's data cannot hold");

        // A sample whose file is named with a surrogate, as a chooser hands such a name over,
        // and the other texts the plug-in would not read back.
        const auto named = folder.getFile().getFullPathName().toStdString() + "/Kick \xED\xA0\x80 Audio.wav";
        // The file really exists under this name, so the export is refused for the text of the
        // path and not for a missing sample. It is a copy, which leaves the fixture's own file as
        // it was.
        ASSERT_TRUE (fixture.samples[0].copyFileTo (juce::File (stringHolding (named))));

        // The field shown is the part of the message that follows the attribute and its place in
        // the tree. It is compared as a beginning only, so it need not hold the rest of the
        // sentence.
        struct Case { std::string label; juce::Identifier property; juce::String text; juce::String shown; };
        std::vector<Case> cases { { "a sample file named with a surrogate", IDs::sampleFilePath, stringHolding (named),
                                    "holds \"..." },
                                  { "a control character", IDs::sampleName, "Low\x01", "holds \"Low\\x01\"" } };

        // Adds one case for each malformed form in the shared list, with the bytes to store and
        // the way the message should spell them.
        for (const auto& form : textsNotUtf8())
            cases.push_back ({ std::string ("a sample name with ") + form.label, IDs::sampleName, stringHolding (form.bytes),
                               "holds \"" + juce::String (form.shown) + "\"" });

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            const auto exportFolder = folder / "Unreadable";
            ExportManager manager;
            fixture.fillOptions (manager.getOptions(), exportFolder, false);
            // getChildWithName() gives the first match on each level, so this is the first sample
            // of the first preset, the one that the expected message places under "PRESET 1 >
            // LAYER".
            auto sample = manager.getOptions().projectState.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET)
                              .getChildWithName (IDs::LAYER).getChildWithName (IDs::SAMPLE);
            sample.setProperty (c.property, c.text, nullptr);

            ExportBuildSequence sequence (manager);
            manager.getOptions().exportWindows = false;
            manager.getOptions().exportMac = true;
            // Counts the calls of the remote stage. That stage would report success, so only the
            // count shows that the project was refused before anything was handed over.
            int served = 0;
            sequence.setRemoteStage ([&served] (const VelmoraPluginInfo::Data&, const std::function<bool()>&)
            {
                ++served;
                return ExportProduct { "macOS", ExportProduct::Outcome::made, {} };
            });

            EXPECT_FALSE (sequence.runSequence());
            const auto status = sequence.getStatusText();
            EXPECT_TRUE (status.startsWith ("Export failed: The plug-in's data cannot hold the project: the attribute "
                                            + c.property.toString() + " of SAMPLE (VELMORA_STATE > INSTRUMENT > PRESET 1 > LAYER > SAMPLE) "
                                            + c.shown)) << status;
            EXPECT_TRUE (status.endsWith ("Nothing was written.")) << status;
            EXPECT_EQ (served, 0) << "nothing is sent to the web service";
            EXPECT_FALSE (exportFolder.exists());

            // The data stage alone refuses it too.
            EXPECT_FALSE (runStage (manager));
            EXPECT_TRUE (lastStatus (manager).startsWith ("The plug-in's data cannot hold the project: ")) << lastStatus (manager);
            EXPECT_FALSE (exportFolder.exists());
        }
    }

    {
        SCOPED_TRACE ("a stop request");
        ExportManager manager;
        fixture.fillOptions (manager.getOptions(), folder / "Stopped", false);
        ExportBuildSequence sequence (manager);
        // The callback asks for a stop from the first time it is called, and the sequence reports
        // that as a failure with a reason of its own.
        EXPECT_FALSE (sequence.runSequence ([] { return true; }));
        EXPECT_EQ (sequence.getStatusText(), "Export failed: Export cancelled");
    }
}

TEST (ExportOptions, AFreshRecordAndItsTemporaryFiles)
{
    // Declared outside the block so that the paths are still known after the options, and the
    // temporary files they own, have been destroyed.
    juce::File zip, result;

    {
        ExportManager::ExportOptions options;
        EXPECT_TRUE (options.exportMac && options.exportWindows && options.quickExport);
        EXPECT_EQ (options.pluginType, 0);
        EXPECT_TRUE (options.pluginName.isEmpty() && options.companyName.isEmpty() && options.uniqueCode.isEmpty());
        EXPECT_FALSE (options.projectState.isValid());
        EXPECT_EQ (options.bundleZipFile, nullptr);
        EXPECT_EQ (options.screenshot, nullptr);

        options.bundleZipFile = std::make_unique<juce::TemporaryFile> (".zip");
        options.serverResultFile = std::make_unique<juce::TemporaryFile> (".zip");
        zip = options.bundleZipFile->getFile();
        result = options.serverResultFile->getFile();
        // A TemporaryFile only chooses a name. The files are created here so that their absence
        // after the block shows that they were deleted, not that they never existed.
        ASSERT_TRUE (zip.create().wasOk() && result.create().wasOk());

        options.uniqueCode = "Abcd";
        // The first character goes into the lowest byte: A, b, c, d are 0x41, 0x62, 0x63, 0x64,
        // which read from the highest byte down give 0x64636241.
        EXPECT_EQ (options.getCipherKey(), 0x64636241u);
    }

    EXPECT_FALSE (zip.exists());
    EXPECT_FALSE (result.exists());
}

// An unreadable image does not fail the export, unlike a missing sample: the stage succeeds, and
// the report names the image and the path it was looked for at.
TEST (ResourceExport, AnImageThatCannotBeReadIsReportedAndTheExportGoesOn)
{
    TempFolder folder;
    const ExportProject fixture (folder.getFile());

    ExportManager manager;
    auto& options = manager.getOptions();
    fixture.fillOptions (options, folder / "Exports", true);

    // Nothing creates this file, so reading it has to fail.
    const auto missing = (folder / "gone.png").getFullPathName();
    juce::ValueTree picture (IDs::STATICIMAGE);
    picture.setProperty (IDs::w, 20, nullptr);
    picture.setProperty (IDs::h, 20, nullptr);
    picture.setProperty (IDs::staticImagePath, missing, nullptr);
    picture.setProperty (IDs::staticImageName, "gone", nullptr);
    options.projectState.getChildWithName (IDs::GUI).appendChild (picture, nullptr);

    ASSERT_TRUE (runStage (manager)) << manager.getMemoryLog().getBuffer();
    const auto report = manager.getMemoryLog().getBuffer();
    EXPECT_TRUE (report.contains ("Left out: The image \"gone\" could not be read from: " + missing)) << report;
    // The stage works on the manager's options through a pointer, so the project is looked at
    // after the run. No entry may stand under the image's name, and the check also holds if there
    // is no IMAGES branch, since a lookup in an invalid tree gives an invalid tree.
    EXPECT_FALSE (options.projectState.getChildWithName (IDs::GUI).getChildWithName (IDs::IMAGES).getChildWithName ("gone").isValid());
}
}
