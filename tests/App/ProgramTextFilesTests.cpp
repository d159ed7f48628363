// SPDX-License-Identifier: GPL-3.0-or-later
// The small text files the program keeps for itself in the user's folder (the panels' open
// sections, the last scanned sample folder, the template drawer's state). Anything may have
// written them: text whose bytes are not UTF-8 is read as unreadable text (a line of the
// section states, the whole of the other files), and what it would have set stays at its
// default.
#include "App/ProjectTestSupport.h"

#include "designer/Templates/TemplateDrawer.h"
#include "editors/Panels/SectionStateFile.h"
#include "mapping/MissingSamples/LastSampleFolder.h"

#include "Support/InvalidUtf8.h"
#include "Utils/TextFile.h"

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace ProgramTextFilesTests
{
using namespace Velmora::Testing;

namespace
{
    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    /** A folder whose name holds raw bytes; removed by the object, before any listing of its
        parent meets the name. */
    struct RawNamedFolder
    {
        RawNamedFolder (const juce::File& parent, const std::string& name)
            : path (parent.getFullPathName().toStdString() + "/" + name)
        {
            made = ::mkdir (path.c_str(), 0700) == 0;
        }

        ~RawNamedFolder() { ::rmdir (path.c_str()); }

        std::string path;
        bool made = false;
    };
}

TEST (ProgramTextFiles, FilesThatAreNotUtf8LeaveTheirSettingsAtTheDefaults)
{
    RedirectedFolder appData (Velmora::Platform::Folder::userApplicationData);
    RedirectedFolder documents (Velmora::Platform::Folder::userDocuments);

    struct Reader
    {
        const char* label;
        std::function<void (const std::string& form)> expectDefault;
    };

    const Reader readers[] = {
        { "section states", [&] (const std::string& form)
          {
              // Line by line: the line that cannot be read is skipped, as any such line is.
              const auto file = SectionStateFile::getFile ("SynthEditor");
              writeBytes (file, "Oscillator=1\r\nFil" + form + "ter=1\r\nLFO=0\r\n");

              SectionStateFile::States states;
              states.set ("before", true);
              SectionStateFile::load (file, states, SectionStateFile::OpenWhen::exactlyOne);
              EXPECT_EQ (states.size(), 2);
              EXPECT_TRUE (states["Oscillator"]);
              EXPECT_TRUE (states.contains ("LFO"));
          } },
        { "last sample folder", [&] (const std::string& form)
          {
              // The folder the text names exists, under the very bytes the text holds.
              const RawNamedFolder folder (documents.getFile(), "Samples " + form);
              ASSERT_TRUE (folder.made);
              writeBytes (LastSampleFolder::getSettingsFile(), folder.path);

              EXPECT_EQ (LastSampleFolder::getInitialFolder(), documents.getFile());
          } },
        { "template drawer", [&] (const std::string& form)
          {
              writeBytes (TemplateDrawer::getStateFile(), "1" + form);

              TemplateDrawer drawer;
              EXPECT_FALSE (drawer.isExpanded());
          } },
    };

    for (const auto& reader : readers)
    {
        for (const auto& form : invalidUtf8Forms())
        {
            SCOPED_TRACE (juce::String (reader.label) + ", " + form.label);
            reader.expectDefault (form.bytes);
        }
    }

    // The same files in good order are read.
    writeBytes (TemplateDrawer::getStateFile(), "1\r\n");
    EXPECT_TRUE (TemplateDrawer().isExpanded());

    SectionStateFile::States states;
    writeBytes (SectionStateFile::getFile ("SynthEditor"), "Oscillator=1\r\nFilter=1\r\n");
    SectionStateFile::load (SectionStateFile::getFile ("SynthEditor"), states, SectionStateFile::OpenWhen::exactlyOne);
    EXPECT_EQ (states.size(), 2);
}

TEST (ProgramTextFiles, WhatTheirReadersWouldRefuseIsNeverWrittenAndTheFileKeepsWhatItHeld)
{
    RedirectedFolder appData (Velmora::Platform::Folder::userApplicationData);
    RedirectedFolder documents (Velmora::Platform::Folder::userDocuments);
    const auto kept = documents / "Kept Samples";
    ASSERT_TRUE (kept.createDirectory().wasOk());

    for (const auto& form : textsNotUtf8())
    {
        SCOPED_TRACE (form.label);

        {
            // A sample folder chosen under such a name is not remembered over the last one.
            ASSERT_TRUE (LastSampleFolder::remember (kept));
            const RawNamedFolder folder (documents.getFile(), "Samples " + form.bytes);
            ASSERT_TRUE (folder.made);
            EXPECT_FALSE (LastSampleFolder::remember (juce::File (stringHolding (folder.path))));
            EXPECT_EQ (LastSampleFolder::getInitialFolder(), kept);
        }

        {
            // A section title that is not text leaves the file as it was.
            const auto file = SectionStateFile::getFile ("FXEditor");
            SectionStateFile::States states;
            states.set ("Reverb", true);
            ASSERT_TRUE (SectionStateFile::save (file, states));
            const auto before = file.loadFileAsString();

            states.set (stringHolding ("Fil" + form.bytes + "ter"), true);
            EXPECT_FALSE (SectionStateFile::save (file, states));
            EXPECT_EQ (file.loadFileAsString(), before);
        }

        {
            // The writer itself: nothing written, and the failure names the file and the text.
            const auto file = appData / "text.txt";
            ASSERT_TRUE (Velmora::TextFile::write (file, "old", "The text").wasOk());
            const auto written = Velmora::TextFile::write (file, stringHolding (form.bytes), "The text");
            EXPECT_EQ (written.getErrorMessage(), "Nothing was written to " + file.getFullPathName() + " (a file there stays as it was): "
                                                  "The text holds \"" + juce::String (form.shown) + "\", which is not valid UTF-8 "
                                                  "text (it has a surrogate, an overlong form or a byte of another encoding in it).");
            EXPECT_EQ (Velmora::TextFile::read (file, 1024), juce::String ("old"));
        }
    }
}
}
