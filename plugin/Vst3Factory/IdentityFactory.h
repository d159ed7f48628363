// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>

namespace Velmora::Vst3Factory
{
    /** The factory a host gets from the module. The framework's wrapper keeps the class
        information in private statics and widens the UTF-8 name and vendor into the UTF-16
        form byte by byte; this factory answers the class information in every form with the
        identity's name and vendor exactly (UTF-8 in the 8-bit forms, UTF-16 in the other) and
        leaves everything else, instances included, to the wrapper's factory it holds. */
    class IdentityFactory final : public Steinberg::IPluginFactory3
    {
    public:
        /** Takes over the caller's reference to the wrapper's factory. */
        explicit IdentityFactory (Steinberg::IPluginFactory* wrapperFactory) noexcept;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override;
        Steinberg::uint32 PLUGIN_API release() override;

        Steinberg::tresult PLUGIN_API getFactoryInfo (Steinberg::PFactoryInfo* info) override;
        Steinberg::int32 PLUGIN_API countClasses() override;
        Steinberg::tresult PLUGIN_API getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info) override;
        Steinberg::tresult PLUGIN_API createInstance (Steinberg::FIDString cid, Steinberg::FIDString iid, void** obj) override;
        Steinberg::tresult PLUGIN_API getClassInfo2 (Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
        Steinberg::tresult PLUGIN_API getClassInfoUnicode (Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
        Steinberg::tresult PLUGIN_API setHostContext (Steinberg::FUnknown* context) override;

    private:
        ~IdentityFactory();

        bool isClassIndex (Steinberg::int32 index);

        std::atomic<Steinberg::uint32> references { 1 };
        Steinberg::IPluginFactory* wrapper;
        Steinberg::IPluginFactory2* wrapper2 = nullptr;
        Steinberg::IPluginFactory3* wrapper3 = nullptr;
    };
}
