# SPDX-License-Identifier: GPL-3.0-or-later
# The calls through which a program or plug-in takes texts from the system (folder entries,
# variables, its working folder, the targets of links, its own file's name, the descriptions of
# audio devices), the framework's one function that reads the user's folders file, its
# conversions of bytes said to be UTF-8 or of unknown encoding (the clipboard's text, a WAV
# file's description and INFO texts) and the two through which it makes the paths of files
# dropped from another program. Every binary that links the module (programs, plug-ins, tests and fuzz targets) is linked so that
# each call to them outside VelmoraModule/Utils/FolderListing.cpp and SystemTexts.cpp goes to
# the wrapper there, which checks the text before any string is made of it. --undefined pulls
# the wrappers in before the framework's library asks for them.
set(VELMORA_SYSTEM_TEXT_CALLS
    readdir getenv getcwd readlink dladdr snd_device_name_get_hint
    _ZN4juce4File18getSpecialLocationENS0_19SpecialLocationTypeE # juce::File::getSpecialLocation
    _ZN4juce6String8fromUTF8EPKci                                # juce::String::fromUTF8, as the framework's parts outside its core call it
    _ZN4juce6String20createStringFromDataEPKvi                   # juce::String::createStringFromData (a WAV file's INFO texts)
    _ZNK4juce11MemoryBlock8toStringEv                            # juce::MemoryBlock::toString
    _ZN4juce3URL17removeEscapeCharsERKNS_6StringE)               # juce::URL::removeEscapeChars

set(VELMORA_SYSTEM_TEXT_LINK_OPTIONS)
foreach(call IN LISTS VELMORA_SYSTEM_TEXT_CALLS)
    list(APPEND VELMORA_SYSTEM_TEXT_LINK_OPTIONS "LINKER:--wrap=${call}" "LINKER:--undefined=__wrap_${call}")
endforeach()

# The framework's File::isDirectory takes a socket for a folder; every binary that links the
# module asks Platform::isFolder through it instead (VelmoraModule/Utils/FrameworkFolderTest.cpp),
# its file browser and folder tree included.
set(VELMORA_FOLDER_TEST_LINK_OPTIONS
    "LINKER:--wrap=_ZNK4juce4File11isDirectoryEv" "LINKER:--undefined=__wrap__ZNK4juce4File11isDirectoryEv")
