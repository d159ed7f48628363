// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "App/Mapping/AudioFileFixtures.h"

#include "mapping/Editor/MappingEditor.h"
#include "mapping/Editor/SampleImport.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Support/ImageFiles.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"
#include "Utils/DroppedPaths.h"
#include "Utils/Utf8.h"

#include <gtest/gtest.h>

namespace MappingEditorTests
{
using namespace AppTests;

namespace
{
    /** A mapping page on a fresh instrument, with the previews it asked for recorded. */
    struct PageFixture
    {
        PageFixture()
        {
            MappingEditor::Services services;
            services.playSamplePreview = [this] (const juce::File& f) { previews.add (f.getFileName()); };
            services.stopSamplePreview = [this] { ++stops; };
            page = std::make_unique<MappingEditor> (instrument, keyboardState, std::move (services));
            page->setSize (1200, 800);
        }

        LayerParameters& layer (int index = 0) { return *instrument.getCurrentPreset()->getLayerParameters (index); }

        /** Writes silent (unpitched) files of the given names into a folder named without notes. */
        juce::StringArray writeFiles (const juce::StringArray& names, AudioFileKind kind = AudioFileKind::wav16, double hz = 0.0)
        {
            juce::StringArray paths;

            for (const auto& name : names)
            {
                const auto file = folder.getFile().getChildFile ("plain").getChildFile (name);
                EXPECT_TRUE (writeAudioFile (file, kind, hz)) << name;
                paths.add (file.getFullPathName());
            }

            return paths;
        }

        void addSilentSamples (int count)
        {
            juce::StringArray names;

            for (int i = 0; i < count; ++i)
                names.add ("Take" + juce::String::charToString ((juce::juce_wchar) ('k' + i)) + ".wav");

            page->addSamples (writeFiles (names));
        }

        std::vector<int> roots()
        {
            std::vector<int> result;

            for (auto* sample : layer().getAllSampleParamters())
                result.push_back (sample->getRootNote());

            return result;
        }

        Velmora::Testing::TempFolder folder;
        juce::ValueTree state { createInstrumentState() };
        InstrumentParameters instrument { state };
        juce::MidiKeyboardState keyboardState;
        juce::StringArray previews;
        int stops = 0;
        std::unique_ptr<MappingEditor> page;
    };

    /** Records the order in which a layer's samples go. */
    struct RemovalRecorder : LayerParameters::Listener
    {
        void sampleRemoved (std::pair<int, int> indexes, std::pair<int, int>) override { removed.push_back (indexes.second); }
        std::vector<int> removed;
    };

    juce::DragAndDropTarget::SourceDetails dragOf (const juce::String& description)
    {
        return { description, nullptr, {} };
    }

