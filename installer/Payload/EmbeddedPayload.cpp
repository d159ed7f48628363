// SPDX-License-Identifier: GPL-3.0-or-later
#include "Payload/PayloadSource.h"

// Begin and end markers of each resource, defined by the assembler include in PayloadData.cpp.
extern "C"
{
    // Hands out the payload linked into the executable: a resource id selects a pair of markers,
    // and the bytes between them are returned as a view in place.
    extern const unsigned char velmora_payload_program_begin[], velmora_payload_program_end[];
    extern const unsigned char velmora_payload_instrument_begin[], velmora_payload_instrument_end[];
    extern const unsigned char velmora_payload_effect_begin[], velmora_payload_effect_end[];
    extern const unsigned char velmora_payload_data_begin[], velmora_payload_data_end[];
}

namespace Velmora::Installer
{
namespace
{
    PayloadBytes between (const unsigned char* begin, const unsigned char* end)
    {
        // The zero byte the assembler puts after the end marker is not counted. An empty file
        // gives two equal markers, so the size is 0 and isPresent() is false.
        return { begin, static_cast<size_t> (end - begin) };
    }
}

PayloadBytes EmbeddedPayload::find (int id) const
{
    switch (id)
    {
        case programPayload:    return between (velmora_payload_program_begin, velmora_payload_program_end);
        case instrumentPayload: return between (velmora_payload_instrument_begin, velmora_payload_instrument_end);
        case effectPayload:     return between (velmora_payload_effect_begin, velmora_payload_effect_end);
        case dataPayload:       return between (velmora_payload_data_begin, velmora_payload_data_end);
        // An unknown id gives null and size 0, which isPresent() reports as absent.
        default:                return {};
    }
}
}
