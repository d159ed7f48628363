// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in bundle of an export: the built template stored under the new name, with module
// information whose class identifiers are those the exported module reports.
#include "ExportTestSupport.h"
#include "export/ExportManager.h"
#include "export/ExportOptions.h"
#include "export/ModuleInfoJson.h"
#include "PluginInfo/PluginCodes.h"
#include "Support/ForeignNames.h"
#include "Support/InvalidUtf8.h"
#include "Support/PluginHost.h"
#include "Support/TestEnvironment.h"
#include "Support/Vst3ModuleProbe.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace BundleExportTests
{
using namespace Velmora::Testing;

namespace
{
    juce::String hexOf (const std::array<std::uint8_t, 16>& id)
    {
        return juce::String::toHexString (id.data(), (int) id.size(), 0).toUpperCase();
    }

    juce::StringArray entryNames (juce::ZipFile& zip)
    {
        juce::StringArray names;

        for (int i = 0; i < zip.getNumEntries(); ++i)
            names.add (zip.getEntry (i)->filename);

        return names;
    }

    juce::String entryText (juce::ZipFile& zip, const juce::String& name)
    {
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (zip.getIndexOfFileName (name)));
        return in != nullptr ? in->readEntireStreamAsString() : juce::String();
    }

    int modeOf (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

    /** The module's factory gives `name` and `vendor` (UTF-8) in the 8-bit forms of the class
        information and `nameUtf16` and `vendorUtf16` in the UTF-16 form. */
    void expectClassInformation (const juce::File& module, const std::string& name, const std::string& vendor,
                                 const std::u16string& nameUtf16, const std::u16string& vendorUtf16)
    {
        const auto report = probeVst3Module (module);
        ASSERT_TRUE (report.loaded) << report.error;
        EXPECT_EQ (report.vendorBytes, vendor);
        ASSERT_EQ (report.classes.size(), 2u);

        for (const auto& e : report.classes)
        {
            EXPECT_EQ (e.nameBytes, name);
            EXPECT_EQ (e.name2Bytes, name);
            EXPECT_EQ (e.vendor2Bytes, vendor);
            EXPECT_TRUE (e.nameUtf16 == nameUtf16) << "the UTF-16 name";
            EXPECT_TRUE (e.vendorUtf16 == vendorUtf16) << "the UTF-16 vendor";
        }
    }

    /** A process umask for the life of the object. */
    struct ScopedUmask
    {
        explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
        ~ScopedUmask() { ::umask (previous); }
        mode_t previous;
    };
}

TEST (BundleExport, TheTemplateIsStoredUnderTheNewNameWithItsModuleInformation)
{
    struct Case
    {
        const char* label;
        int pluginType;
        juce::File builtModule;
        juce::StringArray subCategories;
        int classFlags;
    };

    const Case cases[] = {
        { "instrument", 0, builtInstrumentModule(), { "Instrument", "Synth" }, 2 },
        { "effect",     1, builtEffectModule(),     { "Fx" },                  0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        ExportManager manager;
        manager.getOptions().pluginType = c.pluginType;

        // The codes of "Abcd" and "Mnfr" read little-endian, each in its own place.
        VelmoraPluginInfo::Data identity;
        identity.init ("Alpha", "Beta", VelmoraPluginInfo::Data::codeFromText ("Abcd"),
                       VelmoraPluginInfo::Data::codeFromText ("Mnfr"), "2.4.0");

        const auto zipFile = folder / "Alpha_VST3.zip";
        ASSERT_TRUE (manager.exportWindowsVST3 (zipFile, identity)) << manager.getMemoryLog().getBuffer();

        // Every folder of the bundle first, then the template's own files in search order,
        // the module renamed, then the two generated files.
        const auto templateBundle = bundleOfModule (c.builtModule);
        juce::StringArray expected, folders { "Alpha.vst3/", "Alpha.vst3/Contents/", "Alpha.vst3/Contents/Resources/" };

        for (const auto& file : Velmora::Platform::findFilesRecursively (templateBundle))
        {
            if (file.getFileName() == "moduleinfo.json")
                continue;

            const auto relative = file.getRelativePathFrom (templateBundle);
            expected.add (file == c.builtModule ? "Alpha.vst3/Contents/x86_64-linux/Alpha.so" : "Alpha.vst3/" + relative);

            for (auto folder = expected[expected.size() - 1].upToLastOccurrenceOf ("/", true, false); folder.length() > 11;
                 folder = folder.dropLastCharacters (1).upToLastOccurrenceOf ("/", true, false))
                folders.addIfNotAlreadyThere (folder);
        }

        expected.add ("Alpha.vst3/Contents/Resources/moduleinfo.json");
        expected.add ("Alpha.vst3/Contents/Resources/PluginInfo.dat");
        folders.sort (false);
        folders.addArray (expected);
        expected = folders;

        juce::ZipFile zip (zipFile);
        EXPECT_EQ (entryNames (zip), expected);

        // Every entry unpacks readable for any user: folders and the module 0755, files 0644.
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);
            const auto attributes = entry->filename.endsWithChar ('/') ? 0x41ED0010u
                                  : entry->filename.endsWith (".so") ? 0x01ED0000u : 0x01A40000u;
            EXPECT_EQ (entry->externalFileAttributes, attributes) << entry->filename;
        }

        std::unique_ptr<juce::InputStream> record (zip.createStreamForEntry (zip.getIndexOfFileName ("Alpha.vst3/Contents/Resources/PluginInfo.dat")));
        ASSERT_NE (record, nullptr);
        juce::MemoryBlock recordBytes;
        record->readIntoMemoryBlock (recordBytes);
        EXPECT_EQ (recordBytes, juce::MemoryBlock (identity.getBinaryData().data(), identity.getBinaryData().size()));

        const auto info = juce::JSON::parse (entryText (zip, "Alpha.vst3/Contents/Resources/moduleinfo.json"));
        ASSERT_TRUE (info.isObject());
        EXPECT_EQ (info["Name"].toString(), "Alpha");
        EXPECT_EQ (info["Version"].toString(), "2.4.0") << "the version the record hands the plug-in";
        EXPECT_EQ (info["Factory Info"]["Vendor"].toString(), "Beta");
        EXPECT_TRUE ((bool) info["Factory Info"]["Flags"]["Unicode"]);

        const auto* classes = info["Classes"].getArray();
        ASSERT_NE (classes, nullptr);
        ASSERT_EQ (classes->size(), 2);
        EXPECT_EQ ((*classes)[0]["Category"].toString(), "Audio Module Class");
        EXPECT_EQ ((*classes)[1]["Category"].toString(), "Component Controller Class");

        for (const auto& cls : *classes)
        {
            EXPECT_EQ (cls["Name"].toString(), "Alpha");
            EXPECT_EQ (cls["Vendor"].toString(), "Beta");
            EXPECT_EQ (cls["SDKVersion"].toString(), "VST 3.8.0");
            EXPECT_EQ (cls["Version"].toString(), "2.4.0");
            EXPECT_EQ ((int) cls["Class Flags"], c.classFlags);
            EXPECT_EQ ((juce::int64) cls["Cardinality"], 2147483647);

            juce::StringArray subCategories;

            for (const auto& s : *cls["Sub Categories"].getArray())
                subCategories.add (s.toString());

            EXPECT_EQ (subCategories, c.subCategories);
        }

        // Unpacked into a folder, the bundle carries the data it is given, and its module
        // reports exactly the listed identifiers.
        const auto container = folder / "PluginData.rom";
        ASSERT_TRUE (container.replaceWithText ("container bytes"));
        const auto unpacked = folder / "unpacked";
        const auto stale = unpacked.getChildFile ("Alpha.vst3/Contents/x86_64-linux/Old.so");
        ASSERT_TRUE (stale.create().wasOk());

        {
            // Whatever the umask, every entry gets the mode the archive stores.
            const ScopedUmask privateFiles (077);
            ASSERT_TRUE (manager.exportVST3ToFolder (unpacked, identity, container)) << manager.getMemoryLog().getBuffer();
        }

        const auto module = unpacked.getChildFile ("Alpha.vst3/Contents/x86_64-linux/Alpha.so");
        ASSERT_TRUE (module.existsAsFile());
        EXPECT_FALSE (stale.exists()) << "an earlier bundle of the name is replaced whole";
        EXPECT_EQ (unpacked.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "nothing but the bundle is left";

        for (const auto& entry : juce::RangedDirectoryIterator (unpacked.getChildFile ("Alpha.vst3"), true, "*", juce::File::findFilesAndDirectories))
        {
            const auto file = entry.getFile();
            EXPECT_EQ (modeOf (file), file.isDirectory() || file == module ? 0755 : 0644) << file.getFullPathName();
        }

        EXPECT_EQ (modeOf (unpacked.getChildFile ("Alpha.vst3")), 0755);
        EXPECT_TRUE ((unpacked.getChildFile ("Alpha.vst3/Contents/Resources/PluginInfo.dat")).existsAsFile());
        EXPECT_EQ (unpacked.getChildFile ("Alpha.vst3/Contents/Resources/PluginData.rom").loadFileAsString(), "container bytes");

        const auto report = probeVst3Module (module);
        ASSERT_TRUE (report.loaded) << report.error;
        ASSERT_EQ (report.classes.size(), 2u);
        EXPECT_EQ (hexOf (report.classes[0].classId), (*classes)[0]["CID"].toString());
        EXPECT_EQ (hexOf (report.classes[1].classId), (*classes)[1]["CID"].toString());

        // The identifiers end with the manufacturer code, then the plug-in code.
        const auto codes = ModuleInfoJson::classIdString (0, 0, (std::uint32_t) identity.getManufacturerID(),
                                                          (std::uint32_t) identity.getPluginID()).substring (16);
        EXPECT_TRUE ((*classes)[0]["CID"].toString().endsWith (codes));
        EXPECT_TRUE ((*classes)[0]["CID"].toString().startsWith ("ABCDEF019182FAEB"));
        EXPECT_TRUE ((*classes)[1]["CID"].toString().startsWith ("ABCDEF011234ABCD"));
    }
}

// An export named and made by names beyond ASCII, read as hosts read it: every form of the class
// information carries the names exactly. Both bundles stay in build/test-artefacts/exported/
// for other hosts and validators.
TEST (BundleExport, NamesBeyondAsciiReachEveryFormOfTheClassInformation)
{
    struct Case
    {
        const char* label;
        int pluginType;
        const char* name;           // UTF-8
        const char16_t* nameUtf16;
    };

    const Case cases[] = {
        { "instrument", 0, "Kl\xc3\xa4nge Gr\xc3\xbcn \xe6\x97\xa5\xe6\x9c\xac", u"Kl\u00e4nge Gr\u00fcn \u65e5\u672c" },
        { "effect", 1, "Kl\xc3\xa4nge Gr\xc3\xbcn \xe6\x97\xa5\xe6\x9c\xac FX", u"Kl\u00e4nge Gr\u00fcn \u65e5\u672c FX" },
    };

    const std::string vendor = "M\xc3\xbcller T\xc3\xb6ne";
    const std::u16string vendorUtf16 = u"M\u00fcller T\u00f6ne";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto name = juce::String::fromUTF8 (c.name);
        ExportManager manager;
        manager.getOptions().pluginType = c.pluginType;
        // The codes an export of the project "KgGn" gives each kind, so that hosts that load
        // both kept bundles find two plug-ins.
        const auto kind = c.pluginType == 0 ? VelmoraPluginInfo::PluginKind::instrument : VelmoraPluginInfo::PluginKind::effect;
        VelmoraPluginInfo::Data identity;
        identity.init (name, juce::String::fromUTF8 (vendor.c_str()), VelmoraPluginInfo::pluginCodeFor ("KgGn", kind),
                       VelmoraPluginInfo::pluginCodeFor ("KgGn", VelmoraPluginInfo::PluginKind::instrument));

        // No other test process loads the exported bundles while they are being replaced.
        const ScopedExportedBundlesLock lock;
        const auto exported = getArtefactsFolder().getChildFile ("exported");
        ASSERT_TRUE (exported.createDirectory().wasOk());
        ASSERT_TRUE (manager.exportVST3ToFolder (exported, identity)) << manager.getMemoryLog().getBuffer();

        expectClassInformation (exported.getChildFile (name + ".vst3/Contents/x86_64-linux/" + name + ".so"),
                                c.name, vendor, c.nameUtf16, vendorUtf16);
    }
}

