// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/FXPresetFile.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/TreeValues.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"
#include "Utils/SafeXml.h"

#include <gtest/gtest.h>

#include <functional>

namespace ProjectFileTests
{
namespace
{
// Walks both trees together. The loaded tree holds text; each property must read back, through
// the typed readers, as exactly the value of the kind the original holds.
void expectSameTree (const juce::ValueTree& original, const juce::ValueTree& loaded, const juce::String& path)
{
    // Traces stack up through the recursion, so a failure deep in the tree names the nodes on the
    // way to it and the property concerned.
    SCOPED_TRACE (path.toStdString());
    ASSERT_EQ (loaded.getType(), original.getType());
    // Must hold before the loop, which goes by the original's count: an extra property in the
    // loaded tree would otherwise pass unseen. An ASSERT ends this call of the helper, not the
    // test.
    ASSERT_EQ (loaded.getNumProperties(), original.getNumProperties());

    for (int i = 0; i < original.getNumProperties(); ++i)
    {
        const auto name = original.getPropertyName (i);
        SCOPED_TRACE (name.toString().toStdString());
        // Compares by position, so the order of the properties has to survive saving too, not just
        // their names and values.
        EXPECT_EQ (loaded.getPropertyName (i), name);

        const auto& value = original[name];

        // The fallbacks are chosen to fail: -12345 is no value used here, and a bool falls back to
        // its opposite. A property that cannot be read therefore shows up instead of matching by
        // luck.
        if (value.isInt())
            EXPECT_EQ (TreeValues::getInt (loaded, name, -12345), (int) value);
        else if (value.isDouble())
            EXPECT_EQ (TreeValues::getDouble (loaded, name, -12345.0), (double) value);
        else if (value.isBool())
            EXPECT_EQ (TreeValues::getBool (loaded, name, ! (bool) value), (bool) value);
        else
            EXPECT_EQ (TreeValues::getString (loaded, name), value.toString());
    }

    ASSERT_EQ (loaded.getNumChildren(), original.getNumChildren());

    // The child counts were asserted equal above, so index i is valid on both sides.
    for (int i = 0; i < original.getNumChildren(); ++i)
        expectSameTree (original.getChild (i), loaded.getChild (i), path + "/" + original.getChild (i).getType().toString());
}

// Builds a project whose contents are hard to store as XML: characters that need escaping, a
// non-ASCII name, a double with many digits, several samples and a second preset.
juce::ValueTree makeProjectWithSamples()
{
    auto project = createProjectState();
    // Line breaks, quotes, & and < cannot stand as they are in an attribute without being changed
    // or ending it, so the writer has to escape them.
    project.setProperty (IDs::eula, "Line one\nLine \"two\" & <three>", nullptr);

    auto instrument = project.getChildWithName (IDs::INSTRUMENT);
    // The bytes c3 bc are the UTF-8 form of ü. The CharPointer_UTF8 tells juce::String how to read
    // them, as its plain char constructor expects ASCII.
    instrument.setProperty (IDs::instrumentName, juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbcn Keys")), nullptr);
    auto layer = instrument.getChild (0).getChild (0);
    layer.appendChild (createSampleState (0, juce::File ("/samples/Kick.WAV"), 36, 0, 60, 0, 127), nullptr);
    layer.appendChild (createSampleState (1, juce::File ("/samples/Snare.flac"), 38, 61, 127, 1, 100), nullptr);

    auto second = createPresetState ("Preset 2");
    // expectSameTree compares doubles exactly, so the digits must be written in full. Rounding to
    // 1.23457 would fail.
    second.setProperty (IDs::glideTime, 1.2345678, nullptr);
    second.appendChild (createLayerState (0, "Default Layer"), nullptr);
    instrument.appendChild (second, nullptr);
    return project;
}
}

// Saves and loads, then compares the two trees node by node with the typed readers, because the
// loaded values are text and the original ones are not.
TEST (ProjectFile, SavedProjectReadsBackPropertyByProperty)
{
    Velmora::Testing::TempFolder folder;
    const auto file = folder / "Song.vlmra";
    const auto original = makeProjectWithSamples();

    ASSERT_TRUE (ProjectFile::save (original, file).wasOk());
    const auto loaded = ProjectFile::load (file);
    ASSERT_TRUE (loaded.wasOk()) << loaded.result.getErrorMessage();

    expectSameTree (original, loaded.tree, "VELMORA_STATE");

    // What the readers cope with: every value comes back as text.
    const auto preset = loaded.tree.getChildWithName (IDs::INSTRUMENT).getChild (0);
    EXPECT_TRUE (preset[IDs::numVoices].isString());
    EXPECT_EQ (preset[IDs::numVoices].toString(), "32");
    EXPECT_EQ (TreeValues::getInt (preset, IDs::numVoices), 32);
    EXPECT_EQ (preset[IDs::driveOnOff].toString(), "0");
    // The fallback is true, so the false result shows that the text "0" was read and not replaced
    // by the fallback.
    EXPECT_FALSE (TreeValues::getBool (preset, IDs::driveOnOff, true));
    EXPECT_TRUE (TreeValues::getBool (preset, IDs::limiterOnOff));
}

// Each way a file can be unusable gets its own message. The result must carry no tree, so a caller
// cannot go on with half a project.
TEST (ProjectFile, DamagedOrForeignFilesGiveAClearErrorAndNoTree)
{
    // content is what goes into the file, and nullptr means that no file is made at all.
    // messagePart is the piece of the message that tells this reason from the others.
    struct Case { const char* label; const char* content; const char* messagePart; };
    const Case cases[] = {
        { "missing", nullptr, "does not exist" },
        { "empty", "", "is empty" },
        { "truncated", "<VELMORA_STATE velmoraVersion=\"2.5.0\"><INSTRUMENT instrumentName=\"A", "is not readable XML" },
        { "not xml", "\x01\x02garbage\xff", "is not readable XML" },
        { "unclosed", "<VELMORA_STATE><INSTRUMENT></VELMORA_STATE>", "is not readable XML" },
        { "foreign root", "<FX_PRESET reverbMix=\"10\"/>", "is not a Velmora project" },
        { "no instrument", "<VELMORA_STATE velmoraVersion=\"2.5.0\"><GUI/></VELMORA_STATE>", "holds no INSTRUMENT" },
    };

    Velmora::Testing::TempFolder folder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = folder / (juce::String (c.label) + ".vlmra");

        // For "missing" the file is not created, which keeps it apart from "empty", where it
        // exists with no bytes.
        if (c.content != nullptr)
        {
            // Writing no bytes would delete the file rather than leave it empty.
            ASSERT_TRUE (strlen (c.content) == 0 ? file.create().wasOk()
                                                 : file.replaceWithData (c.content, strlen (c.content)));
        }

        const auto loaded = ProjectFile::load (file);
        EXPECT_FALSE (loaded.wasOk());
        EXPECT_FALSE (loaded.tree.isValid());
        EXPECT_TRUE (loaded.result.getErrorMessage().contains (c.messagePart)) << loaded.result.getErrorMessage();
        // The message has to name the file as well as the reason, so that the user knows which one
        // to look at.
        EXPECT_TRUE (loaded.result.getErrorMessage().contains (file.getFullPathName())) << loaded.result.getErrorMessage();
    }

