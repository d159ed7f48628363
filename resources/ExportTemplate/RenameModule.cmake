# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DBUNDLE=<X.vst3> -DNAME=<X> -P RenameModule.cmake
# Renames the one plug-in module of a VST3 bundle (Contents/<architecture>/*.so or *.vst3)
# after the bundle.
file(GLOB modules "${BUNDLE}/Contents/*-linux/*.so" "${BUNDLE}/Contents/*-win/*.vst3")
list(LENGTH modules count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "Expected one plug-in module in ${BUNDLE}, found ${count}")
endif()
get_filename_component(folder "${modules}" DIRECTORY)
get_filename_component(extension "${modules}" LAST_EXT)
if(NOT modules STREQUAL "${folder}/${NAME}${extension}")
    file(RENAME "${modules}" "${folder}/${NAME}${extension}")
endif()