// The module information names what the factory names: names longer than the class records'
// 63 bytes are cut there as the plug-in cuts them, by whole characters; the module keeps the
// bundle's name.
TEST (BundleExport, TheModuleInformationNamesWhatTheFactoryNames)
{
    const auto name = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 30) + "Strings";             // 67 bytes
    const auto vendor = "Thornquill " + juce::String::repeatedString (juce::String::fromUTF8 ("\xe6\x97\xa5"), 20);    // 71 bytes

    TempFolder folder;
    ExportManager manager;
    VelmoraPluginInfo::Data identity;
    identity.init (name, vendor, "Abcd");
    ASSERT_TRUE (manager.exportVST3ToFolder (folder / "out", identity)) << manager.getMemoryLog().getBuffer();

    const auto bundle = folder.getFile().getChildFile ("out").getChildFile (name + ".vst3");
    const auto info = juce::JSON::parse (bundle.getChildFile ("Contents/Resources/moduleinfo.json"));
    ASSERT_TRUE (info.isObject());

    const auto report = probeVst3Module (bundle.getChildFile ("Contents/x86_64-linux/" + name + ".so"));
    ASSERT_TRUE (report.loaded) << report.error;
    ASSERT_EQ (report.classes.size(), 2u);

    const auto factoryName = juce::String::fromUTF8 (report.classes[0].name2Bytes.c_str());
    const auto factoryVendor = juce::String::fromUTF8 (report.vendorBytes.c_str());
    EXPECT_EQ (factoryName, juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 30) + "Str");
    EXPECT_EQ (factoryVendor, "Thornquill " + juce::String::repeatedString (juce::String::fromUTF8 ("\xe6\x97\xa5"), 17));

    EXPECT_EQ (info["Name"].toString(), name) << "the module is named as its bundle";
    EXPECT_EQ (info["Factory Info"]["Vendor"].toString(), factoryVendor);

    for (const auto& cls : *info["Classes"].getArray())
    {
        EXPECT_EQ (cls["Name"].toString(), factoryName);
        EXPECT_EQ (cls["Vendor"].toString(), factoryVendor);
    }
}

