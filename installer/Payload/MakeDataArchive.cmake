# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DSOURCE_DIR=<repository> -DSTAGING=<folder> -DOUTPUT=<zip> -P MakeDataArchive.cmake
# Builds the data archive the installer unpacks into the program's data folder:
#   Resources/       what the program embeds (fonts, impulse responses) and Assets (default images)
#   ExportTemplate/  the project the export's local build uses
#   Template/        project and GUI templates
#   VelmoraModule/   the sources of the shared module
#   Sources/         what the export template's cmake build needs of the sources: cmake/,
#                    VelmoraModule/, plugin/ and resources/ (its CMake files, tools, embedded
#                    files and default images), as they stand in the repository
# Folders that do not exist in this checkout are left out.
file(REMOVE_RECURSE "${STAGING}")
file(MAKE_DIRECTORY "${STAGING}")

file(COPY "${SOURCE_DIR}/resources/embedded/" DESTINATION "${STAGING}/Resources")

foreach(mapping "Assets=Resources/Assets" "ExportTemplate=ExportTemplate" "Template=Template" "Templates=Template")
    string(REPLACE "=" ";" mapping "${mapping}")
    list(GET mapping 0 from)
    list(GET mapping 1 to)
    if(IS_DIRECTORY "${SOURCE_DIR}/resources/${from}")
        file(COPY "${SOURCE_DIR}/resources/${from}/" DESTINATION "${STAGING}/${to}")
    endif()
endforeach()

file(COPY "${SOURCE_DIR}/VelmoraModule/" DESTINATION "${STAGING}/VelmoraModule")

foreach(folder cmake VelmoraModule plugin)
    file(COPY "${SOURCE_DIR}/${folder}/" DESTINATION "${STAGING}/Sources/${folder}")
endforeach()
file(COPY "${SOURCE_DIR}/resources/" DESTINATION "${STAGING}/Sources/resources" PATTERN "ExportTemplate" EXCLUDE)

file(GLOB top_level RELATIVE "${STAGING}" "${STAGING}/*")
list(SORT top_level)

file(REMOVE "${OUTPUT}.part")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}.part" --format=zip ${top_level}
                WORKING_DIRECTORY "${STAGING}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Could not build the data archive")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
