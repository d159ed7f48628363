// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/ShellServices.h"

/** The neighbour subsystems the desktop program builds its hub with: the GUI designer and its
    panels, the layer side panel, the export, the Expansions and Playground pages. The program
    and whatever wants the hub exactly as the program has it (benchmarks, tests of the whole
    window) take them from here. Message thread.
*/
ShellServices makeProgramServices();