// An identity record that names characters beyond U+FFFF (an older export's, or one edited by
// hand; the export refuses such names now) keeps them in the 8-bit forms of the class
// information and gives U+FFFD for each in the UTF-16 form: the VST3 standard's hosting library
// reads that form one unit at a time and stops at either half of a surrogate pair. The programs
// are named beyond U+FFFF too, one at the 128-unit limit of a program name. Both bundles stay in
// build/test-artefacts/exported/ for the validator.
TEST (BundleExport, ARecordNamingCharactersBeyondTheBmpGivesTheReplacementCharacterInUtf16)
{
    struct Case
    {
        const char* label;
        int pluginType;
        const char* bundleName;
        const char* name;              // UTF-8
        const char16_t* nameUtf16;
        const char* code;
    };

    const std::string drum = "\xf0\x9f\xa5\x81", keys = "\xf0\x9f\x8e\xb9"; // U+1F941, U+1F3B9
    const Case cases[] = {
        { "instrument", 0, "Drums Edited Record", "Drums \xf0\x9f\xa5\x81", u"Drums \ufffd", "KdRc" },
        { "effect", 1, "Koto Edited Record FX", "Koto \xf0\xa0\xae\xb7 FX", u"Koto \ufffd FX", "KtRc" },
    };

    const std::string vendor = "Acme " + keys + " Audio";
    const std::u16string vendorUtf16 = u"Acme \ufffd Audio";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        ExportProject fixture (folder.getFile(), 4800);
        auto instrument = fixture.project.getChildWithName (IDs::INSTRUMENT);
        instrument.setProperty (IDs::instrumentName, juce::String::fromUTF8 (c.name), nullptr);
        auto first = instrument.getChildWithName (IDs::PRESET);
        first.setProperty (IDs::presetName, juce::String::repeatedString ("a", 126) + juce::String::fromUTF8 (drum.c_str()), nullptr);
        instrument.getChild (instrument.indexOf (first) + 1).setProperty (IDs::presetName, juce::String::fromUTF8 (("Kick " + drum).c_str()), nullptr);

        ExportManager manager ("tester", {});
        fixture.fillOptions (manager.getOptions(), folder / "unused", false, c.pluginType);
        manager.getOptions().pluginName = c.bundleName;

        // No other test process loads the exported bundles while they are being replaced.
        const ScopedExportedBundlesLock lock;
        const auto exported = getArtefactsFolder().getChildFile ("exported");
        ASSERT_TRUE (exported.createDirectory().wasOk());
        ASSERT_TRUE (manager.exportPluginToFolder (exported)) << manager.getMemoryLog().getBuffer();

        const auto bundle = exported.getChildFile (juce::String (c.bundleName) + ".vst3");
        VelmoraPluginInfo::Data edited;
        edited.init (juce::String::fromUTF8 (c.name), juce::String::fromUTF8 (vendor.c_str()), c.code);
        const auto& record = edited.getBinaryData();
        ASSERT_TRUE (bundle.getChildFile ("Contents/Resources/PluginInfo.dat").replaceWithData (record.data(), record.size()));

        expectClassInformation (bundle.getChildFile ("Contents/x86_64-linux/" + juce::String (c.bundleName) + ".so"),
                                c.name, vendor, c.nameUtf16, vendorUtf16);

        // A host lists and loads it.
        PluginHost host;
        juce::String error;
        auto plugin = host.load (bundle, error);
        ASSERT_NE (plugin, nullptr) << error;
        EXPECT_EQ (plugin->getName(), juce::String::fromUTF8 (c.name));
    }
}

