// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace Velmora::Installer
{
    /** The numbered resources the installer carries inside itself. */
    enum PayloadId : int
    {
        programPayload    = 1000, ///< the desktop program's executable
        instrumentPayload = 1001, ///< the instrument template: its module, or a ZIP of its bundle
        effectPayload     = 1002, ///< the effect template, in the same two forms
        dataPayload       = 1003  ///< the data archive (ZIP)
    };

    /** Bytes of one resource, read in place (never copied). */
    struct PayloadBytes
    {
        const void* data = nullptr;
        size_t size = 0;

        /** A resource that is missing or empty counts as absent. */
        bool isPresent() const noexcept { return data != nullptr && size > 0; }
    };

    /** Finds the installer's resources by id. The bytes stay valid for the life of the source.
        Safe to call from any thread. */
    class PayloadSource
    {
    public:
        virtual ~PayloadSource() = default;
        virtual PayloadBytes find (int id) const = 0;
    };

    /** The resources this build linked into the executable. */
    class EmbeddedPayload final : public PayloadSource
    {
    public:
        PayloadBytes find (int id) const override;
    };
}
