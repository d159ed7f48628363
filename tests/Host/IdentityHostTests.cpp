// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginInfo/PluginInfo.h"
#include "Support/ForeignNames.h"
#include "Support/InvalidUtf8.h"
#include "Support/PluginHost.h"
#include "Support/ProgramStarts.h"
#include "Support/ReadWatch.h"
#include "Support/SanitizerSlowdown.h"
#include "Support/TestEnvironment.h"
#include "Support/Vst3ModuleProbe.h"
#include "Utils/TraceFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace IdentityHostTests
{
using namespace Velmora::Testing;
using VelmoraPluginInfo::Data;

namespace
{
    struct Template
    {
        const char* label;
        juce::File (*module)();
        const char* defaultName;
        const char* defaultVendor;
        const char* defaultPluginCode;
        const char* defaultManufacturerCode;
        const char* category;
    };

    const Template templates[] = {
        { "instrument", builtInstrumentModule, "Velmora", "Thornquill", "Vlmo", "Vlmo", "Instrument|Synth" },
        { "effect", builtEffectModule, "VelmoraFX", "Your Company", "MFgM", "Tqil", "Fx" },
    };

    std::vector<std::uint8_t> identityRecord (const juce::String& name, const juce::String& maker, const juce::String& code)
    {
        Data data;
        data.init (name, maker, code);
        return data.getBinaryData();
    }

    juce::File moduleOf (const juce::File& bundle, const juce::String& name)
    {
        return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (name + ".so");
    }

    /** The text the trace file `name` gained since `sizeBefore`. */
    juce::String traceSince (const char* name, juce::int64 sizeBefore)
    {
        juce::FileInputStream in (Velmora::TraceFile::locate (name));
        return in.openedOk() && in.setPosition (sizeBefore) ? in.readEntireStreamAsString() : juce::String();
    }

    /** The host process's working folder or one of its variables holding bytes that are not
        UTF-8, for the life of the object. */
    class ScopedHostText
    {
    public:
        /** `variable` null: the working folder, a new folder of that name in `parent`. */
        ScopedHostText (const char* variable, const juce::File& parent, const std::string& bytes)
            : name (variable)
        {
            if (name == nullptr)
            {
                char previous[PATH_MAX];
                previousFolder = ::getcwd (previous, sizeof (previous)) != nullptr ? previous : "/";
                const auto folder = rawPathIn (parent, bytes);
                ready = ::mkdir (folder.c_str(), 0755) == 0 && ::chdir (folder.c_str()) == 0;
                return;
            }

            if (const auto* value = std::getenv (name))
                previousValue = value;

            ready = ::setenv (name, (rawPathIn (parent, bytes)).c_str(), 1) == 0;
        }

        ~ScopedHostText()
        {
            if (name == nullptr)
            {
                if (::chdir (previousFolder.c_str()) != 0)
                    ADD_FAILURE() << "the working folder could not be restored";
            }
            else if (previousValue.has_value())
                ::setenv (name, previousValue->c_str(), 1);
            else
                ::unsetenv (name);
        }

        bool isReady() const noexcept { return ready; }

    private:
        const char* name;
        std::string previousFolder;
        std::optional<std::string> previousValue;
        bool ready = false;
        JUCE_DECLARE_NON_COPYABLE (ScopedHostText)
    };
}

TEST (PluginIdentity, BundleWithRecordRegistersUnderItsName)
{
    for (const auto& t : templates)
    {
        SCOPED_TRACE (t.label);
        TempFolder folder;
        const auto bundle = copyBundle (t.module(), folder.getFile(), "Alpha", identityRecord ("Alpha", "Beta", "Abcd"));
        ASSERT_TRUE (bundle.isDirectory());

        PluginHost host;
        const auto found = host.describe (bundle);
        ASSERT_EQ (found.size(), 1);
        EXPECT_EQ (found[0]->name, "Alpha");
        EXPECT_EQ (found[0]->manufacturerName, "Beta");
        EXPECT_EQ (found[0]->category, t.category);

        const auto report = probeVst3Module (moduleOf (bundle, "Alpha"));
        ASSERT_TRUE (report.loaded) << report.error;
        EXPECT_EQ (report.vendor, "Beta");
        EXPECT_EQ (report.factoryFlags, 16);
        ASSERT_EQ (report.classes.size(), 2u);
        EXPECT_EQ (report.classes[0].category, "Audio Module Class");
        EXPECT_EQ (report.classes[1].category, "Component Controller Class");

        // "Abcd" read little-endian: the same number for both codes.
        Data expected;
        expected.init ("Alpha", "Beta", "Abcd");
        const auto tail = codesTail (expected.getManufacturerID(), expected.getPluginID());

        for (const auto& c : report.classes)
        {
            EXPECT_EQ (c.name, "Alpha");
            EXPECT_EQ (c.cardinality, 0x7fffffff);
            EXPECT_EQ (tailOf (c.classId), tail);
        }

        juce::String error;
        auto instance = host.load (bundle, error);
        ASSERT_NE (instance, nullptr) << error;
        EXPECT_EQ (instance->getName(), "Alpha");
    }
}

TEST (PluginIdentity, BundleWithoutRecordUsesTheDefaults)
{
    for (const auto& t : templates)
    {
        SCOPED_TRACE (t.label);
        TempFolder folder;
        const auto bundle = copyBundle (t.module(), folder.getFile(), "Plain");

        PluginHost host;
        const auto found = host.describe (bundle);
        ASSERT_EQ (found.size(), 1);
        EXPECT_EQ (found[0]->name, t.defaultName);
        EXPECT_EQ (found[0]->manufacturerName, t.defaultVendor);

        const auto report = probeVst3Module (moduleOf (bundle, "Plain"));
        ASSERT_TRUE (report.loaded) << report.error;

        const auto tail = codesTail (Data::fourCharCode (*reinterpret_cast<const char (*)[5]> (t.defaultManufacturerCode)),
                                     Data::fourCharCode (*reinterpret_cast<const char (*)[5]> (t.defaultPluginCode)));

        for (const auto& c : report.classes)
            EXPECT_EQ (tailOf (c.classId), tail);
    }
}

TEST (PluginIdentity, DamagedRecordFallsBackToTheDefaults)
{
    TempFolder folder;
    std::vector<std::uint8_t> damaged = identityRecord ("Alpha", "Beta", "Abcd");
    damaged[12] = 0xff; // name length far past the end
    damaged[15] = 0x7f;

    const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), "Broken", damaged);
    PluginHost host;
    const auto found = host.describe (bundle);
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "Velmora");
    EXPECT_EQ (found[0]->manufacturerName, "Thornquill");
}

