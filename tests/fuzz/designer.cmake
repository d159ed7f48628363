# SPDX-License-Identifier: GPL-3.0-or-later
# The GUI designer's readers of outside designs, driven as the program drives them and then laid
# out and painted: a template dropped onto the design canvas, and a style node applied to the
# preset browser. The canvas and what it draws with are built once into fuzz_designer.
file(GLOB_RECURSE FUZZ_CANVAS_SOURCES CONFIGURE_DEPENDS "${VELMORA_ROOT}/app/canvas/*.cpp")
set(FUZZ_DESIGNER_SOURCES ${FUZZ_CANVAS_SOURCES})
foreach(s IN ITEMS
        designer/Managers/ColourCallOut.cpp designer/Managers/ContainerManager.cpp
        designer/Managers/ManagerWindows.cpp designer/Managers/TabManager.cpp
        designer/Templates/TemplateBrowser.cpp editors/FxPresets/FXPresetsFolder.cpp
        editors/Presets/AppPresetBrowser.cpp editors/Presets/PresetBrowserDialogs.cpp
        editors/Presets/PresetBrowserLayout.cpp shell/Design/AlignmentActions.cpp shell/EmbeddedImages.cpp
        shell/ImageReferences.cpp
        shell/LookAndFeel/CustomLookAndFeel.cpp shell/Services/FileChooserService.cpp shell/Theme/AppTheme.cpp)
    list(APPEND FUZZ_DESIGNER_SOURCES "${VELMORA_ROOT}/app/${s}")
endforeach()

add_library(fuzz_designer STATIC ${FUZZ_DESIGNER_SOURCES})
target_link_libraries(fuzz_designer PUBLIC fuzz_velmora)
target_compile_options(fuzz_designer PRIVATE ${FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
set_target_properties(fuzz_designer PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)

foreach(target IN ITEMS fuzz_gui_template fuzz_dialog_styles)
    if(target STREQUAL fuzz_gui_template)
        add_executable(${target} FuzzGuiTemplate.cpp)
    else()
        add_executable(${target} FuzzDialogStyles.cpp)
    endif()
    target_link_libraries(${target} PRIVATE fuzz_designer)
    target_compile_options(${target} PRIVATE ${FUZZ_FLAGS} -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined,fuzzer)
endforeach()
