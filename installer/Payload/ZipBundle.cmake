# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DMODULE=<bundle>/Contents/<arch>/<name>.so -DOUTPUT=<zip> -P ZipBundle.cmake
# Zips the whole bundle around a built plug-in module, with the bundle folder at the top.
get_filename_component(arch_folder "${MODULE}" DIRECTORY)
get_filename_component(contents_folder "${arch_folder}" DIRECTORY)
get_filename_component(bundle "${contents_folder}" DIRECTORY)
get_filename_component(bundle_parent "${bundle}" DIRECTORY)
get_filename_component(bundle_name "${bundle}" NAME)

file(REMOVE "${OUTPUT}.part")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}.part" --format=zip "${bundle_name}"
                WORKING_DIRECTORY "${bundle_parent}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Could not zip ${bundle}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
