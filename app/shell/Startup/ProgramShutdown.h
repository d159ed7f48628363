// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class MainWindow;

/** The program's part of quitting, once its message loop has stopped: deletes the main window,
    then ends every animation the framework still runs, which deletes the copies it moves.

    A drag from one of the program's panels ends (a drop, a release over nothing, Escape) with
    its image moved back or faded out for about a tenth of a second, drawn by a copy in a window
    of its own that belongs to the framework's animator. The framework deletes that animator
    with its Desktop only after it has closed the display, and a window destroyed then detaches
    its drawing memory from the closed display and crashes the program, as a quit within that
    tenth of a second did. Here those copies go while the display is still open.

    Message thread; the framework is still running.
*/
void shutDownProgram (std::unique_ptr<MainWindow>& mainWindow);
