// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** The block settings a sound engine stores from its prepare call: written on the message
    thread while no block runs, read by the audio thread afterwards. A sample rate of 0 means
    the engine has not been prepared yet. */
struct AudioSettings
{
    double sampleRate = 0.0;
    int samplesPerBlock = 0;
    int numInputChannels = 0;
    int numOutputChannels = 0;
};
