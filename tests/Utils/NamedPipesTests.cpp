// SPDX-License-Identifier: GPL-3.0-or-later
// A named pipe (or another special file) named like a sample, a project or a preset is no file
// to open: opening a pipe waits for a writer, and the program stood still. Every reader of an
// outside file takes it for a file that is not there (Platform::isRegularFile).
#include "Sampler/EngineRig.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/BoundSocket.h"
#include "Support/MessagePump.h"
#include "Support/NameSwappedWithPipe.h"
#include "Support/NamedPipeTrap.h"
#include "Support/SanitizerSlowdown.h"
#include "Support/TestEnvironment.h"

#include "GUI/FontLibrary.h"
#include "Parameters/DadaduzoReader.h"
#include "Parameters/DadaduzoWriter.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/FileUtil.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/SampleEncrypt.h"
#include "Parameters/SampleParameters.h"
#include "PluginInfo/PluginInfo.h"
#include "Sampler/SampleTexts.h"
#include "Utils/DroppedPaths.h"
#include "Utils/FolderListing.h"
#include "Utils/RealPath.h"
#include "Utils/SafeXml.h"
#include "Utils/TextFile.h"

#include <VelmoraBinaryData.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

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

// The look and the open were two questions: a name that led to a named pipe by the time of the
// open (exchanged with one meanwhile) was opened by its name, and the open waited for a writer
// (on the message thread, the whole program stood still). Each reader now opens without waiting
// and judges what it opened: it reads the file, or takes the name for a file that is not there.
TEST (NamedPipes, ANameSwappedWithAPipeWhileItIsReadIsReadOrTakenForMissingAndNeverWaitedOn)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    Testing::EngineRig rig;
    rig.addSample ("Present.wav", Testing::makeSine (440.0, 44100.0, 2000), 44100.0);
    rig.start();
    const auto writeWav = [] (const juce::File& file) { return Testing::writeAudioFile (file, Testing::makeSine (220.0, 44100.0, 2000), 44100.0, 16); };

    /** What one read through the swapped name came to. */
    enum class Outcome { fileRead, takenForMissing, eitherOfThose, neither };
    const auto either = [] (bool read) { return read ? Outcome::fileRead : Outcome::takenForMissing; };

    struct Case
    {
        const char* label;
        const char* name;
        std::function<bool (const juce::File& file)> write;     ///< makes the regular file
        std::function<Outcome (const juce::File& name)> read;   ///< reads through the name
    };

    const Case cases[] = {
        { "a project", "Song.vlmra",
          [] (const juce::File& file) { return ProjectFile::save (createProjectState(), file).wasOk(); },
          [] (const juce::File& name)
          {
              const auto loaded = ProjectFile::load (name);
              return loaded.wasOk() ? Outcome::fileRead
                                    : loaded.result.getErrorMessage().contains ("does not exist") ? Outcome::takenForMissing : Outcome::neither;
          } },
        { "an outside XML document", "skin.xml",
          [] (const juce::File& file) { return file.replaceWithText ("<SKIN colour=\"red\"/>"); },
          [] (const juce::File& name)
          {
              const auto parsed = SafeXml::parseFile (name);
              return ! parsed.failed() ? Outcome::fileRead : parsed.error.contains ("does not exist") ? Outcome::takenForMissing : Outcome::neither;
          } },
        { "a settings text", "section_state.txt",
          [] (const juce::File& file) { return file.replaceWithText ("Filter=1"); },
          [] (const juce::File& name)
          {
              const auto text = TextFile::read (name, 4096);
              return ! text ? Outcome::takenForMissing : *text == "Filter=1" ? Outcome::fileRead : Outcome::neither;
          } },
        { "an FX chain preset", "Warm.fxpreset",
          [] (const juce::File& file) { return FXPresetFile::write (juce::ValueTree (IDs::PRESET), file).wasOk(); },
          [&] (const juce::File& name) { return either (FXPresetFile::read (name).isValid()); } },
        { "a font", "Face.ttf",
          [] (const juce::File& file) { return file.replaceWithData (VelmoraBinaryData::RobotoRegular_ttf, (size_t) VelmoraBinaryData::RobotoRegular_ttfSize); },
          [&] (const juce::File& name) { return either (AssetFont::fromFontFile (name).isValid()); } },
        { "an identity record", "PluginInfo.dat",
          [] (const juce::File& file)
          {
              VelmoraPluginInfo::Data identity;
              identity.init ("Swapped", "Thornquill", "Swap");
              return file.replaceWithData (identity.getBinaryData().data(), identity.getBinaryData().size());
          },
          [] (const juce::File& name)
          {
              VelmoraPluginInfo::Data identity;
              identity.load (name);
              return identity.getBinaryData().empty() ? Outcome::takenForMissing
                                                      : identity.getPluginName() == "Swapped" ? Outcome::fileRead : Outcome::neither;
          } },
        { "an image of the face", "knob.png",
          [] (const juce::File& file)
          {
              juce::Image image (juce::Image::ARGB, 8, 8, true);
              juce::FileOutputStream out (file);
              return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
          },
          [&] (const juce::File& name)
          {
              // Out of the framework's cache, so that each read opens the file.
              juce::ImageCache::releaseUnusedImages();
              juce::ValueTree images (IDs::IMAGES);
              const auto child = addImageFileToImagesState (images, name, 1.0);
              return either (child[IDs::imageData].toString().isNotEmpty());
          } },
        { "a sample's texts", "texts.wav", writeWav, [] (const juce::File& name)
          {
              SampleTexts::read (name, {});
              return Outcome::eitherOfThose;
          } },
        { "a sample the engine adds", "added.wav", writeWav, [&] (const juce::File& name)
          {
              auto sample = rig.getLayer().getChild (0);
              sample.setProperty (IDs::sampleLength, 0, nullptr);
              rig.engine->loadFile (name, 0, 0);
              return either ((int) sample[IDs::sampleLength] == 2000);
          } },
        { "a sample the export encodes", "encoded.wav", writeWav, [&] (const juce::File& name)
          {
              Dadaduzo::Writer writer;
              juce::FlacAudioFormat flac;

              if (! writer.open (rig.folder / "Encoded.rom", 1, false))
                  return Outcome::neither;

              return either (writer.addSample (name.getFullPathName(), formats, &flac));
          } },
        { "the data container", "PluginData.rom",
          [] (const juce::File& file)
          {
              Dadaduzo::Writer writer;
              return writer.open (file, 1, false) && writer.addInstrument (createInstrumentState());
          },
          [] (const juce::File& name)
          {
              Dadaduzo::Reader reader (name);
              const auto instrument = reader.getInstrument();
              return ! instrument.isValid() ? Outcome::takenForMissing
                                            : instrument.hasType (IDs::INSTRUMENT) ? Outcome::fileRead : Outcome::neither;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Testing::TempFolder folder;
        Testing::NameSwappedWithPipe swapped (folder / c.name, c.write);
        ASSERT_TRUE (swapped.isReady());
        std::map<Outcome, int> outcomes;

        const auto ended = swapped.readWhileSwapping (2000, [&]
                                                      {
                                                          ++outcomes[c.read (swapped.getFile())];
                                                          return true;
                                                      },
                                                      (int) (30000 * Testing::sanitizerSlowdown()));

        EXPECT_TRUE (ended) << "a read waited on the named pipe";
        EXPECT_EQ (outcomes[Outcome::neither], 0) << "a read neither read the file nor took it for missing";

        // Where a read tells which: the pipe was met, and once the exchanges stop, the file
        // under the name is read. (While they go on, a read that finds the file at both the look
        // and the open is rare: the exchanges wait for the looks in the folder to end, and so
        // tend to fall between a look and the open that follows it.)
        if (outcomes[Outcome::eitherOfThose] == 0)
        {
            EXPECT_GT (outcomes[Outcome::takenForMissing], 0);
            swapped.stopSwapping();
            EXPECT_EQ (c.read (swapped.getFile()), Outcome::fileRead);
        }
    }
}

// A socket's type holds the folder bit, which is all the framework's isDirectory tested: a
// socket named like a sample, dropped, was taken for a folder and skipped without a word, and
// the file browser of Load Project entered one named like a project. It is a special file, as a
// named pipe is, wherever what a path is is asked.
TEST (NamedPipes, ASocketIsNoFolderWhereverWhatAPathIsIsAsked)
{
    Testing::TempFolder folder;
    const Testing::BoundSocket socket (folder / "sock.vlmra");
    ASSERT_TRUE (socket.isReady());
    const auto link = folder / "sock link.vlmra";
    ASSERT_TRUE (socket.getFile().createSymbolicLink (link, true));
    ASSERT_TRUE ((folder / "Sub").createDirectory().wasOk());

    struct Case
    {
        const char* label;
        std::function<bool (const juce::File& item)> takesIn; ///< whether the question takes the item for a folder (or a file to open)
    };

    const Case cases[] = {
        { "the framework's folder test", [] (const juce::File& item) { return item.isDirectory(); } },
        { "whether a file can be opened", [] (const juce::File& item) { return Platform::isRegularFile (item); } },
        { "the folder listings", [] (const juce::File& item)
          {
              return Platform::listFolder (item.getParentDirectory(), juce::File::findDirectories).contains (item);
          } },
        { "a drop", [] (const juce::File& item) { return ! DroppedPaths::sort ({ item.getFullPathName() }).taken.isEmpty(); } },
        { "the framework's file browser, opening it", [] (const juce::File& item)
          {
              juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                                  item.getParentDirectory(), nullptr, nullptr);
              browser.fileDoubleClicked (item);
              return browser.getRoot() == item;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_FALSE (c.takesIn (socket.getFile()));
        EXPECT_FALSE (c.takesIn (link)) << "through a link";
    }

    // A folder is still one, to the questions that take one.
    EXPECT_TRUE ((folder / "Sub").isDirectory());
    EXPECT_TRUE (cases[4].takesIn (folder / "Sub"));
}
}
