// SPDX-License-Identifier: GPL-3.0-or-later
// A named pipe called "fifo.wav" is no sample: every way the program takes a sample the user
// names (a drop, a drag from the sample browser, the import chooser, the sample browser's
// import, a preview, the sample editor, the Playground) takes it for a file that is not there
// and never opens it, where an open would have waited for a writer and stopped the program.
#include "App/AppTestSupport.h"
#include "App/Mapping/AudioFileFixtures.h"
#include "Sampler/EngineRig.h"
#include "Support/BoundSocket.h"
#include "Support/NamedPipeTrap.h"

#include "mapping/Editor/MappingEditor.h"
#include "mapping/Editor/SampleImport.h"
#include "mapping/RootNotes/RootNoteDetection.h"
#include "mapping/SampleBrowser/SampleLibrary.h"
#include "mapping/SampleEditor/AdvancedSampleEditor.h"
#include "playground/Engine/SampleTestProcessor.h"
#include "shell/Engine/SamplePreviewManager.h"

#include "Parameters/ProjectTree.h"
#include "Utils/DroppedPaths.h"

#include <gtest/gtest.h>

#include <functional>

namespace ProgramNamedPipesTests
{
using namespace Velmora::Testing;

namespace
{
    /** A mapping page on a fresh instrument. */
    struct MappingPage
    {
        MappingPage()
        {
            page = std::make_unique<MappingEditor> (instrument, keyboardState, MappingEditor::Services {});
            page->setSize (1200, 800);
        }

        int numSamples() { return instrument.getCurrentPreset()->getLayerParameters (0)->getNumSamples(); }

        juce::ValueTree state { createInstrumentState() };
        InstrumentParameters instrument { state };
        juce::MidiKeyboardState keyboardState;
        std::unique_ptr<MappingEditor> page;
    };

    struct NoHost final : SampleEditorHost
    {
        void playSamplePreview (const juce::File&) override {}
        void stopSamplePreview() override {}
        void reloadSamples() override {}
    };
}

TEST (ProgramNamedPipes, ASampleThatIsANamedPipeIsSkippedAsMissingAndNeverOpened)
{
    struct Case
    {
        const char* label;
        std::function<void (const juce::File& pipe)> take; ///< takes the pipe as a sample and checks the outcome
    };

    const Case cases[] = {
        { "dropped on the mapping page", [] (const juce::File& pipe)
          {
              MappingPage m;
              m.page->filesDropped ({ pipe.getFullPathName() }, 10, 10);
              EXPECT_EQ (m.numSamples(), 0);
              ASSERT_NE (m.page->getImportProblemAlert(), nullptr) << "the drop names what it left out";
              EXPECT_EQ (m.page->getImportProblemAlert()->getName(), Velmora::DroppedPaths::refusedTitle);
              EXPECT_TRUE (m.page->getImportProblemAlert()->getDescription().contains ("\n" + pipe.getFullPathName()));
              m.page->getImportProblemAlert()->exitModalState (1);
          } },
        { "dragged from the sample browser", [] (const juce::File& pipe)
          {
              MappingPage m;
              m.page->itemDropped ({ juce::String (SampleImport::dragTag) + "\n" + pipe.getFullPathName(), nullptr, {} });
              EXPECT_EQ (m.numSamples(), 0);
          } },
        { "chosen to import", [] (const juce::File& pipe)
          {
              MappingPage m;
              m.page->addSamples ({ pipe.getFullPathName() });
              EXPECT_EQ (m.numSamples(), 0);
              EXPECT_TRUE (m.page->getSkippedFileNames().isEmpty()) << "skipped as a file that is not there, not as one unreadable";
          } },
        { "imported into the sample library", [] (const juce::File& pipe)
          {
              TempFolder library;
              EXPECT_TRUE (SampleLibrary::importFiles ({ pipe }, library.getFile()).isEmpty());
              EXPECT_TRUE (SampleLibrary::listAudioFiles (pipe.getParentDirectory()).isEmpty()) << "nor listed";
          } },
        { "previewed", [] (const juce::File& pipe)
          {
              SamplePreviewManager preview;
              preview.playFile (pipe);
              EXPECT_FALSE (preview.isPlaying());
          } },
        { "asked for its pitch", [] (const juce::File& pipe) { EXPECT_EQ (RootNoteDetection::detectRootNoteFromAudio (pipe), -1); } },
        { "loaded on the Playground", [] (const juce::File& pipe)
          {
              juce::String error;
              EXPECT_EQ (SampleTestProcessor::create (pipe, error), nullptr);
              EXPECT_TRUE (error.contains ("is not a file")) << error;
          } },
        { "shown in the sample editor", [] (const juce::File& pipe)
          {
              AppTests::ScopedUndoHistory history;
              EngineRig rig;
              rig.getLayer().appendChild (createSampleState (0, pipe, 60, 0, 127, 0, 127), nullptr);
              rig.start();
              NoHost host;
              AdvancedSampleEditor editor (rig.engine->getInstrumentParameters(), &host, rig.folder / "Edited Samples");
              editor.setSize (1000, 420);
              editor.selectSample (0, 0);
              EXPECT_TRUE (AppTests::pumpUntil ([&editor] { return ! editor.isLoadingAudio(); }, 5000));
              EXPECT_TRUE (editor.isSampleUnreadable());
              EXPECT_TRUE (editor.getStatusText().contains ("missing")) << editor.getStatusText();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        const NamedPipeTrap pipe (folder / "fifo.wav");
        ASSERT_TRUE (pipe.isReady());

        c.take (pipe.getFile());

        EXPECT_EQ (pipe.timesOpened(), 0) << "the pipe was opened, which waits for a writer";
    }
}

// A socket's type holds the folder bit: dropped beside good samples, a socket named like one was
// taken for a folder, and then skipped without a word, where a named pipe is refused and named.
TEST (ProgramNamedPipes, ASocketNamedLikeASampleDroppedBesideGoodOnesIsRefusedAndNamed)
{
    TempFolder folder;
    ASSERT_TRUE (AppTests::writeAudioFile (folder / "kick.wav", AppTests::AudioFileKind::wav16, 440.0));
    const BoundSocket socket (folder / "sock.wav");
    ASSERT_TRUE (socket.isReady());

    MappingPage m;
    m.page->filesDropped ({ (folder / "kick.wav").getFullPathName(), socket.getFile().getFullPathName() }, 10, 10);

    EXPECT_EQ (m.numSamples(), 1) << "the good sample is taken";
    ASSERT_NE (m.page->getImportProblemAlert(), nullptr) << "the socket is named";
    EXPECT_EQ (m.page->getImportProblemAlert()->getName(), Velmora::DroppedPaths::refusedTitle);
    EXPECT_TRUE (m.page->getImportProblemAlert()->getDescription().contains ("\n" + socket.getFile().getFullPathName()))
        << m.page->getImportProblemAlert()->getDescription();
    m.page->getImportProblemAlert()->exitModalState (1);
}
}
