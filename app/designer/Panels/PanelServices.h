// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct ShellServices;

/** The makers of the designer's side panels and of the editor pages' centre that the program
    hands its hub: the "Assets / Components" frame, the FX asset panel (its template tiles load
    the FX template of that name), the GUI assets browser, the template drawer, the centre canvas
    and the FX page's module tree. */
namespace DesignerPanels
{
    void addTo (ShellServices& services);
}
