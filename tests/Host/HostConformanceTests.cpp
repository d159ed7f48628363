// SPDX-License-Identifier: GPL-3.0-or-later
// What every VST3 host relies on, seen through the framework's VST3 hosting: each parameter
// has a title and an id of its own, each program a name of whole characters. Both templates as
// installed and an export of each.
#include "PluginTestSupport.h"
#include "PluginInfo/PluginInfo.h"
#include "Support/PluginHost.h"
#include "Support/TestEnvironment.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <set>

namespace HostConformanceTests
{
using namespace Velmora::Testing;

namespace
{
    std::vector<std::uint8_t> identityRecord (const juce::String& name)
    {
        VelmoraPluginInfo::Data data;
        data.init (name, "Tester", "Cnf1");
        return data.getBinaryData();
    }

    /** The text of a String128, or a failure when it holds half a surrogate pair: what a host
        converts unit by unit or as a whole must be whole characters. */
    juce::String toString (const Steinberg::Vst::String128 text)
    {
        for (int i = 0; i < 128 && text[i] != 0; ++i)
        {
            const auto unit = (std::uint16_t) text[i];
            const bool high = unit >= 0xd800 && unit <= 0xdbff, low = unit >= 0xdc00 && unit <= 0xdfff;
            const auto next = i + 1 < 128 ? (std::uint16_t) text[i + 1] : 0;

            if (low || (high && ! (next >= 0xdc00 && next <= 0xdfff)))
            {
                ADD_FAILURE() << "half a surrogate pair, " << juce::String::toHexString ((int) unit) << ", at unit " << i;
                return {};
            }

            i += high ? 1 : 0;
        }

        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    /** The names of every program of every program list, as the plug-in's unit information
        gives them to a host (the framework's hosting lists only the programs of a program
        parameter, which a plug-in with one program does not have). */
    juce::StringArray programNamesOf (juce::AudioPluginInstance& plugin)
    {
        struct ComponentOf : juce::ExtensionsVisitor
        {
            Steinberg::Vst::IComponent* component = nullptr;
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        } visitor;

        plugin.getExtensions (visitor);
        auto* component = visitor.component;
        juce::StringArray names;

        if (component == nullptr)
        {
            ADD_FAILURE() << "no VST3 component";
            return names;
        }

        Steinberg::Vst::IUnitInfo* units = nullptr;

        if (component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)) != Steinberg::kResultOk
            || units == nullptr)
        {
            ADD_FAILURE() << "no unit information";
            return names;
        }

        for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
        {
            Steinberg::Vst::ProgramListInfo info {};

            if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            {
                ADD_FAILURE() << "program list " << list << " gives no information";
                continue;
            }

            for (Steinberg::int32 program = 0; program < info.programCount; ++program)
            {
                Steinberg::Vst::String128 name {};

                if (units->getProgramName (info.id, program, name) != Steinberg::kResultOk)
                    ADD_FAILURE() << "program " << program << " of list " << list << " gives no name";

                names.add (toString (name));
            }
        }

        units->release();
        return names;
    }
}

TEST (HostConformance, EveryParameterHasATitleAndAnIdOfItsOwnAndEveryProgramAName)
{
    TempFolder folder;

    struct Case { const char* label; juce::File bundle; juce::String programName; };
    const auto exported = [&folder] (juce::File (*module)(), const juce::String& name, const juce::String& presetName = {})
    {
        const auto bundle = copyBundle (module(), folder.getFile(), name, identityRecord (name));
        auto project = makeTestProject();

        if (presetName.isNotEmpty())
            project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET).setProperty (IDs::presetName, presetName, nullptr);

        EXPECT_TRUE (writeContainer (bundle.getChildFile ("Contents/Resources/PluginData.rom"), project));
        return bundle;
    };

    // Names beyond U+FFFF: the program's name keeps them as surrogate pairs (the VST3 standard's
    // library reads a program name whole), cut by whole characters to the 127 units of its field.
    const auto drum = juce::String::fromUTF8 ("\xf0\x9f\xa5\x81"); // U+1F941, two UTF-16 units
    const auto letters = [] (int count) { return juce::String::repeatedString ("a", count); };

    // Without a container the program is named after the plug-in; with one, after the preset.
    const Case cases[] = {
        { "instrument template", copyBundle (builtInstrumentModule(), folder.getFile(), "Velmora"), "Velmora" },
        { "effect template",     copyBundle (builtEffectModule(), folder.getFile(), "VelmoraFX"), "VelmoraFX" },
        { "exported instrument", exported (builtInstrumentModule, "Keys Export"), "Warm" },
        { "exported effect",     exported (builtEffectModule, "Fx Export"), "Warm" },
        { "a preset named beyond U+FFFF", exported (builtInstrumentModule, "Drum Kit", "Kick " + drum), "Kick " + drum },
        { "a pair that fills the field", exported (builtInstrumentModule, "Filled", letters (125) + drum), letters (125) + drum },
        { "a pair one unit too long", exported (builtEffectModule, "Cut", letters (126) + drum + "b"), letters (126) },
        { "a plug-in named beyond U+FFFF", copyBundle (builtInstrumentModule(), folder.getFile(), "Drums", identityRecord ("Drums " + drum)),
          "Drums " + drum },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PluginHost host;
        juce::String error;
        auto plugin = host.load (c.bundle, error);
        ASSERT_NE (plugin, nullptr) << error;

        const auto& list = plugin->getParameters();
        ASSERT_GE (list.size(), 240);
        std::set<juce::String> ids;

        for (int i = 0; i < list.size(); ++i)
        {
            auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (list[i]);
            ASSERT_NE (parameter, nullptr) << i;
            EXPECT_TRUE (parameter->getName (128).isNotEmpty()) << "parameter " << i << " has no title";
            EXPECT_TRUE (ids.insert (parameter->getParameterID()).second)
                << "parameter " << i << " (" << parameter->getName (128) << ") shares the id " << parameter->getParameterID();
        }

        // The last link-only slot: a title and an identifier of its own.
        EXPECT_EQ (list[183]->getName (128), juce::String ("Unused Slot"));
        EXPECT_NE (dynamic_cast<juce::HostedAudioProcessorParameter*> (list[183])->getParameterID(), "0");

        const auto programs = programNamesOf (*plugin);
        ASSERT_EQ (programs.size(), 1);
        EXPECT_EQ (programs[0], c.programName);
    }
}
}