    // Text made of blanks and line breaks alone is refused by parse() too, with no file involved.
    EXPECT_FALSE (ProjectFile::parse ("  \n").wasOk());
}

// A refused save must leave the file on disk as it was, and an accepted one must replace it
// completely.
TEST (ProjectFile, SaveReplacesWholeFilesOnlyWithProjects)
{
    Velmora::Testing::TempFolder folder;
    const auto file = folder / "Song.vlmra";

    auto project = createProjectState();
    ASSERT_TRUE (ProjectFile::save (project, file).wasOk());
    const auto firstSave = file.loadFileAsString();

    // A tree that is no project is refused and the file on disk stays as it was.
    const auto refused = ProjectFile::save (project.getChild (0), file);
    EXPECT_FALSE (refused.wasOk());
    EXPECT_EQ (file.loadFileAsString(), firstSave);

    // save() does not create the missing folder but reports the failure.
    EXPECT_FALSE (ProjectFile::save (project, (folder / "missing").getChildFile ("Song.vlmra")).wasOk());

    project.setProperty (IDs::eula, "Terms", nullptr);
    ASSERT_TRUE (ProjectFile::save (project, file).wasOk());
    EXPECT_EQ (TreeValues::getString (ProjectFile::load (file).tree, IDs::eula), "Terms");
    // Counts the files after two good saves and two refused ones: a single file means that no
    // temporary was left beside it.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (ProjectFile, StrayTextAndExternalEntitiesAreNotLoaded)
{
    Velmora::Testing::TempFolder folder;
    // Placed next to the project file so that the relative name in the entity would find it if the
    // reader followed it.
    ASSERT_TRUE ((folder / "secret.txt").replaceWithText ("TOPSECRET"));

    const auto file = folder / "Song.vlmra";
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n"
                                       "<!DOCTYPE VELMORA_STATE [ <!ENTITY % p SYSTEM \"secret.txt\"> <!ENTITY secret %p; > ]>\n"
                                       "<VELMORA_STATE velmoraVersion=\"2.5.0\" eula=\"&secret;\">"
                                       "stray text<INSTRUMENT instrumentName=\"A\"/><GUI/></VELMORA_STATE>"));