    void clickButton (MappingEditor& page, const juce::String& text)
    {
        auto* button = page.getButton (text);
        ASSERT_NE (button, nullptr) << text;
        button->triggerClick();
        pumpMessages (5);
    }
}

//==============================================================================
TEST (MappingEditor, ImportOntoAnEmptyLayerCountsUpFromTheLastAssignedNote)
{
    PageFixture f;
    f.page->addSamples (f.writeFiles ({ "Kick.wav", "Snare.wav", "Hat.wav" }));

    ASSERT_EQ (f.layer().getNumSamples(), 3);
    EXPECT_EQ (f.roots(), (std::vector<int> { 60, 61, 62 }));

    for (auto* sample : f.layer().getAllSampleParamters())
    {
        EXPECT_EQ (sample->getKeyRange(), juce::Range<int> (sample->getRootNote(), sample->getRootNote()));
        EXPECT_EQ (sample->getVelRange(), juce::Range<int> (0, 127));
    }

    EXPECT_EQ (f.page->getSampleList().getRows().size(), 3);
    EXPECT_EQ (f.page->getSelectedSample(), 2) << "the last sample added is selected";
}

TEST (MappingEditor, ImportedRootNotesComeFromNamesAudioOrTheNextFreeNote)
{
    struct Case { const char* label; std::vector<int> existingRoots; const char* fileName; double hz; int expected; };
    const Case cases[] = {
        { "named note already used moves up", { 60, 64 }, "Bass_C3.wav", 0.0, 61 },
        { "named note free",                  { 60 },     "Lead_E3.wav", 0.0, 64 },
        { "pitch of the audio",               {},         "Tone.wav",    440.0, 69 },
        { "highest root 127 wraps to 0",      { 127 },    "Pad.wav",     0.0, 0 },
        { "wraps past used low notes",        { 0, 1, 127 }, "Pad.wav",  0.0, 2 },
    };

    for (const auto& c : cases)
    {
        PageFixture f;

        for (const auto root : c.existingRoots)
            f.layer().addSample (juce::File ("/nowhere/x.wav"), root, root, root);

        f.page->addSamples (f.writeFiles ({ c.fileName }, AudioFileKind::wav16, c.hz));
        ASSERT_EQ (f.layer().getNumSamples(), (int) c.existingRoots.size() + 1) << c.label;
        EXPECT_EQ (f.roots().back(), c.expected) << c.label;
    }
}

TEST (MappingEditor, ImportReadsEveryFormatItAccepts)
{
    struct Case { const char* name; AudioFileKind kind; };
    const Case cases[] = { { "Tone.wav", AudioFileKind::wav16 }, { "Tone.wav", AudioFileKind::wav24 },
                           { "Tone.aiff", AudioFileKind::aiff }, { "Tone.flac", AudioFileKind::flac },
                           { "Tone.ogg", AudioFileKind::ogg } };

    for (const auto& c : cases)
    {
        PageFixture f;
        f.page->addSamples (f.writeFiles ({ c.name }, c.kind, 440.0));
        ASSERT_EQ (f.layer().getNumSamples(), 1) << c.name;
        EXPECT_EQ (f.roots().front(), 69) << c.name << ": found from the pitch of the audio";
        EXPECT_EQ (f.page->getImportProblemAlert(), nullptr) << c.name;
    }
}

TEST (MappingEditor, DamagedFilesAreSkippedAndNamedWhileTheOthersAreImported)
{
    PageFixture f;
    auto paths = f.writeFiles ({ "Kick.wav" });
    const auto broken = f.folder.getFile().getChildFile ("plain").getChildFile ("Broken.wav");
    ASSERT_TRUE (broken.replaceWithText ("RIFF this is no audio at all"));
    const auto empty = f.folder.getFile().getChildFile ("plain").getChildFile ("Empty.flac");
    ASSERT_TRUE (empty.create());
    paths.insert (0, broken.getFullPathName());
    paths.add (empty.getFullPathName());
    paths.addArray (f.writeFiles ({ "Hat.ogg" }, AudioFileKind::ogg));

    f.page->addSamples (paths);

    EXPECT_EQ (f.layer().getSampleNames(), juce::StringArray ({ "Kick.wav", "Hat.ogg" }));
    EXPECT_EQ (f.roots(), (std::vector<int> { 60, 61 }));
    EXPECT_NE (f.page->getImportProblemAlert(), nullptr) << "the skipped files are named in a message";
    EXPECT_EQ (f.page->getSkippedFileNames(), juce::StringArray ({ "Broken.wav", "Empty.flac" }));
}

TEST (MappingEditor, DropsAndBrowserDragsAddOnlyAcceptedFiles)
{
    PageFixture f;
    auto wavs = f.writeFiles ({ "Loud.WAV" });
    wavs.addArray (f.writeFiles ({ "Soft.flac" }, AudioFileKind::flac));
    const auto text = f.folder.getFile().getChildFile ("plain").getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("hello"));

