// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllInOneInstaller.h"

START_JUCE_APPLICATION (AllInOneInstaller)
