// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/VelmorApplication.h"

START_JUCE_APPLICATION (VelmorApplication)
