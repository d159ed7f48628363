// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/Vst3ModuleProbe.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cstring>

#include <dlfcn.h>

namespace Velmora::Testing
{
namespace
{
    // The length is bounded by the array, so a field filled to its last byte with no terminator
    // gives all `size` bytes instead of reading on into the next member.
    template <std::size_t size>
    std::string bytesOf (const char (&field)[size])
    {
        return std::string (field, strnlen (field, size));
    }

    template <std::size_t size>
    std::u16string unitsOf (const Steinberg::char16 (&field)[size])
    {
        std::u16string units;

        // The index is tested before the element, so a field without a terminator stops at `size`
        // and is never read past its end.
        for (std::size_t i = 0; i < size && field[i] != 0; ++i)
            units += static_cast<char16_t> (field[i]);

        return units;
    }

    /** The factory's interface `iid`, or null; the caller releases it. */
    template <typename Interface>
    Interface* queryFactory (Steinberg::IPluginFactory* factory, const Steinberg::TUID iid)
    {
        void* obj = nullptr;
        // A successful queryInterface adds a reference, which is why each non-null result needs a
        // release of its own besides the factory's.
        return factory->queryInterface (iid, &obj) == Steinberg::kResultOk ? static_cast<Interface*> (obj) : nullptr;
    }
}

Vst3FactoryReport probeVst3Module (const juce::File& moduleFile)
{
    // Leaves `makeInstances` at its default of false, so this form only reads what the factory
    // publishes.
    return probeVst3ModuleAt (moduleFile.getFullPathName().toStdString());
}

// Loads the module, runs its entry function, copies the factory's data into the report, then
// undoes each step in reverse. The report owns copies of everything, so it stays valid once the
// module is unloaded.
Vst3FactoryReport probeVst3ModuleAt (const std::string& modulePath, bool makeInstances)
{
    Vst3FactoryReport report;

    // RTLD_NOW resolves every function at load, so an unresolved symbol fails here with a message
    // and not in a later call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded
    // after it.
    auto* handle = ::dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        report.error = juce::String::fromUTF8 (::dlerror());
        return report;
    }

    using EntryFn = bool (*) (void*);
    using ExitFn = bool (*)();
    using FactoryFn = Steinberg::IPluginFactory* (*)();

    auto entry = reinterpret_cast<EntryFn> (::dlsym (handle, "ModuleEntry"));
    auto exit = reinterpret_cast<ExitFn> (::dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFn> (::dlsym (handle, "GetPluginFactory"));

    // The entry function runs last, only once all three symbols are found. When it refuses, the
    // module is closed without a call to its exit function.
    if (entry == nullptr || exit == nullptr || getFactory == nullptr || ! entry (handle))
    {
        report.error = "module entry points missing or refused";
        ::dlclose (handle);
        return report;
    }

    if (auto* factory = getFactory())
    {
        Steinberg::PFactoryInfo info;

        if (factory->getFactoryInfo (&info) == Steinberg::kResultOk)
        {
            report.vendor = juce::String::fromUTF8 (info.vendor, (int) strnlen (info.vendor, sizeof (info.vendor)));
            report.vendorBytes = bytesOf (info.vendor);
            report.factoryFlags = info.flags;
        }

        // Either may be null for a factory that offers only the older interface; the fields read
        // through it then stay empty.
        auto* factory2 = queryFactory<Steinberg::IPluginFactory2> (factory, Steinberg::IPluginFactory2_iid);
        auto* factory3 = queryFactory<Steinberg::IPluginFactory3> (factory, Steinberg::IPluginFactory3_iid);

        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo classInfo;

            // A skipped class leaves no entry, so an index into `classes` can be lower than the
            // factory's own index.
            if (factory->getClassInfo (i, &classInfo) != Steinberg::kResultOk)
                continue;

            Vst3FactoryReport::ClassEntry e;
            std::memcpy (e.classId.data(), classInfo.cid, 16);
            e.category = juce::String::fromUTF8 (classInfo.category, (int) strnlen (classInfo.category, sizeof (classInfo.category)));
            e.name = juce::String::fromUTF8 (classInfo.name, (int) strnlen (classInfo.name, sizeof (classInfo.name)));
            e.cardinality = classInfo.cardinality;
            e.nameBytes = bytesOf (classInfo.name);

            if (Steinberg::PClassInfo2 info2; factory2 != nullptr && factory2->getClassInfo2 (i, &info2) == Steinberg::kResultOk)
            {
                e.name2Bytes = bytesOf (info2.name);
                e.vendor2Bytes = bytesOf (info2.vendor);
            }

            if (Steinberg::PClassInfoW infoW; factory3 != nullptr && factory3->getClassInfoUnicode (i, &infoW) == Steinberg::kResultOk)
            {
                e.nameUtf16 = unitsOf (infoW.name);
                e.vendorUtf16 = unitsOf (infoW.vendor);
            }

            report.classes.push_back (e);

            void* component = nullptr;

            // The category is tested before createInstance, so other classes are never
            // instantiated.
            if (makeInstances && e.category == kVstAudioEffectClass
                && factory->createInstance (classInfo.cid, Steinberg::Vst::IComponent_iid, &component) == Steinberg::kResultOk
                && component != nullptr)
            {
                // Drops the reference createInstance handed over, before the factory and the
                // module go.
                static_cast<Steinberg::Vst::IComponent*> (component)->release();
                ++report.instancesMade;
            }
        }

        if (factory3 != nullptr)
            factory3->release();

        if (factory2 != nullptr)
            factory2->release();

        factory->release();
        report.loaded = true;
    }
    else
    {
        report.error = "GetPluginFactory returned nothing";
    }

    // Runs after the last release, because the code behind those interfaces lives in the module
    // that dlclose may unmap.
    exit();
    ::dlclose (handle);
    return report;
}

juce::StringArray exportedSymbols (const juce::File& moduleFile)
{
    juce::ChildProcess nm;
    juce::StringArray symbols;

    // If nm cannot be started, the result is empty, just as for a module that exports nothing.
    if (! nm.start (juce::StringArray { "nm", "-D", "--defined-only", moduleFile.getFullPathName() }))
        return symbols;

    for (const auto& line : juce::StringArray::fromLines (nm.readAllProcessOutput()))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");

        // A line such as "0000000000001139 T name@@V1" splits into address, type and symbol; the
        // third field is cut at the first "@", giving "name".
        if (fields.size() >= 3)
            symbols.add (fields[2].upToFirstOccurrenceOf ("@", false, false));
    }

    return symbols;
}
}
