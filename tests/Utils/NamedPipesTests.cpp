// SPDX-License-Identifier: GPL-3.0-or-later
// A named pipe (or another special file) named like a sample, a project or a preset is no file
// to open: opening a pipe waits for a writer, and the program stood still. Every reader of an
// outside file takes it for a file that is not there (Platform::isRegularFile).
#include "Sampler/EngineRig.h"
#include "Support/NamedPipeTrap.h"
#include "Support/TestEnvironment.h"

#include "GUI/FontLibrary.h"
#include "Parameters/DadaduzoWriter.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/SampleEncrypt.h"
#include "Parameters/SampleParameters.h"
#include "PluginInfo/PluginInfo.h"
#include "Sampler/SampleTexts.h"
#include "Utils/RealPath.h"
#include "Utils/SafeXml.h"
#include "Utils/TextFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace NamedPipesTests
{
using namespace Velmora;

TEST (NamedPipes, NoReaderOfAnOutsideFileOpensOneNamedLikeItAndEachTakesItForMissing)
{
    struct Case
    {
        const char* label;
        const char* name;
        std::function<void (const juce::File& pipe)> read; ///< checks that the file counts as missing
    };

    const Case cases[] = {
        { "a project", "Song.vlmra", [] (const juce::File& pipe)
          {
              const auto loaded = ProjectFile::load (pipe);
              EXPECT_TRUE (loaded.result.failed());
              EXPECT_TRUE (loaded.result.getErrorMessage().contains ("does not exist")) << loaded.result.getErrorMessage();
          } },
        { "an outside XML document", "skin.xml", [] (const juce::File& pipe)
          {
              const auto parsed = SafeXml::parseFile (pipe);
              EXPECT_TRUE (parsed.failed());
              EXPECT_TRUE (parsed.error.contains ("does not exist")) << parsed.error;
          } },
        { "a settings text", "section_state.txt", [] (const juce::File& pipe) { EXPECT_FALSE (TextFile::read (pipe, 4096).has_value()); } },
        { "an FX chain preset", "Warm.fxpreset", [] (const juce::File& pipe) { EXPECT_FALSE (FXPresetFile::read (pipe).isValid()); } },
        { "a font", "Face.ttf", [] (const juce::File& pipe) { EXPECT_FALSE (AssetFont::fromFontFile (pipe).isValid()); } },
        { "an identity record", "PluginInfo.dat", [] (const juce::File& pipe)
          {
              VelmoraPluginInfo::Data identity;
              identity.load (pipe);
              EXPECT_TRUE (identity.getBinaryData().empty());
          } },
        { "an image of the face", "knob.png", [] (const juce::File& pipe)
          {
              juce::ValueTree images (IDs::IMAGES);
              addImageFileToImagesState (images, pipe, 1.0);
          } },
        { "a sample's texts", "fifo.wav", [] (const juce::File& pipe) { SampleTexts::read (pipe, {}); } },
        { "an enciphered sample copy", "fifo_enc.renc", [] (const juce::File& pipe)
          {
              EXPECT_FALSE (Platform::isRegularFile (SampleEncryption::getTempAudioFile (pipe, "key", ".wav")));
          } },
        { "a sample the project names", "fifo.wav", [] (const juce::File& pipe)
          {
              const auto sample = createSampleState (0, pipe, 60, 0, 127, 0, 127);
              EXPECT_FALSE (Platform::isRegularFile (SampleParameters::resolveSampleAudioFile (sample).file));
          } },
        { "a sample the export encodes", "fifo.wav", [] (const juce::File& pipe)
          {
              Testing::TempFolder folder;
              Dadaduzo::Writer writer;
              ASSERT_TRUE (writer.open (folder / "PluginData.rom", 1));
              juce::AudioFormatManager formats;
              formats.registerBasicFormats();
              juce::FlacAudioFormat flac;
              EXPECT_FALSE (writer.addSample (pipe.getFullPathName(), formats, &flac));
          } },
        { "a sample the engine plays", "fifo.wav", [] (const juce::File& pipe)
          {
              Testing::EngineRig rig;
              rig.getLayer().appendChild (createSampleState (0, pipe, 60, 0, 127, 0, 127), nullptr);
              rig.start();
              rig.pump (50);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Testing::TempFolder folder;
        const Testing::NamedPipeTrap pipe (folder / c.name);
        ASSERT_TRUE (pipe.isReady());

        c.read (pipe.getFile());

        EXPECT_EQ (pipe.timesOpened(), 0) << "the pipe was opened, which waits for a writer";
    }
}
}
