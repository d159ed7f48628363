// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shell/VelmorApplication.h"

START_JUCE_APPLICATION (VelmorApplication)