    EXPECT_FALSE (f.page->isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_TRUE (f.page->isInterestedInFileDrag ({ text.getFullPathName(), wavs[0] }));

    f.page->fileDragEnter ({ wavs[0] }, 10, 10);
    EXPECT_TRUE (f.page->isDragHovering());
    f.page->filesDropped ({ text.getFullPathName(), wavs[0] }, 10, 10);
    EXPECT_FALSE (f.page->isDragHovering());
    EXPECT_EQ (f.layer().getSampleNames(), juce::StringArray ({ "Loud.WAV" }));

    // The sample browser's drags: the tag line, then one path per line.
    EXPECT_FALSE (f.page->isInterestedInDragSource (dragOf ("velmorasamplefiles\n" + wavs[1])));
    EXPECT_TRUE (f.page->isInterestedInDragSource (dragOf (juce::String (SampleImport::dragTag))));

    f.page->itemDropped (dragOf (juce::String (SampleImport::dragTag)));
    EXPECT_EQ (f.layer().getNumSamples(), 1) << "the tag line alone adds nothing";

    f.page->itemDropped (dragOf (juce::String (SampleImport::dragTag) + "\r\n" + wavs[1] + "\r\n\n" + text.getFullPathName()));
    EXPECT_EQ (f.layer().getSampleNames(), juce::StringArray ({ "Loud.WAV", "Soft.flac" }));

    // A path dropped from another program comes as its bytes were: one that is not UTF-8, or
    // that names nothing, is left out before anything reads it, and a message names it
    // (bytes outside printable ASCII as \xNN); the samples dropped with it are imported.
    const auto missing = f.folder.getFile().getChildFile ("plain").getChildFile ("Gone.wav").getFullPathName();
    std::vector<std::pair<juce::String, juce::String>> refused { { missing, missing } };

    for (const auto& form : Velmora::Testing::invalidUtf8Forms())
        refused.emplace_back (Velmora::Testing::stringHolding ("/dropped/" + form.bytes + ".wav"),
                              "/dropped/" + Velmora::Utf8::printable (form.bytes) + ".wav");

    auto expected = f.layer().getSampleNames();

    for (const auto& [path, shown] : refused)
    {
        SCOPED_TRACE (shown);
        const auto sample = f.writeFiles ({ "Kick" + juce::String (expected.size()) + ".wav" });

        EXPECT_TRUE (f.page->isInterestedInFileDrag ({ path })) << "the page names what it refuses";
        f.page->filesDropped ({ path, sample[0] }, 10, 10);
        expected.add (juce::File (sample[0]).getFileName());
        EXPECT_EQ (f.layer().getSampleNames(), expected);

        ASSERT_NE (f.page->getImportProblemAlert(), nullptr);
        EXPECT_EQ (f.page->getImportProblemAlert()->getName(), Velmora::DroppedPaths::refusedTitle);
        EXPECT_TRUE (f.page->getImportProblemAlert()->getDescription().contains ("\n" + shown))
            << f.page->getImportProblemAlert()->getDescription();
        f.page->getImportProblemAlert()->exitModalState (1);
    }
}

TEST (MappingEditor, TransposeLimitsRootAndKeysWithOneUndoStepPerSample)
{
    ScopedUndoHistory history;
    PageFixture f;
    f.layer().addSample (juce::File ("/nowhere/a.wav"), 120, 118, 125);
    f.layer().addSample (juce::File ("/nowhere/b.wav"), 40, 38, 42);
    pumpMessages();
    VUndoManager::getInstance()->clearUndoHistory();

    f.page->toggleSampleSelection (0);
    f.page->toggleSampleSelection (1);
    clickButton (*f.page, "+12");

    auto* a = f.layer().getSampleParameters (0);
    auto* b = f.layer().getSampleParameters (1);
    EXPECT_EQ (a->getRootNote(), 127);
    EXPECT_EQ (a->getKeyRange(), juce::Range<int> (127, 127));
    EXPECT_EQ (b->getRootNote(), 52);
    EXPECT_EQ (b->getKeyRange(), juce::Range<int> (50, 54));
    EXPECT_EQ (a->getVelRange(), juce::Range<int> (0, 127));

    ASSERT_TRUE (VUndoManager::getInstance()->undo());
    EXPECT_EQ (b->getRootNote(), 40);
    EXPECT_EQ (b->getKeyRange(), juce::Range<int> (38, 42));
    EXPECT_EQ (a->getRootNote(), 127) << "each sample is its own step";
    ASSERT_TRUE (VUndoManager::getInstance()->undo());
    EXPECT_EQ (a->getRootNote(), 120);
    EXPECT_EQ (a->getKeyRange(), juce::Range<int> (118, 125));
}

TEST (MappingEditor, DeleteRemovesTheMultiSelectionFromTheHighestIndexDown)
{
    PageFixture f;
    f.addSilentSamples (6);
    const auto names = f.layer().getSampleNames();
    RemovalRecorder recorder;
    f.layer().addListener (&recorder);

    for (const auto index : { 1, 3, 4 })
        f.page->toggleSampleSelection (index);

    clickButton (*f.page, "Delete");
    f.layer().removeListener (&recorder);

    EXPECT_EQ (recorder.removed, (std::vector<int> { 4, 3, 1 }));
    juce::StringArray kept;
    kept.add (names[0]);
    kept.add (names[2]);
    kept.add (names[5]);
    EXPECT_EQ (f.layer().getSampleNames(), kept);
    EXPECT_TRUE (f.page->getMultiSelection().empty());
    EXPECT_EQ (f.page->getSelectedSample(), -1);
    EXPECT_EQ (f.page->getSampleList().getRows().size(), 3);
}

TEST (MappingEditor, ZoomStaysWithinItsLimits)
{
    PageFixture f;

    for (int i = 0; i < 9; ++i)
        clickButton (*f.page, "+");

    EXPECT_FLOAT_EQ (f.page->getZoom(), 3.0f);
    EXPECT_FLOAT_EQ (f.page->getZoneMap().getZoom(), 3.0f);

    for (int i = 0; i < 20; ++i)
        clickButton (*f.page, "-");

    EXPECT_FLOAT_EQ (f.page->getZoom(), 0.5f);
    clickButton (*f.page, "Reset");
    EXPECT_FLOAT_EQ (f.page->getZoom(), 1.0f);
}

TEST (MappingEditor, RowClicksSelectDeselectAndExtendTheSelection)
{
    PageFixture f;
    f.addSilentSamples (6);
    f.page->selectSample (2);
    f.previews.clear();

    auto& rows = f.page->getSampleList().getRows();
    const auto shift = juce::ModifierKeys::currentModifiers;

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    f.page->sampleClicked (5);
    juce::ModifierKeys::currentModifiers = shift;
    EXPECT_EQ (f.page->getMultiSelection(), (std::vector<int> { 2, 3, 4, 5 }));
    EXPECT_TRUE (rows[5]->selected && rows[2]->selected && ! rows[1]->selected);
    EXPECT_EQ (f.previews.size(), 1);

    f.page->sampleClicked (3);
    EXPECT_TRUE (f.page->getMultiSelection().empty());
    EXPECT_EQ (f.page->getSelectedSample(), 3);
    EXPECT_EQ (f.previews.size(), 2);

    f.page->sampleClicked (3);
    EXPECT_EQ (f.page->getSelectedSample(), -1) << "clicking the selected row again deselects it";
    EXPECT_EQ (f.stops, 1);
    EXPECT_FALSE (rows[3]->selected);
}

TEST (MappingEditor, LayerActionsAndTabsFollowThePreset)
{
    PageFixture f;
    auto& tabs = f.page->getLayerTabs();
    ASSERT_EQ (tabs.getNumTabs(), 1);

    f.page->layerActionChosen (0, 3);   // "Delete layer" on the only layer
    f.page->layerActionChosen (0, 1);   // "Move layer to left" on the first
    pumpMessages();
    EXPECT_EQ (f.instrument.getCurrentPreset()->getNumLayers(), 1);

    f.page->layerActionChosen (0, 4);   // "Add layer"
    pumpMessages();
    ASSERT_EQ (f.instrument.getCurrentPreset()->getNumLayers(), 2);
    EXPECT_EQ (tabs.getNumTabs(), 2);

    tabs.setCurrentTabIndex (1);
    EXPECT_EQ (f.page->getSelectedLayer(), 1);
    f.page->addSamples (f.writeFiles ({ "Kick.wav" }));
    EXPECT_EQ (f.layer (1).getNumSamples(), 1);
    EXPECT_EQ (f.layer (0).getNumSamples(), 0);

    f.layer (1).layerState.setProperty (IDs::layerName, "", nullptr);
    pumpMessages();
    EXPECT_EQ (tabs.getTabNames()[1], "Layer 2");

    f.page->layerActionChosen (1, 3);
    pumpMessages();
    EXPECT_EQ (tabs.getNumTabs(), 1);
    EXPECT_EQ (f.page->getSelectedLayer(), 0);
}

TEST (MappingEditor, PasteAsksFirstAndCopiesOnlyWhenConfirmed)
{
    PageFixture f;
    f.addSilentSamples (2);
    f.layer().getSampleParameters (0)->setSampleGain (-6.0f);

    f.page->pasteSampleSettingsRequested (1);
    EXPECT_EQ (f.page->getPasteAlert(), nullptr) << "nothing copied yet";

    f.page->copySampleSettingsRequested (0);
    f.page->pasteSampleSettingsRequested (1);
    auto* alert = f.page->getPasteAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Paste  \"Takek.wav\" settings to \"Takel.wav?");