TEST (BundleExport, AnInstalledTemplateWinsOverTheBuildOutput)
{
    TempFolder folder;
    const auto installed = Velmora::Platform::getFolder (Velmora::Platform::Folder::commonVST3).getChildFile ("Velmora.vst3");

    // Removed whatever way the test ends: later tests must find the build output again.
    struct Remover { juce::File folder; ~Remover() { Velmora::Platform::deleteRecursively (folder); } } remover { installed };
    ASSERT_TRUE ((installed.getChildFile ("Contents/x86_64-linux/Velmora.so")).create().wasOk());
    const auto write = [] (const juce::File& file, const juce::String& text) { return file.create().wasOk() && file.replaceWithText (text); };
    ASSERT_TRUE (write (installed.getChildFile ("Contents/Resources/moduleinfo.json"), "{ \"stale\": true }"));
    ASSERT_TRUE (write (installed.getChildFile ("Contents/Resources/readme.txt"), "installed"));

    // An exported bundle put where the template belongs carries its own identity and data: the
    // generated ones take their places, so no entry name appears twice.
    ASSERT_TRUE (write (installed.getChildFile ("Contents/Resources/PluginInfo.dat"), "stale record"));
    ASSERT_TRUE (write (installed.getChildFile ("Contents/Resources/PluginData.rom"), "stale data"));

    ExportManager manager;
    VelmoraPluginInfo::Data identity;
    identity.init ("Alpha", "Beta", "Abcd");
    const auto zipFile = folder / "out.zip";
    ASSERT_TRUE (manager.exportWindowsVST3 (zipFile, identity)) << manager.getMemoryLog().getBuffer();

    juce::ZipFile zip (zipFile);
    EXPECT_EQ (entryNames (zip), (juce::StringArray { "Alpha.vst3/", "Alpha.vst3/Contents/", "Alpha.vst3/Contents/Resources/",
                                                      "Alpha.vst3/Contents/x86_64-linux/",
                                                      "Alpha.vst3/Contents/Resources/readme.txt",
                                                      "Alpha.vst3/Contents/x86_64-linux/Alpha.so",
                                                      "Alpha.vst3/Contents/Resources/moduleinfo.json",
                                                      "Alpha.vst3/Contents/Resources/PluginInfo.dat" }));
    EXPECT_FALSE (entryText (zip, "Alpha.vst3/Contents/Resources/moduleinfo.json").contains ("stale"));
    EXPECT_FALSE (entryText (zip, "Alpha.vst3/Contents/Resources/PluginInfo.dat").contains ("stale"));
    EXPECT_EQ (juce::JSON::parse (entryText (zip, "Alpha.vst3/Contents/Resources/moduleinfo.json"))["Version"].toString(), "1.0.0")
        << "a record without a version reads as 1.0.0 in the plug-in";
    EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains ("<Export> Found installed template VST3 at: " + installed.getFullPathName()));
}

