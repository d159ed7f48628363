// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginInfo/PluginInfo.h"
#include "Support/PluginHost.h"
#include "Support/TestEnvironment.h"
#include "Support/Vst3ModuleProbe.h"

#include <gtest/gtest.h>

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

    std::array<std::uint8_t, 8> codesTail (std::int32_t manufacturer, std::int32_t plugin)
    {
        const auto m = static_cast<std::uint32_t> (manufacturer), p = static_cast<std::uint32_t> (plugin);
        return { std::uint8_t (m >> 24), std::uint8_t (m >> 16), std::uint8_t (m >> 8), std::uint8_t (m),
                 std::uint8_t (p >> 24), std::uint8_t (p >> 16), std::uint8_t (p >> 8), std::uint8_t (p) };
    }

    std::array<std::uint8_t, 8> tailOf (const std::array<std::uint8_t, 16>& id)
    {
        std::array<std::uint8_t, 8> tail {};
        std::copy (id.begin() + 8, id.end(), tail.begin());
        return tail;
    }

    juce::File moduleOf (const juce::File& bundle, const juce::String& name)
    {
        return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (name + ".so");
    }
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
}
