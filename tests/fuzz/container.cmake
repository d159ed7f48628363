# SPDX-License-Identifier: GPL-3.0-or-later
# The data container reader: chunk scan, chunk windows and the checked tree read.
velmora_add_fuzzer(fuzz_container FuzzContainer.cpp
    Parameters/Dadaduzo.cpp Parameters/DadaduzoChunks.cpp Utils/CipherInputStream.cpp Utils/StatefulXOR.cpp Utils/Utf8.cpp)