// The export takes its temporary files from TMPDIR (Publish and "Test as Velmora") and reads
// the template bundle's links through. The framework made strings of the variable and of a
// link's target unchecked, and wrote past their blocks. A variable that is not UTF-8 counts as
// unset; a link whose target is not UTF-8 is read as the file it leads to, as is a link to a
// link (which the bundle held as a link, leading out of it).
TEST (BundleExport, SystemTextsThatAreNotUtf8LeaveTheBundleWhole)
{
    TempFolder folder;
    const auto installed = Velmora::Platform::getFolder (Velmora::Platform::Folder::commonVST3).getChildFile ("Velmora.vst3");

    // Removed whatever way the test ends: later tests must find the build output again.
    struct Remover { juce::File folder; ~Remover() { Velmora::Platform::deleteRecursively (folder); } } remover { installed };
    ASSERT_TRUE ((installed.getChildFile ("Contents/x86_64-linux/Velmora.so")).create().wasOk());
    const auto resources = installed.getChildFile ("Contents/Resources");
    ASSERT_TRUE (resources.createDirectory().wasOk());
    ASSERT_TRUE ((folder / "plain").createDirectory().wasOk());
    ASSERT_TRUE (makeRawFile (folder / "plain", "readme.txt", "read through a plain link"));

    const auto hop = folder / "hop.txt";
    ASSERT_TRUE ((folder / "plain/readme.txt").createSymbolicLink (hop, true));

    struct Case { const char* which; bool linkTargetIsForeign; bool temporaryIsForeign; bool throughAHop; };
    const Case cases[] = {
        { "H: a link's target", true, false, false },
        { "E: TMPDIR", false, true, false },
        { "a link to a link", false, false, true },
    };

    const juce::String savedTemporary (std::getenv ("TMPDIR"));
    int row = 0;

    for (const auto& form : systemTextForms())
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.which) + ", " + form.label);
            const auto foreign = rawPathIn (folder.getFile(), form.bytes);
            ::mkdir (foreign.c_str(), 0755);
            ASSERT_TRUE (makeRawFile (folder.getFile(), form.bytes + "/readme.txt", "read through a foreign link"));

            const auto link = rawPathIn (resources, "readme.txt");
            ::unlink (link.c_str());
            const auto target = c.linkTargetIsForeign ? foreign + "/readme.txt"
                              : c.throughAHop         ? hop.getFullPathName().toStdString()
                                                      : rawPathIn (folder / "plain", "readme.txt");
            ASSERT_EQ (::symlink (target.c_str(), link.c_str()), 0);

            if (c.temporaryIsForeign)
                ::setenv ("TMPDIR", (foreign + "/tmp").c_str(), 1);

            ExportManager manager;
            VelmoraPluginInfo::Data identity;
            identity.init ("Alpha", "Beta", "Abcd");
            const auto out = folder / ("out" + juce::String (row++));
            const bool exported = manager.exportVST3ToFolder (out, identity);
            ::setenv ("TMPDIR", savedTemporary.toRawUTF8(), 1);

            ASSERT_TRUE (exported) << manager.getMemoryLog().getBuffer();
            const auto readme = out.getChildFile ("Alpha.vst3/Contents/Resources/readme.txt");
            EXPECT_FALSE (Velmora::Platform::isLink (readme));
            EXPECT_EQ (readme.loadFileAsString(), c.linkTargetIsForeign ? "read through a foreign link" : "read through a plain link");
        }
    }
}