    alert->exitModalState (0);
    pumpMessages();
    EXPECT_FLOAT_EQ (f.layer().getSampleParameters (1)->getSampleGain(), 0.0f);

    // Return, with the keyboard where the question opens it, pastes (it was on "Cancel",
    // which took Return itself).
    f.page->pasteSampleSettingsRequested (1);
    alert = f.page->getPasteAlert();
    ASSERT_NE (alert, nullptr);
    auto* first = dynamic_cast<juce::Button*> (alert->createKeyboardFocusTraverser()->getDefaultComponent (alert));
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getButtonText(), "Paste");
    EXPECT_TRUE (static_cast<juce::Component*> (first)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (pumpUntil ([&] { return f.layer().getSampleParameters (1)->getSampleGain() == -6.0f; }));
}

TEST (MappingEditor, NoPresetKeepsAListenerToADestroyedPage)
{
    PageFixture f;
    f.instrument.addPreset ("Second");
    f.instrument.selectPreset (1);
    pumpMessages();
    auto* first = f.instrument.getAllPresets()[0];
    auto* second = f.instrument.getAllPresets()[1];

    f.page->layerActionChosen (0, 4);
    pumpMessages();
    EXPECT_EQ (f.page->getLayerTabs().getNumTabs(), 2) << "the page follows the new current preset";

    f.instrument.selectPreset (0);
    pumpMessages();
    f.page = nullptr;

    // Both presets announce changes the page used to answer; the page must be gone from both.
    for (auto* preset : { first, second })
    {
        preset->addLayer();
        preset->getLayerParameters (0)->addSample (juce::File ("/nowhere/late.wav"), 60, 60, 60);
        preset->getLayerParameters (0)->removeSample (0);
        preset->removeLayer (1);
    }

    pumpMessages();
    SUCCEED();
}

