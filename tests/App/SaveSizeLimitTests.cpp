// SPDX-License-Identifier: GPL-3.0-or-later
// Every writer of a kind of file that is read whole under a limit, handed what would make a file
// larger than its reader reads: it writes nothing (the thread's own writes are counted), leaves
// the file there byte for byte with nothing beside it, and says why: the size, the limit, whose
// it is and what to do. Handed what makes a file just under the limit, it writes it, and the
// reader opens it again. The limits are the real ones. What makes a file large is one text that
// many properties share (the tree holds it once), made of double quotes, which XML writes as
// "&quot;": a gigabyte of file is a sixth of that in memory once read.
#include "App/Canvas/CanvasTestSupport.h"
#include "App/ProjectTestSupport.h"

#include "editors/Panels/SectionStateFile.h"
#include "export/Expansions/ExpansionContentWriter.h"
#include "mapping/MissingSamples/LastSampleFolder.h"
#include "shell/Project/ProjectFiles.h"

#include "Parameters/DadaduzoReader.h"
#include "Parameters/DadaduzoWriter.h"
#include "Parameters/Expansion.h"
#include "Parameters/FXPresetFile.h"
#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/VelmoraAppParameters.h"
#include "PluginInfo/PluginInfo.h"
#include "Utils/FileReplacement.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/RegularFile.h"
#include "Utils/SafeXml.h"
#include "Utils/TextFile.h"