TEST (PluginIdentity, TwoExportsLoadSideBySideAsTwoPlugins)
{
    TempFolder folder;
    const auto first = copyBundle (builtInstrumentModule(), folder.getFile(), "First", identityRecord ("First", "Maker", "Abcd"));
    const auto second = copyBundle (builtInstrumentModule(), folder.getFile(), "Second", identityRecord ("Second", "Maker", "Wxyz"));

    PluginHost host;
    const auto firstFound = host.describe (first);
    const auto secondFound = host.describe (second);
    ASSERT_EQ (firstFound.size(), 1);
    ASSERT_EQ (secondFound.size(), 1);
    EXPECT_NE (firstFound[0]->createIdentifierString(), secondFound[0]->createIdentifierString());
    EXPECT_NE (firstFound[0]->uniqueId, secondFound[0]->uniqueId);

    juce::String error;
    auto a = host.load (first, error);
    ASSERT_NE (a, nullptr) << error;
    auto b = host.load (second, error);
    ASSERT_NE (b, nullptr) << error;

    EXPECT_EQ (a->getName(), "First");
    EXPECT_EQ (b->getName(), "Second");

    // Both keep working while the other is loaded.
    const auto outA = PluginHost::render (*a, 4);
    const auto outB = PluginHost::render (*b, 4);
    EXPECT_EQ (outA.getNumSamples(), 4 * 512);
    EXPECT_EQ (outB.getNumSamples(), 4 * 512);
}

TEST (PluginIdentity, LongNamesAreCutToTheClassRecordField)
{
    TempFolder folder;
    const juce::String longName = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 40); // 80 bytes
    const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), "Long", identityRecord (longName, "Beta", "Abcd"));

    const auto report = probeVst3Module (moduleOf (bundle, "Long"));
    ASSERT_TRUE (report.loaded) << report.error;
    ASSERT_FALSE (report.classes.empty());

    const auto& cut = report.classes[0].name;
    EXPECT_TRUE (longName.startsWith (cut));
    EXPECT_LE (cut.getNumBytesAsUTF8(), 63u);
    EXPECT_EQ (cut.length(), 31); // 31 whole two-byte characters, none split

    PluginHost host;
    juce::String error;
    auto instance = host.load (bundle, error);
    ASSERT_NE (instance, nullptr) << error;
}