TEST (BundleExport, NamesThatWouldLeaveTheFolderAreRefused)
{
    const auto utf8 = [] (const char* bytes) { return juce::String::fromUTF8 (bytes); };

    // The message names the refused character and says why.
    struct Case { const char* label; juce::String name; bool ok; juce::String says = {}; };
    const Case cases[] = {
        { "plain",              "Alpha Synth 2",            true },
        { "non-ASCII",          juce::String::fromUTF8 ("\xc3\x89t\xc3\xa9"), true },
        { "empty",              "",                         false },
        { "slash",              "a/b",                      false },
        { "backslash",          "a\\b",                     false },
        { "parent",             "..",                       false },
        { "dots inside",        "a..b",                     false },
        { "leading dot",        ".hidden",                  false },
        { "control character",  "a\tb",                     false },
        { "colon",              "C:thing",                  false },
        { "question mark",      "what?",                    false },
        { "trailing dot",       "name.",                    false },
        { "trailing space",     "name ",                    false },
        { "in the BMP",         utf8 ("Piano \xe2\x99\xaa Kl\xc3\xa4nge Gr\xc3\xbcn \xe6\x97\xa5\xe6\x9c\xac"), true },
        { "a joiner between letters", utf8 ("Alpha\xe2\x80\x8d" "Beta"), true },
        { "emoji",              utf8 ("Drums \xf0\x9f\xa5\x81"), false,
          utf8 ("the name contains U+1F941 (\xf0\x9f\xa5\x81), a character beyond U+FFFF, which hosts built on the VST3 "
                "standard's library cannot read") },
        { "beyond the BMP, not emoji", utf8 ("Koto \xf0\xa0\xae\xb7"), false, "U+20BB7" },
        { "C0 control",         "a\x01" "b",               false, "the name contains U+0001, a control character." },
        { "C1 control",         utf8 ("Alpha\xc2\x85"),    false, "the name contains U+0085, a control character." },
        { "last C1 control",    utf8 ("Alpha\xc2\x9f"),    false, "U+009F, a control character" },
        { "line separator",     utf8 ("Alpha\xe2\x80\xa8" "Beta"), false, "U+2028, a line or paragraph separator" },
        { "paragraph separator", utf8 ("Alpha\xe2\x80\xa9"), false, "U+2029, a line or paragraph separator" },
        { "right-to-left override", utf8 ("Alpha\xe2\x80\xae" "ateb"), false, "U+202E, a bidirectional override" },
        { "left-to-right embedding", utf8 ("\xe2\x80\xaa" "Alpha"), false, "U+202A, a bidirectional override" },
        { "first strong isolate", utf8 ("Alpha\xe2\x81\xa8"), false, "U+2068, a bidirectional override" },
        { "only a zero-width space", utf8 ("\xe2\x80\x8b"), false, "the name holds only invisible characters (the first is U+200B)" },
        { "only invisible white space", utf8 ("\xc2\xa0\xe3\x80\x80\xef\xbb\xbf"), false, "only invisible characters (the first is U+00A0)" },
        { "only a Hangul filler", utf8 ("\xe3\x85\xa4"), false, "only invisible characters" },
        { "250 bytes",          juce::String::repeatedString ("a", 250), true },
        { "251 bytes",          juce::String::repeatedString ("a", 251), false,
          "the name has 251 bytes (in UTF-8). It may have at most 250, so that the name followed by \".vst3\" fits the 255 bytes "
          "of a file name." },
        { "255 bytes of three-byte letters", juce::String::repeatedString (utf8 ("\xe6\x97\xa5"), 85), false, "the name has 255 bytes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto result = ExportManager::ExportOptions::checkName (c.name, "Plugin name", ExportManager::ExportOptions::bundleSuffix);
        EXPECT_EQ (result.wasOk(), c.ok) << result.getErrorMessage();

        if (! c.ok)
        {
            EXPECT_TRUE (result.getErrorMessage().startsWith ("Plugin name: "));
            EXPECT_TRUE (result.getErrorMessage().contains (c.says)) << result.getErrorMessage();
        }
    }

    // A name that becomes no longer file name may have all 255 bytes.
    EXPECT_TRUE (ExportManager::ExportOptions::checkName (juce::String::repeatedString ("c", 255), "Company name").wasOk());
    EXPECT_FALSE (ExportManager::ExportOptions::checkName (juce::String::repeatedString ("c", 256), "Company name").wasOk());

    // Each route's settings leave room for the longest name it makes of the plug-in name: the
    // publish route "<Name>_macOS.zip" (whatever platforms are chosen), the export form the
    // bundle "<Name>.vst3" alone, which it exports.
    {
        using Options = ExportManager::ExportOptions;
        TempFolder folder;
        const ExportProject fixture (folder.getFile(), 480);
        ExportManager manager ("tester", {});
        auto& options = manager.getOptions();
        fixture.fillOptions (options, folder / "unused", false);

        const struct { int bytes; const char* suffix; bool ok; } limits[] = {
            { 245, Options::publishSuffix, true }, { 246, Options::publishSuffix, false },
            { 250, Options::bundleSuffix, true },  { 251, Options::bundleSuffix, false },
        };

        for (const auto& limit : limits)
        {
            options.pluginName = juce::String::repeatedString ("a", limit.bytes);
            EXPECT_EQ (options.validate (limit.suffix).wasOk(), limit.ok) << limit.bytes << " bytes with " << limit.suffix;
        }

        options.pluginName = juce::String::repeatedString ("a", 246);
        EXPECT_EQ (options.validate().getErrorMessage(), options.validate (Options::publishSuffix).getErrorMessage());

        options.pluginName = juce::String::repeatedString ("a", 250);
        ASSERT_TRUE (manager.exportPluginToFolder (folder / "form")) << manager.getMemoryLog().getBuffer();
        EXPECT_TRUE ((folder / "form").getChildFile (options.pluginName + ".vst3/Contents/Resources/PluginData.rom").existsAsFile());
    }

    // Each character of a code is one of its bytes: "日本語" and "日本人" would give one code;
    // and a code is exactly four: "Abcde" and "Abcdf" would give one too.
    const struct { juce::String code; bool ok; } codes[] = {
        { "Abcd", true }, { "Abcde", false }, { "Abc", false }, { "", false }, { "Ab d", true }, { "A-1!", true },
        { utf8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"), false }, { utf8 ("\xe6\x97\xa5\xe6\x9c\xac\xe4\xba\xba"), false },
        { utf8 ("Abc\xc3\xa9"), false }, { utf8 ("Abcd\xc3\xa9"), false }, { "Ab\x01" "d", false }, { "Abc\x7f", false },
    };

    for (const auto& c : codes)
        EXPECT_EQ (ExportManager::ExportOptions::checkUniqueCode (c.code).wasOk(), c.ok) << c.code;

    const auto refusedCode = ExportManager::ExportOptions::checkUniqueCode (utf8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"), "Unique ID");
    EXPECT_TRUE (refusedCode.getErrorMessage().startsWith (utf8 ("Unique ID: \"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\" holds U+65E5, "
                                                                 "which is not a printable one-byte character.")))
        << refusedCode.getErrorMessage();

    // The bundle export itself refuses such a name and writes nothing.
    TempFolder folder;
    ExportManager manager;
    VelmoraPluginInfo::Data identity;
    identity.init ("../Escaped", "Beta", "Abcd");
    EXPECT_FALSE (manager.exportVST3ToFolder (folder / "out", identity));
    EXPECT_EQ ((folder / "out").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (folder.getFile().getSiblingFile ("Escaped.vst3").exists());
}

TEST (BundleExport, NamesAndCodesThatAreNotTextAreRefusedAndNoRecordIsWritten)
{
    for (const auto& form : textsNotUtf8())
    {
        SCOPED_TRACE (form.label);
        const auto text = stringHolding (form.bytes);
        const auto said = "holds \"" + juce::String (form.shown) + "\", which is not valid UTF-8 text";

        // The framework's own check takes a surrogate; the identity record's reader does not.
        const auto name = ExportManager::ExportOptions::checkName (text, "Company name");
        EXPECT_TRUE (name.getErrorMessage().startsWith ("Company name: the name " + said)) << name.getErrorMessage();

        const auto code = ExportManager::ExportOptions::checkUniqueCode (text + "Abcd", "Unique ID");
        EXPECT_TRUE (code.getErrorMessage().startsWith ("Unique ID: the code ")) << code.getErrorMessage();

        // The bundle export writes no record that its plug-in would refuse.
        TempFolder folder;
        ExportManager manager;
        VelmoraPluginInfo::Data identity;
        identity.init ("Alpha", text, "Abcd");
        EXPECT_FALSE (manager.exportVST3ToFolder (folder / "out", identity));
        EXPECT_EQ ((folder / "out").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains ("ERROR: The manufacturer name " + said))
            << manager.getMemoryLog().getBuffer();
    }
}

TEST (BundleExport, JsonStringsAreEscaped)
{
    const struct { const char* label; juce::String text; juce::String expected; } cases[] = {
        { "plain",            "Alpha 1.0",                   "Alpha 1.0" },
        { "quotes",           "say \"hi\"",                  "say \\\"hi\\\"" },
        { "backslash",        "a\\b",                        "a\\\\b" },
        { "named controls",   "\b\t\n\f\r",                  "\\b\\t\\n\\f\\r" },
        { "other controls",   juce::String::charToString (1) + juce::String::charToString (0x1f) + juce::String::charToString (0x7f),
                                                             "\\u0001\\u001F\\u007F" },
        { "non-ASCII",        juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac"), "\\u00E9\\u20AC" },
        { "surrogate pair",   juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"),     "\\uD83C\\uDFB9" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (ModuleInfoJson::escape (c.text), c.expected);

        // Escaped ASCII text parses back to the same text (the framework's parser reads
        // \u escapes above 127 its own way, so those cases are checked by their escapes alone).
        if (c.text.toUTF8().sizeInBytes() == (size_t) c.text.length() + 1)
        {
            EXPECT_EQ (juce::JSON::parse ("{ \"k\": \"" + ModuleInfoJson::escape (c.text) + "\" }")["k"].toString(), c.text);
        }
    }
}
}
