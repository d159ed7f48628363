// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vst3Factory/IdentityFactory.h"

#include "Shared/FactoryIdentity.h"
#include "Vst3Factory/ClassInfoText.h"

namespace Velmora::Vst3Factory
{
using namespace Steinberg;

namespace
{
    template <typename Interface>
    Interface* query (IPluginFactory* factory, const TUID iid) noexcept
    {
        // On success the factory has stored a pointer of exactly the interface asked for, which is
        // what makes the cast from void* valid. The caller then owns one reference.
        void* obj = nullptr;
        return factory->queryInterface (iid, &obj) == kResultOk ? static_cast<Interface*> (obj) : nullptr;
    }
}

// Takes over the caller's reference to the wrapper without adding one. The two newer interfaces
// are null when the wrapper lacks them, and each one found holds a reference of its own.
IdentityFactory::IdentityFactory (IPluginFactory* wrapperFactory) noexcept
    : wrapper (wrapperFactory),
      wrapper2 (query<IPluginFactory2> (wrapperFactory, IPluginFactory2_iid)),
      wrapper3 (query<IPluginFactory3> (wrapperFactory, IPluginFactory3_iid))
{
}

// Gives back up to three references: one for each newer interface that was found, and the one
// taken over with the wrapper.
IdentityFactory::~IdentityFactory()
{
    if (wrapper3 != nullptr)
        wrapper3->release();

    if (wrapper2 != nullptr)
        wrapper2->release();

    wrapper->release();
}

tresult PLUGIN_API IdentityFactory::queryInterface (const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;

    // One chain of single inheritance: every interface is this object.
    for (const auto* known : { FUnknown_iid, IPluginFactory_iid, IPluginFactory2_iid, IPluginFactory3_iid })
    {
        if (FUnknownPrivate::iidEqual (iid, known))
        {
            // The host owns the pointer it receives, so the count goes up before the pointer is
            // handed out.
            addRef();
            *obj = static_cast<IPluginFactory3*> (this);
            return kResultOk;
        }
    }

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API IdentityFactory::addRef()
{
    return ++references;
}

uint32 PLUGIN_API IdentityFactory::release()
{
    // The new count is kept in a local because the member no longer exists after the delete.
    const auto left = --references;

    if (left == 0)
        delete this;

    return left;
}

tresult PLUGIN_API IdentityFactory::getFactoryInfo (PFactoryInfo* info)
{
    // The wrapper fills the whole structure first and only the vendor is replaced. The other way
    // round, its text would overwrite ours.
    const auto result = wrapper->getFactoryInfo (info);

    if (result == kResultOk)
        writeUtf8Field (info->vendor, FactoryIdentity::vendorUtf8());

    return result;
}

int32 PLUGIN_API IdentityFactory::countClasses()
{
    return wrapper->countClasses();
}

bool IdentityFactory::isClassIndex (int32 index)
{
    return index >= 0 && index < countClasses();
}

// Every class gets the same name, whatever its index; its ID and category stay as the wrapper gave
// them.
tresult PLUGIN_API IdentityFactory::getClassInfo (int32 index, PClassInfo* info)
{
    if (info == nullptr || ! isClassIndex (index))
        return kInvalidArgument;

    const auto result = wrapper->getClassInfo (index, info);

    if (result == kResultOk)
        writeUtf8Field (info->name, FactoryIdentity::classNameUtf8());

    return result;
}

tresult PLUGIN_API IdentityFactory::getClassInfo2 (int32 index, PClassInfo2* info)
{
    // queryInterface offers the newer interfaces whatever the wrapper supports, so the missing
    // ones have to be answered here.
    if (wrapper2 == nullptr)
        return kNotImplemented;

    if (info == nullptr || ! isClassIndex (index))
        return kInvalidArgument;

    const auto result = wrapper2->getClassInfo2 (index, info);

    if (result == kResultOk)
    {
        writeUtf8Field (info->name, FactoryIdentity::classNameUtf8());
        writeUtf8Field (info->vendor, FactoryIdentity::vendorUtf8());
    }

    return result;
}

tresult PLUGIN_API IdentityFactory::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
    if (wrapper3 == nullptr)
        return kNotImplemented;

    if (info == nullptr || ! isClassIndex (index))
        return kInvalidArgument;

    const auto result = wrapper3->getClassInfoUnicode (index, info);

    if (result == kResultOk)
    {
        // These fields replace characters beyond U+FFFF, so a name holding one reads differently
        // here than in the 8-bit forms.
        writeUtf16Field (info->name, FactoryIdentity::classNameUtf8());
        writeUtf16Field (info->vendor, FactoryIdentity::vendorUtf8());
    }

    return result;
}

// The class IDs reported are the wrapper's own, so the request can go through unchanged.
tresult PLUGIN_API IdentityFactory::createInstance (FIDString cid, FIDString iid, void** obj)
{
    return wrapper->createInstance (cid, iid, obj);
}

tresult PLUGIN_API IdentityFactory::setHostContext (FUnknown* context)
{
    return wrapper3 != nullptr ? wrapper3->setHostContext (context) : kNotImplemented;
}
}

// The wrapper's own entry point, renamed where the wrapper is compiled.
extern "C" Steinberg::IPluginFactory* PLUGIN_API velmoraWrapperPluginFactory();

// Each call gives the host a factory object of its own over the wrapper's one.
extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    auto* wrapperFactory = velmoraWrapperPluginFactory();
    // The new object takes over the reference that came with the wrapper's factory. Without a
    // wrapper factory the host gets null.
    return wrapperFactory != nullptr ? new Velmora::Vst3Factory::IdentityFactory (wrapperFactory) : nullptr;
}