// Hosts list a plug-in by its class information, many by the UTF-16 form (the VST3 SDK's own
// hosting classes prefer it): the name and vendor reach every form, UTF-8 in the 8-bit forms and
// UTF-16 in the other, cut by whole characters where they do not fit the fields. A character
// beyond U+FFFF is U+FFFD in the UTF-16 form: the SDK's hosting library reads that form one unit
// at a time and throws on either half of a surrogate pair, ending the host.
TEST (PluginIdentity, EveryFormOfTheClassInformationCarriesTheNameAndVendorAsHostsReadThem)
{
    struct Case
    {
        const char* label;
        std::string name, vendor;          // as the record holds them (UTF-8)
        std::string nameShown, vendorShown; // the 8-bit forms
        std::u16string nameUtf16, vendorUtf16;
    };

    const std::string drum = "\xf0\x9f\xa5\x81", keys = "\xf0\x9f\x8e\xb9"; // U+1F941, U+1F3B9
    const std::string nihon = "\xe6\x97\xa5", eAcute = "\xc3\xa9";            // U+65E5, U+00E9
    const auto repeated = [] (const std::string& text, int times) { std::string r; while (times-- > 0) r += text; return r; };

    const Case cases[] = {
        { "ASCII", "Alpha", "Beta", "Alpha", "Beta", u"Alpha", u"Beta" },
        { "Latin", "Kl\xc3\xa4nge Gr\xc3\xbcn", "M\xc3\xbcller T\xc3\xb6ne", "Kl\xc3\xa4nge Gr\xc3\xbcn", "M\xc3\xbcller T\xc3\xb6ne",
          u"Kl\u00e4nge Gr\u00fcn", u"M\u00fcller T\u00f6ne" },
        { "CJK", "Kl\xc3\xa4nge Gr\xc3\xbcn \xe6\x97\xa5\xe6\x9c\xac", "\xe6\x9d\xb1\xe4\xba\xac",
          "Kl\xc3\xa4nge Gr\xc3\xbcn \xe6\x97\xa5\xe6\x9c\xac", "\xe6\x9d\xb1\xe4\xba\xac",
          u"Kl\u00e4nge Gr\u00fcn \u65e5\u672c", u"\u6771\u4eac" },
        { "emoji", "Drum " + drum + " Kit", keys + " Keys", "Drum " + drum + " Kit", keys + " Keys",
          u"Drum \uFFFD Kit", u"\uFFFD Keys" },
        // 63 bytes fill a field with its terminator; one byte more leaves the last character out whole.
        { "filling the fields", repeated ("a", 59) + drum, repeated (eAcute, 30) + "bbb",
          repeated ("a", 59) + drum, repeated (eAcute, 30) + "bbb",
          std::u16string (59, u'a') + u"\uFFFD", std::u16string (30, u'\u00e9') + u"bbb" },
        { "longest", repeated ("a", 60) + drum, repeated (nihon, 22),
          repeated ("a", 60), repeated (nihon, 21),
          std::u16string (60, u'a'), std::u16string (21, u'\u65e5') },
    };

    for (const auto& t : templates)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (t.label) + ", " + c.label);
            TempFolder folder;
            const auto bundle = copyBundle (t.module(), folder.getFile(), "Alpha",
                                            identityRecord (juce::String::fromUTF8 (c.name.c_str()), juce::String::fromUTF8 (c.vendor.c_str()), "Abcd"));
            ASSERT_TRUE (bundle.isDirectory());

            const auto report = probeVst3Module (moduleOf (bundle, "Alpha"));
            ASSERT_TRUE (report.loaded) << report.error;
            EXPECT_EQ (report.vendorBytes, c.vendorShown);
            ASSERT_EQ (report.classes.size(), 2u);

            for (const auto& e : report.classes)
            {
                EXPECT_EQ (e.nameBytes, c.nameShown);
                EXPECT_EQ (e.name2Bytes, c.nameShown);
                EXPECT_EQ (e.vendor2Bytes, c.vendorShown);
                EXPECT_TRUE (e.nameUtf16 == c.nameUtf16) << juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (e.nameUtf16.c_str())));
                EXPECT_TRUE (e.vendorUtf16 == c.vendorUtf16) << juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (e.vendorUtf16.c_str())));
            }
        }
    }
}