    // A document read straight from its file would fetch secret.txt for the entity; the
    // project reader refuses to declare entities at all, and says so.
    const auto refused = ProjectFile::load (file);
    ASSERT_FALSE (refused.wasOk());
    EXPECT_TRUE (refused.result.getErrorMessage().contains ("entities")) << refused.result.getErrorMessage();
    // The refusal must not quote the other file's content. contains() is case-sensitive, so the
    // lower-case entity name in the message would not trip this.
    EXPECT_FALSE (refused.result.getErrorMessage().contains ("SECRET"));

    // Stray text beside the nodes is left out.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<VELMORA_STATE velmoraVersion=\"2.5.0\">"
                                       "stray text<INSTRUMENT instrumentName=\"A\"/><GUI/></VELMORA_STATE>"));
    const auto loaded = ProjectFile::load (file);
    ASSERT_TRUE (loaded.wasOk()) << loaded.result.getErrorMessage();
    // Two children and not three: the text between the tags must not become a node of its own.
    ASSERT_EQ (loaded.tree.getNumChildren(), 2);
    EXPECT_TRUE (loaded.tree.getChild (0).hasType (IDs::INSTRUMENT));
    EXPECT_TRUE (loaded.tree.getChild (1).hasType (IDs::GUI));
}

// save() has to find out that its output could not be read before the old file is replaced;
// otherwise the user would lose the last good version.
TEST (ProjectFile, ATreeThatWouldNotReadBackNeverReplacesTheOldFile)
{
    // What the framework writes but the project's own reader refuses.
    struct Case { const char* label; std::function<void (juce::ValueTree&)> change; };
    const Case cases[] = {
        { "a node type that is no XML name", [] (juce::ValueTree& project)
          {
              auto images = juce::ValueTree (IDs::IMAGES);
              // The space makes this an invalid XML name, although a ValueTree accepts it as a
              // type.
              images.appendChild (juce::ValueTree ("Knob 1"), nullptr);
              project.getChildWithName (IDs::GUI).appendChild (images, nullptr);
          } },
        { "a control character in a text (written as a reference XML does not allow)", [] (juce::ValueTree& project)
          {
              project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Piano\x01", nullptr);
          } },
        { "nodes nested deeper than the reader takes", [] (juce::ValueTree& project)
          {
              auto node = project.getChildWithName (IDs::GUI);

              // Each new node is empty, so the call creates a child every time and goes one level
              // down. With maxDepth + 1 levels below GUI the limit is passed.
              for (int i = 0; i < SafeXml::maxDepth + 1; ++i)
                  node = node.getOrCreateChildWithName ("NESTED", nullptr);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new folder for each case, so that the file count below is not affected by the case
        // before.
        Velmora::Testing::TempFolder folder;
        const auto file = folder / "Song.vlmra";
        auto project = createProjectState();
        ASSERT_TRUE (ProjectFile::save (project, file).wasOk());
        // Kept as text to show that the refused save changed nothing.
        const auto good = file.loadFileAsString();

        c.change (project);

        const auto refused = ProjectFile::save (project, file);
        EXPECT_FALSE (refused.wasOk());
        EXPECT_TRUE (refused.getErrorMessage().contains (file.getFullPathName())) << refused.getErrorMessage();
        EXPECT_EQ (file.loadFileAsString(), good);
        EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1);   // no temporary left
        // The file left behind is not just unchanged but still loads as a project.
        EXPECT_TRUE (ProjectFile::load (file).wasOk());
    }
}

// Runs each of the three writers with each bad text. A good file is written first, then the text
// is put in and the second write must fail, naming the place and the text and leaving the first
// file alone.
TEST (ProjectFile, AProjectTemplateOrFxPresetHoldingATextItsReaderRefusesIsNotWrittenAndTheTextIsNamed)
{
    // Each writer, the tree it writes and where the text goes in it, and how the message names
    // that place.
    struct Writer
    {
        const char* label;
        std::function<juce::ValueTree()> tree;
        std::function<void (juce::ValueTree&, const juce::String&)> put;
        // Ends right before the words that describe the text, so that place and Text::named join
        // into one continuous piece of the message.
        juce::String place;
        std::function<juce::Result (const juce::ValueTree&, const juce::File&)> write;
        // Reads the file with the reader that belongs to this writer, to confirm that the file
        // kept is still usable.
        std::function<bool (const juce::File&)> reads;
    };

    // The places show how a message names a node: a nested one gets the path from the root in
    // brackets, while the root itself stands alone. The FX writer is given a preset state, but its
    // message speaks of FX_PRESET, the root found in the file.
    const Writer writers[] = {
        { "project",
          [] { return createProjectState(); },
          [] (juce::ValueTree& project, const juce::String& text)
          {
              auto layer = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER);
              auto sample = createSampleState (0, juce::File ("/samples/Kick.wav"), 36, 0, 60, 0, 127);
              sample.setProperty (IDs::sampleName, text, nullptr);
              layer.appendChild (sample, nullptr);
          },
          "the attribute sampleName of SAMPLE (VELMORA_STATE > INSTRUMENT > PRESET > LAYER > SAMPLE)",
          [] (const juce::ValueTree& project, const juce::File& file) { return ProjectFile::save (project, file); },
          [] (const juce::File& file) { return ProjectFile::load (file).wasOk(); } },
        { "GUI template",
          [] { return createBlankGUIState(); },
          [] (juce::ValueTree& gui, const juce::String& text) { gui.appendChild (createLabelState (0, 1, 10, 10, 800, 600, 15.0, text), nullptr); },
          "the attribute text of LABEL (GUI > LABEL)",
          [] (const juce::ValueTree& gui, const juce::File& file) { return ProjectFile::writeTree (gui, file, true); },
          [] (const juce::File& file) { return SafeXml::readTree (file).hasType (IDs::GUI); } },
        { "FX chain preset",
          [] { return createPresetState ("Hall"); },
          [] (juce::ValueTree& preset, const juce::String& text) { preset.setProperty (IDs::convReverbIR, text, nullptr); },
          "the attribute convReverbIR of FX_PRESET",
          [] (const juce::ValueTree& preset, const juce::File& file) { return FXPresetFile::write (preset, file); },
          [] (const juce::File& file) { return FXPresetFile::read (file).isValid(); } },
    };

    // named is how the message shows the text. Bytes that cannot be displayed appear as escapes
    // there, so it differs from text itself.
    struct Text { const char* label; juce::String text; juce::String named; };
    std::vector<Text> texts;

    for (const auto& form : Velmora::Testing::textsNotUtf8())
        texts.push_back ({ form.label, Velmora::Testing::stringHolding (form.bytes),
                           " holds \"" + juce::String (form.shown) + "\", which is not valid UTF-8 text" });

    // This one is valid UTF-8 and is refused for another reason: XML 1.0 does not allow the
    // character U+0001, even as a reference.
    texts.push_back ({ "a control character", "Hall\x01", " holds \"Hall\\x01\", whose character U+0001 XML does not allow" });

    for (const auto& writer : writers)
    {
        for (const auto& text : texts)
        {
            SCOPED_TRACE (std::string (writer.label) + ", " + text.label);
            Velmora::Testing::TempFolder folder;
            const auto file = folder / "saved.xml";
            auto tree = writer.tree();
            ASSERT_TRUE (writer.write (tree, file).wasOk());
            // Compared as raw bytes, so a change in encoding or line ends would be noticed as
            // well.
            juce::MemoryBlock before;
            ASSERT_TRUE (file.loadFileAsData (before));

            writer.put (tree, text.text);
            const auto refused = writer.write (tree, file);

            // Asserted because the checks below read the error message, which a successful result
            // does not have.
            ASSERT_TRUE (refused.failed());
            EXPECT_TRUE (refused.getErrorMessage().contains ("Nothing was written to " + file.getFullPathName()))
                << refused.getErrorMessage();
            EXPECT_TRUE (refused.getErrorMessage().contains (writer.place + text.named)) << refused.getErrorMessage();

            juce::MemoryBlock after;
            ASSERT_TRUE (file.loadFileAsData (after));
            EXPECT_EQ (after, before) << "the old file stays";
            EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";
            EXPECT_TRUE (writer.reads (file));
        }
    }
}
}