TEST (MappingEditor, FixtureProjectShowsNumberedRowsAndItsLayerTab)
{
    PageFixture f;
    f.page->addSamples (f.writeFiles ({ "Kick.wav", "Snare.wav", "Hat.wav" }));

    // The page as the hub makes it after a load: a new page on a project that already holds samples.
    f.page = nullptr;
    MappingEditor::Services services;
    auto page = std::make_unique<MappingEditor> (f.instrument, f.keyboardState, std::move (services));
    page->setSize (1200, 800);

    auto& rows = page->getSampleList().getRows();
    ASSERT_EQ (rows.size(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (rows[i]->getIndex() + 1, i + 1);
        EXPECT_EQ (rows[i]->getY(), 30 * i);
    }

    EXPECT_EQ (page->getLayerTabs().getTabNames(), juce::StringArray ({ "Default Layer" }));
    EXPECT_EQ (page->getSelectedSample(), 0);

    // The zone map shows the same samples, and it and the list select together.
    auto& zones = page->getZoneMap();
    ASSERT_EQ (zones.getNumOverlays(), 3);
    EXPECT_EQ (zones.getSelectedSample(), 0);
    page->zoneSelected (2);
    EXPECT_EQ (page->getSelectedSample(), 2);
    EXPECT_TRUE (rows[2]->selected);
    page->sampleClicked (1);
    EXPECT_EQ (zones.getSelectedSample(), 1);
    zones.onToggleSampleSelection (0);
    EXPECT_EQ (page->getMultiSelection(), (std::vector<int> { 0 }));
    EXPECT_EQ (page->getPresetManager().getBounds(), juce::Rectangle<int> (850, 0, 350, 75));

    page->getMidiMonitor().setText ("Note on C3 (60) Velocity 100 Channel 1");
    pumpUntil ([&] { return ! page->getPropertiesMenu().isRebuildPending(); });
    Velmora::Testing::saveScreenshot (*page, "mapping-page.png");
    EXPECT_EQ (page->getMidiMonitor().getShownText(), "Note on C3 (60) Velocity 100 Channel 1");
}
}
