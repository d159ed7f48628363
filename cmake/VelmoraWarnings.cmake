# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings for our own code (JUCE is compiled separately with warnings off).
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE
    -Wall -Wextra -Wimplicit-fallthrough -Wno-unused-parameter
    $<$<BOOL:${VELMORA_WERROR}>:-Werror>)

# GCC's flow analysis reads the sanitizers' instrumentation as uninitialised values, so that
# warning means nothing in a sanitized build.
if(VELMORA_SANITIZE)
    target_compile_options(velmora_warnings INTERFACE -Wno-maybe-uninitialized)
endif()

# Every target that ends up in a plug-in module shares these properties.
function(velmora_module_properties target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()
