// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of an export web-service answer through the client's handling of a generate and a
// status answer, as they arrive from the network.
#include "export/ServerExportClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = ServerExportClient::answerText (data, size);

    for (const auto* system : { "windows", "macos" })
    {
        const auto generated = ServerExportClient::interpretGenerate (true, 200, text, system);

        if (generated.success && generated.message.isEmpty())
            __builtin_trap();
    }

    const auto status = ServerExportClient::interpretStatus (true, 200, text);

    if (status.status < 0 || status.status > 2)
        __builtin_trap();

    return 0;
}
