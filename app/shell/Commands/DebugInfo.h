// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

class AudioModuleManager;

/** The text of the "Debug Information" box: the audio device, the MIDI devices, the engine
    host with the current preset's layers and samples, and the on-screen keyboard. Works with
    no audio device open (it then says so) and with no engine host. Message thread. */
juce::String buildDebugInfo (juce::AudioDeviceManager& deviceManager, AudioModuleManager* engineHost);
