# SPDX-License-Identifier: GPL-3.0-or-later
# Unity builds: the framework's module headers make up nearly all of what each unit of ours
# compiles, so the units of a target are compiled in batches, each batch reading the headers
# once. `VELMORA_UNITY=OFF` compiles every unit on its own (an editor's tools, or a quick
# rebuild of one file).
option(VELMORA_UNITY "Compile each target's units in batches" ON)
set(VELMORA_UNITY_BATCH_SIZE 16 CACHE STRING "Units per batch of a unity build")

# velmora_unity(<target>): the target's units compiled in batches.
function(velmora_unity target)
    if(VELMORA_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMORA_UNITY_BATCH_SIZE})
    endif()
endfunction()
