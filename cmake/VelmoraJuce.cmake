# SPDX-License-Identifier: GPL-3.0-or-later
# JUCE 7.0.5 from Debian, compiled exactly once into `velmora_juce`.
# Every target (program, both plug-in templates, installer, tests, benchmarks) links this
# one static library, so a clean build compiles the framework a single time.

find_package(PkgConfig REQUIRED)
find_package(JUCE CONFIG REQUIRED)

# Debian strips JUCE's bundled codecs: the system libraries stand in for them.
pkg_check_modules(VELMORA_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

add_library(velmora_juce STATIC)

target_link_libraries(velmora_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_cryptography
        juce::juce_opengl
    PUBLIC
        PkgConfig::VELMORA_CODECS)

# Consumers compile against the same headers with the same configuration as the library,
# so the settings are PUBLIC. Changing JUCE_VST3_CAN_REPLACE_VST2 would change class IDs.
# URL streams (HTTPS included) go through libcurl, opened on first use, so nothing links it.
set(VELMORA_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_JACK=0
    JUCE_ALSA=1
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_events=1
    JUCE_MODULE_AVAILABLE_juce_data_structures=1
    JUCE_MODULE_AVAILABLE_juce_graphics=1
    JUCE_MODULE_AVAILABLE_juce_gui_basics=1
    JUCE_MODULE_AVAILABLE_juce_gui_extra=1
    JUCE_MODULE_AVAILABLE_juce_audio_basics=1
    JUCE_MODULE_AVAILABLE_juce_audio_devices=1
    JUCE_MODULE_AVAILABLE_juce_audio_formats=1
    JUCE_MODULE_AVAILABLE_juce_audio_processors=1
    JUCE_MODULE_AVAILABLE_juce_audio_utils=1
    JUCE_MODULE_AVAILABLE_juce_dsp=1
    JUCE_MODULE_AVAILABLE_juce_cryptography=1
    JUCE_MODULE_AVAILABLE_juce_opengl=1
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1 _NDEBUG=1>)

target_compile_definitions(velmora_juce PUBLIC ${VELMORA_JUCE_DEFINITIONS})

# Every file chooser is the framework's own browser, never zenity or kdialog: the framework makes
# a string of such a program's answer with its own loose check (a path holding an overlong form
# was written past its block before our code saw it), and without this it runs `which` for them
# and then whichever one comes first on PATH. Its own browser lists folders through the wrapped
# readdir (cmake/VelmoraSystemTexts.cmake). Only the framework's sources read this setting.
target_compile_definitions(velmora_juce PRIVATE JUCE_DISABLE_NATIVE_FILECHOOSERS=1)
target_include_directories(velmora_juce PUBLIC "${JUCE_MODULES_DIR}")
target_compile_features(velmora_juce PUBLIC cxx_std_17)

# The library ends up inside plug-in modules: position independent, hidden symbols.
set_target_properties(velmora_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# Third-party warnings are not ours to fix.
target_compile_options(velmora_juce PRIVATE -w)

# JUCE's interface targets carry the system libraries it needs (X11 headers, freetype,
# ALSA, GL, pthread, dl...). Re-export their link interface without their sources.
set(_velmora_juce_modules juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors
    juce_audio_utils juce_dsp juce_cryptography juce_opengl)
foreach(_module IN LISTS _velmora_juce_modules)
    get_target_property(_libs ${_module} INTERFACE_LINK_LIBRARIES)
    if(_libs)
        foreach(_lib IN LISTS _libs)
            string(REGEX REPLACE "^juce::" "" _bare "${_lib}")
            if(NOT _bare IN_LIST _velmora_juce_modules)
                target_link_libraries(velmora_juce PUBLIC ${_lib})
            endif()
        endforeach()
    endif()
endforeach()