TEST (PluginIdentity, ModulesExportOnlyTheVst3EntryPoints)
{
    for (const auto& t : templates)
    {
        SCOPED_TRACE (t.label);
        auto symbols = exportedSymbols (t.module());
        symbols.sort (false);
        EXPECT_EQ (symbols.joinIntoString (","), "GetPluginFactory,ModuleEntry,ModuleExit");
    }
}

TEST (PluginIdentity, BusLayoutsOfTheTemplates)
{
    PluginHost host;
    juce::String error;

    auto instrument = host.load (bundleOfModule (builtInstrumentModule()), error);
    ASSERT_NE (instrument, nullptr) << error;
    EXPECT_EQ (instrument->getBusCount (true), 0);
    EXPECT_EQ (instrument->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (instrument->acceptsMidi());

    auto effect = host.load (bundleOfModule (builtEffectModule()), error);
    ASSERT_NE (effect, nullptr) << error;
    EXPECT_EQ (effect->getTotalNumInputChannels(), 2);
    EXPECT_EQ (effect->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (effect->acceptsMidi());
}

// A bundle in a folder whose name is not UTF-8, loaded by a host that lists folders itself
// and names the module by its bytes (the framework's own hosting names bundles by strings and
// leaves such folders out). No string can name the record beside the module: it keeps its
// default identity, and its trace says why.
TEST (PluginIdentity, ModuleWhosePathIsNotUtf8KeepsTheDefaultsAndSaysWhy)
{
    const auto& forms = systemTextForms();

    for (const auto& t : templates)
    {
        for (const auto* form : { &forms[0], &forms[2], &forms[4] })
        {
            SCOPED_TRACE (juce::String (t.label) + ", " + form->label);
            TempFolder folder;
            ASSERT_TRUE (copyBundle (t.module(), folder.getFile(), "Alpha", identityRecord ("Alpha", "Beta", "Abcd")).isDirectory());
            ASSERT_TRUE (makeRawFolder (folder.getFile(), form->bytes));
            ASSERT_EQ (std::rename (rawPathIn (folder.getFile(), "Alpha.vst3").c_str(),
                                    rawPathIn (folder.getFile(), form->bytes + "/Alpha.vst3").c_str()), 0);

            const auto traceBefore = Velmora::TraceFile::locate (Data::traceFileName).getSize();
            const auto report = probeVst3ModuleAt (rawPathIn (folder.getFile(), form->bytes + "/Alpha.vst3/Contents/x86_64-linux/Alpha.so"));
            ASSERT_TRUE (report.loaded) << report.error;
            EXPECT_EQ (report.vendor, t.defaultVendor);

            for (const auto& c : report.classes)
                EXPECT_EQ (c.name, t.defaultName);

            const auto trace = traceSince (Data::traceFileName, traceBefore);
            EXPECT_TRUE (trace.contains (folder.getFile().getFullPathName() + "/" + form->shown + "/Alpha.vst3/Contents/x86_64-linux/Alpha.so")
                         && trace.contains ("not valid UTF-8")) << trace;
        }
    }
}

// The same module, built by a host in a folder of its own (a host that names modules by their
// bytes). The plug-in took its host's file for its own: it read a data container from the
// folders around the host (the Resources folder beside the host's, <name>_Data and the like)
// and its assets and their fonts from an Assets folder there. It reads nothing there now, and
// its trace says so.
TEST (PluginIdentity, ModuleWhosePathIsNotUtf8ReadsNothingBesideTheHost)
{
    const auto& form = systemTextForms()[3];

    for (const auto& t : templates)
    {
        SCOPED_TRACE (t.label);
        TempFolder folder;
        const auto host = folder / "Host/bin/velmora_bundle_probe";
        ASSERT_TRUE (host.getParentDirectory().createDirectory().wasOk());

        if (::link (VELMORA_BUNDLE_PROBE_PATH, host.getFullPathName().toRawUTF8()) != 0)
        {
            ASSERT_TRUE (juce::File (VELMORA_BUNDLE_PROBE_PATH).copyFileTo (host) && host.setExecutePermission (true));
        }

        // What the plug-in could take for its own, around the host.
        const auto bin = host.getParentDirectory();
        const juce::String name (t.defaultName);
        const juce::Array<juce::File> planted {
            folder / "Host/Resources/PluginData.rom", bin.getChildFile (name + ".rom"),
            bin.getChildFile (name + "_Data/PluginData.rom"), bin.getChildFile (name + " Data/PluginData.rom"),
            bin.getChildFile ("Assets/Fonts/Planted.ttf") };
        juce::Array<juce::File> watched { bin.getChildFile ("Assets"), bin.getChildFile ("Assets/Fonts") };

        for (const auto& file : planted)
        {
            ASSERT_TRUE (file.create().wasOk() && file.replaceWithText ("planted")) << file.getFullPathName();
            watched.add (file);
        }

        ASSERT_TRUE (copyBundle (t.module(), folder.getFile(), "Alpha", identityRecord ("Alpha", "Beta", "Abcd")).isDirectory());
        ASSERT_TRUE (makeRawFolder (folder.getFile(), form.bytes));
        ASSERT_EQ (std::rename (rawPathIn (folder.getFile(), "Alpha.vst3").c_str(),
                                rawPathIn (folder.getFile(), form.bytes + "/Alpha.vst3").c_str()), 0);

        const auto traceBefore = Velmora::TraceFile::locate (Data::traceFileName).getSize();
        ReadWatch reads (watched);
        ASSERT_TRUE (reads.isReady());

        const ProgramStart start { 'K', "a host of its own", R"(exec "$0" --module-at "$1/$B/Alpha.vst3/Contents/x86_64-linux/Alpha.so")" };
        juce::ChildProcess process;
        ASSERT_TRUE (startThroughShell (process, host.getFullPathName(), start, form.bytes, folder.getFile(), juce::ChildProcess::wantStdOut));
        const auto output = process.readAllProcessOutput();
        ASSERT_TRUE (process.waitForProcessToFinish ((int) (60000 * Velmora::Testing::sanitizerSlowdown())));
        ASSERT_EQ (process.getExitCode(), 0u) << output;

        EXPECT_TRUE (output.contains ("vendor=" + juce::String (t.defaultVendor) + "\n")) << output;
        EXPECT_TRUE (output.contains ("instances=1\n")) << output;
        EXPECT_EQ (reads.itemsRead().joinIntoString ("\n"), juce::String()) << "read beside the host";

        const auto trace = traceSince (Data::traceFileName, traceBefore);
        EXPECT_TRUE (trace.contains ("not valid UTF-8") && trace.contains ("no data container or assets are read")) << trace;
    }
}

// A host whose working folder or font folder variables hold bytes that are not UTF-8: the
// module read them unchecked in its static initialisation, inside the host's dlopen, so the
// host process was the one corrupted. The module loads and reads its record as in any host.
TEST (PluginIdentity, ModuleInAHostWithSystemTextsThatAreNotUtf8ReadsItsRecord)
{
    struct Case { const char* which; const char* variable; };
    const Case cases[] = {
        { "I: the host's working folder", nullptr },
        { "C: XDG_DATA_HOME", "XDG_DATA_HOME" },
        { "D: JUCE_FONT_PATH", "JUCE_FONT_PATH" },
    };

    const auto& forms = systemTextForms();
    size_t row = 0;

    for (const auto& c : cases)
    {
        for (const auto& t : templates)
        {
            const auto& form = forms[row++ % forms.size()];
            SCOPED_TRACE (juce::String (c.which) + ", " + t.label + ", " + form.label);
            TempFolder folder;
            const auto bundle = copyBundle (t.module(), folder.getFile(), "Alpha", identityRecord ("Alpha", "Beta", "Abcd"));
            ASSERT_TRUE (bundle.isDirectory());

            const ScopedHostText text (c.variable, folder.getFile(), form.bytes);
            ASSERT_TRUE (text.isReady());

            PluginHost host;
            const auto found = host.describe (bundle);
            ASSERT_EQ (found.size(), 1);
            EXPECT_EQ (found[0]->name, "Alpha");

            juce::String error;
            auto instance = host.load (bundle, error);
            ASSERT_NE (instance, nullptr) << error;
            EXPECT_EQ (instance->getName(), "Alpha");
        }
    }
}
}