#include "Support/SparseFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace SaveSizeLimitTests
{
using namespace Velmora;
using namespace Velmora::Testing;

namespace
{
    /** How a file holds a text: as XML, where a double quote takes six bytes; as it is; or as
        it is, in characters of four bytes (fewer to check than letters). */
    enum class Form { xml, plain, wide };

    /** A text the file of `form` holds as `bytes` bytes. */
    juce::String textTaking (std::uint64_t bytes, Form form)
    {
        if (form == Form::plain)
            return juce::String::repeatedString ("x", (int) bytes);

        if (form == Form::wide)
            return juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"), (int) (bytes / 4))
                 + juce::String::repeatedString ("x", (int) (bytes % 4));

        return juce::String::repeatedString ("\"", (int) (bytes / 6)) + juce::String::repeatedString ("x", (int) (bytes % 6));
    }

    /** Properties "filler0", "filler1"… of `node` whose texts the file holds as `bytes` bytes
        in all (each one's name and quotes aside); all but the last share one text. */
    void fill (juce::ValueTree node, std::uint64_t bytes, Form form)
    {
        constexpr std::uint64_t piece = 1 << 20;
        const auto shared = textTaking (piece, form);

        for (int i = 0; bytes > 0; ++i)
        {
            const auto taken = std::min (bytes, piece);
            node.setProperty (juce::Identifier ("filler" + juce::String (i)), taken == piece ? shared : textTaking (taken, form), nullptr);
            bytes -= taken;
        }
    }

    /** Every file and folder below `folder`, with each file's size. */
    std::map<juce::String, juce::int64> listing (const juce::File& folder)
    {
        std::map<juce::String, juce::int64> found;

        for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            found[item.getRelativePathFrom (folder)] = item.isDirectory() ? -1 : item.getSize();

        return found;
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** The message an alert window shows (its name and text, as it tells assistive technology). */
    juce::String messageOf (const juce::Component* window)
    {
        if (window != nullptr)
            for (auto* child : window->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label->getText();

        return {};
    }

    /** What the program would save, and where: the project with its own settings and chooser. */
    struct Program
    {
        RedirectedFolder appData { Platform::Folder::userApplicationData };
        RedirectedFolder programFiles { Platform::Folder::programFiles };
        RedirectedFolder traces { Platform::Folder::traces };
        juce::ValueTree project = createProjectState();
        VelmoraAppParameters settings { nullptr };
        ProjectFiles files { project, settings, nullptr };
        juce::File chosen;

        Program()
        {
            files.setChooserLauncher ([this] (const ProjectFiles::FileChoice&, ProjectFiles::ChooserResult result) { result (chosen); });
        }

        /** The save's failure as its warning says it; ok when none was shown. A warning shown
            is dismissed. */
        juce::Result saveFailure()
        {
            auto* shown = files.getAlertWindow();

            if (shown == nullptr || ! shown->isCurrentlyModal())
                return juce::Result::ok();

            const auto title = shown->getName();
            shown->exitModalState (0);
            return title == "Save Failed" ? juce::Result::fail (files.getLastWarningMessage()) : juce::Result::ok();
        }
    };

    /** One writer of a kind of file, as the program calls it, and the kind's reader. */
    struct Writer
    {
        const char* label;
        size_t limit;                 ///< what its reader reads at most
        const char* kinds;            ///< whose limit the message says it is
        std::function<juce::File (const juce::File& folder)> target;
        std::function<void (const juce::File& target, std::uint64_t bytes)> placeOld;   ///< what is there before the save
        std::function<juce::Result (const juce::File& target, std::uint64_t bytes)> save; ///< what the file would hold: `bytes` of text and a little more
        std::function<juce::Result (const juce::File& target)> open;

        /** Whether a file just under the limit is saved and opened here: not where it takes a
            gigabyte and the reader reads it as a project is read (the whole-file read under the
            projects' limit, then the XML reader), which the project's row does at that size. */
        bool triesJustUnder = true;

        /** Whether the writer gives a reason (the small settings texts answer yes or no). */
        bool saysWhy = true;
    };

    /** The program's per-user folder is `folder` while it lives. */
    struct ScopedAppData
    {
        explicit ScopedAppData (const juce::File& folder) { Platform::setFolderOverride (Platform::Folder::userApplicationData, folder); }
        ~ScopedAppData() { Platform::setFolderOverride (Platform::Folder::userApplicationData, previous); }

        const juce::File previous = Platform::getFolder (Platform::Folder::userApplicationData);
    };

    void placeText (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::Result openedIf (bool opened, const juce::String& what = "it did not open")
    {
        return opened ? juce::Result::ok() : juce::Result::fail (what);
    }

    juce::Result asResult (const juce::StringArray& problems)
    {
        return problems.isEmpty() ? juce::Result::ok() : juce::Result::fail (problems.joinIntoString ("\n"));
    }

    std::vector<Writer> writers (Program& program)
    {
        const auto oldProject = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                              "<VELMORA_STATE velmoraVersion=\"2.5.0\"><INSTRUMENT/></VELMORA_STATE>\n");

        return {
            { "project (Save As over an earlier one)", FileSizeLimits::project, "projects",
              [] (const juce::File& folder) { return folder.getChildFile ("Big.vlmra"); },
              [oldProject] (const juce::File& f, std::uint64_t) { placeText (f, oldProject); },
              [&program] (const juce::File& f, std::uint64_t bytes)
              {
                  program.project = createProjectState();
                  fill (program.project, bytes, Form::xml);
                  program.chosen = f;
                  bool finished = false;
                  program.files.saveProjectAs ([&finished] (bool) { finished = true; });

                  // The earlier file is none this program opened or saved: Save As asks first.
                  if (auto* asked = program.files.getChangedOnDiskQuestion().getDialog(); asked != nullptr && ! finished)
                      asked->triggerButtonClick ("Overwrite");

                  EXPECT_TRUE (pumpMessagesUntil ([&finished] { return finished; }));
                  return program.saveFailure();
              },
              [] (const juce::File& f) { return ProjectFile::load (f).result; } },

            { "GUI template (Save As Template)", FileSizeLimits::project, "templates",
              [] (const juce::File& folder) { return folder.getChildFile ("Big.vlmraTemplate"); },
              [] (const juce::File& f, std::uint64_t) { placeText (f, "<GUI guiW=\"1000\"/>"); },
              [&program] (const juce::File& f, std::uint64_t bytes)
              {
                  program.project = createProjectState();
                  fill (program.project.getChildWithName (IDs::GUI), bytes, Form::xml);
                  program.chosen = f;
                  program.files.saveProjectAsTemplate();
                  return program.saveFailure();
              },
              [] (const juce::File& f) { return ProjectFile::readDocument (f, "template").result; }, false },

            { "selection template (the designer's Save as Template, replacing one)", FileSizeLimits::project, "templates",
              [] (const juce::File&) { return FileUtil::getTemplatesDirectory().getChildFile ("Big.vlmraTemplate"); },
              [] (const juce::File& f, std::uint64_t) { placeText (f, "<Template version=\"1\"/>"); },
              [] (const juce::File&, std::uint64_t bytes)
              {
                  CanvasTests::CanvasRig rig (CanvasTests::makeProject());
                  auto& canvas = rig.build();
                  auto knob = CanvasTests::knob (0, 100, 100);
                  fill (knob, bytes, Form::xml);
                  rig.gui().appendChild (knob, nullptr);
                  canvas.selectComponent (1, false);
                  canvas.saveSelectionTemplateAs ("Big");

                  // Asked first, as one is there: replaced.
                  if (auto* question = canvas.getPendingDialog(); question != nullptr && question->getName() == "Replace Template")
                      question->exitModalState (1);

                  AppTests::pumpUntil ([&canvas] { return canvas.getPendingDialog() == nullptr
                                                         || canvas.getPendingDialog()->getName() != "Replace Template"; });

                  auto* notice = canvas.getPendingDialog();

                  if (notice == nullptr)
                      return juce::Result::ok();

                  const auto message = notice->getName() + ": " + messageOf (notice);
                  notice->exitModalState (0);
                  AppTests::pumpUntil ([&canvas] { return canvas.getPendingDialog() == nullptr; });
                  return juce::Result::fail (message);
              },
              [] (const juce::File& f)
              {
                  juce::String why;
                  return openedIf (SafeXml::readTree (f, &why).isValid(), why);
              }, false },

            { "expansion skin", FileSizeLimits::project, "expansion skins",
              [] (const juce::File& folder) { return folder.getChildFile ("Pack/GUI/skin.xml"); },
              [] (const juce::File& f, std::uint64_t) { placeText (f, "<GUI/>"); },
              [] (const juce::File& f, std::uint64_t bytes)
              {
                  juce::ValueTree gui (IDs::GUI);
                  fill (gui, bytes, Form::xml);
                  ExpansionContentWriter writer (f.getParentDirectory().getParentDirectory());
                  writer.addGuiSkin (gui);
                  return asResult (writer.getProblems());
              },
              [] (const juce::File& f)
              {
                  juce::String why;
                  return openedIf (SafeXml::readTree (f, &why).isValid(), why);
              }, false },

            { "the project in an exported plug-in's data", FileSizeLimits::project, "the project in a plug-in's data",
              [] (const juce::File& folder) { return folder.getChildFile ("PluginData.rom"); },
              [] (const juce::File& f, std::uint64_t) { ASSERT_TRUE (f.create().wasOk()); },
              [] (const juce::File& f, std::uint64_t bytes)
              {
                  auto project = createProjectState();
                  fill (project, bytes, Form::wide);
                  Dadaduzo::Writer writer;

                  if (! writer.open (f, 0x5eed, false))
                      return juce::Result::fail ("not opened");

                  juce::String why;
                  return writer.addInstrument (project, &why) ? juce::Result::ok() : juce::Result::fail (why);
              },
              [] (const juce::File& f)
              {
                  Dadaduzo::Reader reader (f);
                  return openedIf (reader.getInstrument().hasType (IDs::VELMORA_STATE));
              } },

            { "expansion preset", FileSizeLimits::preset, "an expansion's presets",
              [] (const juce::File& folder) { return folder.getChildFile ("Pack/Presets/Lead.xml"); },
              [] (const juce::File& f, std::uint64_t) { placeText (f, "<PRESET presetName=\"Lead\"/>"); },
              [] (const juce::File& f, std::uint64_t bytes)
              {
                  auto preset = createPresetState ("Lead");
                  fill (preset, bytes, Form::xml);
                  ExpansionContentWriter writer (f.getParentDirectory().getParentDirectory());
                  writer.addPreset (preset);
                  return asResult (writer.getProblems());
              },
              [] (const juce::File& f)
              {
                  Expansion pack;
                  pack.expansionFolder = f.getParentDirectory().getParentDirectory();
                  return openedIf (pack.loadAllPresets().size() == 1);
              } },

            { "program settings, read and then grown by a recent project", FileSizeLimits::settings, "settings",
              [] (const juce::File& folder) { return folder.getChildFile ("Thornquill/VelmoraAppData.xml"); },
              [] (const juce::File& f, std::uint64_t bytes)
              {
                  // Read as it is: `bytes` less a hundred, which the program makes longer by
                  // remembering one more project (its name and path, twice more its path).
                  const auto head = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VELMORA_APP_STATE lastEditedFileName=\"null\" "
                                                  "currentLoadedFileName=\"null\" existingProjectIsLoaded=\"0\" note=\"");
                  const auto tail = juce::String ("\"/>\n");
                  const auto room = (int) bytes - 100 - head.length() - tail.length();
                  placeText (f, head + juce::String::repeatedString ("x", room) + tail);
                  placeText (f.getSiblingFile ("Recent.vlmra"), "<VELMORA_STATE><INSTRUMENT/></VELMORA_STATE>");
              },
              [] (const juce::File& f, std::uint64_t)
              {
                  const ScopedAppData appData (f.getParentDirectory().getParentDirectory());
                  juce::StringArray reports;

                  {
                      VelmoraAppParameters settings (nullptr, [&reports] (const juce::String& line) { reports.add (line); });
                      settings.loadProjectFile (f.getSiblingFile ("Recent.vlmra"));
                      settings.cancelPendingUpdate();
                  }

                  return asResult (reports);
              },
              [] (const juce::File& f)
              {
                  const ScopedAppData appData (f.getParentDirectory().getParentDirectory());
                  juce::StringArray reports;
                  VelmoraAppParameters settings (nullptr, [&reports] (const juce::String& line) { reports.add (line); });
                  settings.cancelPendingUpdate();
                  return openedIf (reports.isEmpty() && settings.getRecentlyOpened().size() == 1, reports.joinIntoString ("\n"));
              } },

            { "expansion metadata (a new pack)", FileSizeLimits::settings, "an expansion's metadata",
              [] (const juce::File& folder) { return folder.getChildFile ("Expansions/Pack/expansion.xml"); },
              [] (const juce::File& f, std::uint64_t) { ASSERT_TRUE (f.getParentDirectory().getParentDirectory().createDirectory().wasOk()); },
              [] (const juce::File& f, std::uint64_t bytes)
              {
                  juce::String why;
                  const auto made = Expansion::createExpansionFolder (f.getParentDirectory().getParentDirectory(), "Pack", "Me", "1.0",
                                                                      textTaking (bytes, Form::xml), &why);
                  return made != juce::File() ? juce::Result::ok() : juce::Result::fail (why);
              },
              [] (const juce::File& f)
              {
                  Expansion pack;
                  return openedIf (pack.loadFromFolder (f.getParentDirectory()));
              } },

            { "FX chain preset", FileSizeLimits::fxPreset, "FX chain presets",
              [] (const juce::File& folder) { return folder.getChildFile ("Big.fxpreset"); },
              [] (const juce::File& f, std::uint64_t) { placeText (f, "<FX_PRESET drive=\"0.5\"/>"); },
              [] (const juce::File& f, std::uint64_t bytes)
              {
                  auto preset = createPresetState ("Lead");
                  preset.setProperty (IDs::drive, textTaking (bytes, Form::xml), nullptr);
                  return FXPresetFile::write (preset, f);
              },
              [] (const juce::File& f) { return openedIf (FXPresetFile::read (f).isValid()); } },

            { "identity record (as the export checks it before writing it)", FileSizeLimits::identityRecord, "identity records",
              [] (const juce::File& folder) { return folder.getChildFile ("PluginInfo.dat"); },
              [] (const juce::File& f, std::uint64_t)
              {
                  VelmoraPluginInfo::Data earlier;
                  earlier.init ("Alpha", "Beta", 1, 2);
                  const auto& bytes = earlier.getBinaryData();
                  ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
              },
              [] (const juce::File& f, std::uint64_t bytes)
              {
                  VelmoraPluginInfo::Data record;
                  record.init (textTaking (bytes, Form::plain), "Beta", 1, 2);

                  if (const auto checked = record.checkReadsBack(); checked.failed())
                      return checked;

                  const auto& data = record.getBinaryData();
                  return FileReplacement::replace (f, data.data(), data.size());
              },
              [] (const juce::File& f)
              {
                  VelmoraPluginInfo::Data record;
                  record.load (f);
                  return openedIf (record.getPluginName().startsWith ("xxx"));
              } },

            { "the last sample folder", 64 * 1024, "the remembered sample folder",
              [] (const juce::File&) { return LastSampleFolder::getSettingsFile(); },
              [] (const juce::File& f, std::uint64_t) { placeText (f, "/an/earlier/folder"); },
              [] (const juce::File&, std::uint64_t bytes)
              {
                  // Thousands of folders deep, `bytes` long.
                  const auto depth = ((int) bytes - 8) / 7;
                  const auto path = juce::String::repeatedString ("/folder", depth) + "/"
                                  + juce::String::repeatedString ("x", (int) bytes - 7 * depth - 1);
                  return openedIf (LastSampleFolder::remember (juce::File (path)), "not remembered");
              },
              [] (const juce::File& f) { return openedIf (TextFile::read (f, 64 * 1024).has_value()); }, true, false },

            { "section states", SectionStateFile::maxFileBytes, "section states",
              [] (const juce::File& folder) { return folder.getChildFile ("Panel/section_state.txt"); },
              [] (const juce::File& f, std::uint64_t) { placeText (f, "Filter=1\r\n"); },
              [] (const juce::File& f, std::uint64_t bytes)
              {
                  SectionStateFile::States states;
                  states.set (textTaking (bytes, Form::plain), true);
                  return openedIf (SectionStateFile::save (f, states), "not saved");
              },
              [] (const juce::File& f)
              {
                  SectionStateFile::States states;
                  SectionStateFile::load (f, states, SectionStateFile::OpenWhen::exactlyOne);
                  return openedIf (states.size() == 1);
              }, true, false },
        };
    }
}

TEST (SaveSizeLimits, NoWriterSavesAFileItsReaderWouldRefuseAndOneJustUnderTheLimitOpensAgain)
{
    ASSERT_GE (bytesWrittenByThisThread(), 0) << "the system does not say what a thread wrote";

    Program program;

    for (const auto& writer : writers (program))
    {
        // Past the limit by the text alone; and a little under, with room for the rest.
        const auto margin = (std::uint64_t) writer.limit / 64;

        for (const bool past : { true, false })
        {
            if (! past && ! writer.triesJustUnder)
                continue;

            SCOPED_TRACE (juce::String (writer.label) + (past ? ", past its limit" : ", just under its limit"));
            const TempFolder folder;
            const auto file = writer.target (folder.getFile());
            const auto bytes = past ? (std::uint64_t) writer.limit + 1 : (std::uint64_t) writer.limit - margin;

            writer.placeOld (file, bytes);

            if (HasFatalFailure())
                return;

            const auto old = bytesOf (file);
            const auto before = listing (folder.getFile());
            const auto besideBefore = listing (file.getParentDirectory());
            const auto writtenBefore = bytesWrittenByThisThread();

            const auto saved = writer.save (file, bytes);
            const auto written = bytesWrittenByThisThread() - writtenBefore;

            if (past)
            {
                EXPECT_TRUE (saved.failed()) << "saved past its reader's limit";
                const auto& why = saved.getErrorMessage();

                if (writer.saysWhy)
                {
                    EXPECT_TRUE (why.contains ("it would be ")) << why;
                    EXPECT_TRUE (why.contains ("more than the limit of " + Platform::describeSize ((juce::int64) writer.limit)
                                               + " for " + writer.kinds))
                        << why;
                }

                EXPECT_LT (written, 1 << 20) << "bytes written by a save refused by its size";
                EXPECT_EQ (bytesOf (file), old) << "the file there is as it was";
                EXPECT_EQ (listing (folder.getFile()), before) << "nothing made";
                EXPECT_EQ (listing (file.getParentDirectory()), besideBefore) << "nothing made beside it";
            }
            else
            {
                EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
                EXPECT_LE (file.getSize(), (juce::int64) writer.limit);
                EXPECT_GT (file.getSize(), (juce::int64) (writer.limit - 2 * margin));

                const auto opened = writer.open (file);
                EXPECT_TRUE (opened.wasOk()) << opened.getErrorMessage();
            }

            file.deleteFile();
        }
    }
}
}
