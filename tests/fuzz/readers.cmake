# SPDX-License-Identifier: GPL-3.0-or-later
# The readers of outside XML, JSON and archives, each driven the way the program, the plug-in
# or the installer drives it.
velmora_add_module_fuzzer(fuzz_project FuzzProject.cpp app/shell/ParentTabAssignment.cpp)
velmora_add_module_fuzzer(fuzz_fxpreset FuzzFxPreset.cpp)
velmora_add_module_fuzzer(fuzz_plugin_state FuzzPluginState.cpp)
velmora_add_module_fuzzer(fuzz_zip_extract FuzzZipExtract.cpp
    installer/Worker/ArchiveEntryNames.cpp installer/Worker/ArchiveExtractor.cpp installer/Worker/FileWriting.cpp
    installer/Worker/SafePaths.cpp)
velmora_add_module_fuzzer(fuzz_install_manifest FuzzInstallManifest.cpp installer/Worker/InstallManifest.cpp
    installer/Worker/FileWriting.cpp installer/Worker/SafePaths.cpp)
velmora_add_module_fuzzer(fuzz_installed_files FuzzInstalledFiles.cpp installer/Worker/InstalledFiles.cpp
    installer/Worker/SafePaths.cpp)
velmora_add_module_fuzzer(fuzz_service_answer FuzzServiceAnswer.cpp app/export/ServerExportClient.cpp)
