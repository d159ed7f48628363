// SPDX-License-Identifier: GPL-3.0-or-later
// The payload files are pulled into the read-only data of this object by the assembler, so
// tens of megabytes cost no compile time. The build passes their paths as definitions and
// rebuilds this object whenever one of them changes (it is never served from a compiler cache).

#define VELMORA_PAYLOAD_ENTRY(name, path)                   \
    ".balign 16\n"                                          \
    ".globl velmora_payload_" name "_begin\n"               \
    ".hidden velmora_payload_" name "_begin\n"              \
    "velmora_payload_" name "_begin:\n"                     \
    ".incbin \"" path "\"\n"                                \
    ".globl velmora_payload_" name "_end\n"                 \
    ".hidden velmora_payload_" name "_end\n"                \
    "velmora_payload_" name "_end:\n"                       \
    ".byte 0\n"

__asm__ (".pushsection .rodata.velmora_payload, \"a\", @progbits\n"
         VELMORA_PAYLOAD_ENTRY ("program", VELMORA_PAYLOAD_PROGRAM)
         VELMORA_PAYLOAD_ENTRY ("instrument", VELMORA_PAYLOAD_INSTRUMENT)
         VELMORA_PAYLOAD_ENTRY ("effect", VELMORA_PAYLOAD_EFFECT)
         VELMORA_PAYLOAD_ENTRY ("data", VELMORA_PAYLOAD_DATA)
         ".popsection\n");
