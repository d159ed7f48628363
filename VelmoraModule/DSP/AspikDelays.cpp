// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AspikDelays.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace ASPiK
{
//==============================================================================
void AudioDelay::createDelayBuffers (double newSampleRate, double newBufferLength_mSec)
{
    // A negative length becomes 0, which still gives a line of one sample.
    bufferLength_mSec = std::max (0.0, newBufferLength_mSec);
    sampleRate = newSampleRate;
    samplesPerMSec = newSampleRate / 1000.0;

    // The extra sample keeps a delay of the full length readable, since delay 0 also takes a slot.
    // For 100 ms at 44100 Hz this is 4411, which createCircularBuffer rounds up to 8192.
    bufferLength = static_cast<unsigned int> (bufferLength_mSec * samplesPerMSec) + 1;

    delayBuffer_L.createCircularBuffer (bufferLength);
    delayBuffer_R.createCircularBuffer (bufferLength);
}

bool AudioDelay::reset (double newSampleRate)
{
    if (sampleRate == newSampleRate)
    {
        delayBuffer_L.flushBuffer();
        delayBuffer_R.flushBuffer();
        return true;
    }

    // Keeps the length in milliseconds and allocates for the new rate. The delays in samples are
    // recomputed only by setParameters, so call that after a rate change.
    createDelayBuffers (newSampleRate, bufferLength_mSec);
    return true;
}

void AudioDelay::setParameters (const AudioDelayParameters& p)
{
    // Both comparisons need the old values, so they must come before parameters is overwritten.
    if (p.dryLevel_dB != parameters.dryLevel_dB)
        dryMix = dB2Raw (p.dryLevel_dB);

    if (p.wetLevel_dB != parameters.wetLevel_dB)
        wetMix = dB2Raw (p.wetLevel_dB);

    parameters = p;
    parameters.updateType = clampEnum (p.updateType, delayUpdateType::kLeftAndRight, delayUpdateType::kLeftPlusRatio);

    delayInSamples_L = parameters.leftDelay_mSec * samplesPerMSec;

    // With kLeftPlusRatio the right delay follows the left and rightDelay_mSec is ignored: 441
    // samples at 50 % gives 220.5, which readBuffer interpolates.
    if (parameters.updateType == delayUpdateType::kLeftAndRight)
        delayInSamples_R = parameters.rightDelay_mSec * samplesPerMSec;
    else
        delayInSamples_R = delayInSamples_L * std::clamp (parameters.delayRatio_Pct / 100.0, 0.0, 1.0);
}

double AudioDelay::processAudioSample (double xn)
{
    // Reading before writing keeps the current input out of yn, so the feedback path always spans
    // at least one sample.
    const auto yn = delayBuffer_L.readBuffer (delayInSamples_L);
    // The line stores input plus scaled echo, so at 50 % successive repeats fall to 1, 0.5, 0.25.
    // The percentage is not limited here; at 100 or more the repeats do not die away.
    delayBuffer_L.writeBuffer (xn + (parameters.feedback_Pct / 100.0) * yn);
    return dryMix * xn + wetMix * yn;
}

bool AudioDelay::processAudioFrame (const float* inputFrame, float* outputFrame,
                                    uint32_t inputChannels, uint32_t outputChannels)
{
    if (inputChannels == 0 || outputChannels == 0)
        return false;

    // setParameters does not clamp the algorithm, so an unknown value is refused here, before
    // either line or the output is touched.
    if (parameters.algorithm != delayAlgorithm::kNormal && parameters.algorithm != delayAlgorithm::kPingPong)
        return false;

    // Mono output takes the first input channel only and leaves the right line unread and
    // unwritten.
    if (outputChannels == 1)
    {
        outputFrame[0] = static_cast<float> (processAudioSample (inputFrame[0]));
        return true;
    }

    const double xnL = inputFrame[0];
    const double xnR = inputChannels > 1 ? inputFrame[1] : xnL;

    // Both lines are read before either is written, so each side's feedback comes from the same
    // moment.
    const auto ynL = delayBuffer_L.readBuffer (delayInSamples_L);
    const auto ynR = delayBuffer_R.readBuffer (delayInSamples_R);

    const auto feedback = parameters.feedback_Pct / 100.0;
    const auto dnL = xnL + feedback * ynL;
    const auto dnR = xnR + feedback * ynR;

    if (parameters.algorithm == delayAlgorithm::kNormal)
    {
        delayBuffer_L.writeBuffer (dnL);
        delayBuffer_R.writeBuffer (dnR);
    }
    else
    {
        // Crossing the writes makes echoes alternate: a left input enters the right line, sounds
        // on the right, then feeds back into the left line.
        delayBuffer_L.writeBuffer (dnR);
        delayBuffer_R.writeBuffer (dnL);
    }

    outputFrame[0] = static_cast<float> (dryMix * xnL + wetMix * ynL);
    outputFrame[1] = static_cast<float> (dryMix * xnR + wetMix * ynR);
    return true;
}

//==============================================================================
LFO::LFO()
{
    std::srand (static_cast<unsigned int> (std::time (nullptr)));
}

bool LFO::reset (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Phase is counted in cycles, so this is cycles per sample: 2 Hz at 44100 Hz gives about
    // 0.000045. Without a valid rate the phase stands still.
    phaseInc = sampleRate > 0.0 ? parameters.frequency_Hz / sampleRate : 0.0;
    modCounter = 0.0;
    modCounterQP = 0.25;
    return true;
}

void LFO::setParameters (const OscillatorParameters& p) noexcept
{
    // Only the increment changes; the phase carries on, so a new frequency does not make the
    // output jump.
    if (p.frequency_Hz != parameters.frequency_Hz)
        phaseInc = sampleRate > 0.0 ? p.frequency_Hz / sampleRate : 0.0;

    parameters = p;
    parameters.waveform = clampEnum (p.waveform, generatorWaveform::kTriangle, generatorWaveform::kSaw);
}

double LFO::waveAt (double counter) const noexcept
{
    switch (parameters.waveform)
    {
        case generatorWaveform::kSin:
        {
            // Parabolic sine of -(2 pi c - pi), i.e. sin(2 pi c), within 0.1 %.
            const auto v = -(kTwoPi * counter - kPi);
            // A parabola through the sine's zeros and peaks, which the next line pulls closer to
            // the true curve. At counter 1/12 (30 degrees) y is 0.5556, and the correction brings
            // it to 0.5.
            const auto y = (4.0 / kPi) * v - (4.0 / (kPi * kPi)) * v * std::abs (v);
            return y + 0.225 * (y * std::abs (y) - y);
        }

        case generatorWaveform::kSaw:
            return 2.0 * counter - 1.0;

        case generatorWaveform::kTriangle:
            break;
    }

    // Triangle: 1 at phase 0, -1 at 0.5, and back to 1 at the end of the cycle.
    return 2.0 * std::abs (2.0 * counter - 1.0) - 1.0;
}

SignalGenData LFO::renderAudioOutput()
{
    // One step wraps ordinary rates; the floor only catches rates above the sample rate.
    if (phaseInc > 0.0 && modCounter >= 1.0)
    {
        // The previous call advanced the phase, so it is wrapped before use: 1.003 becomes 0.003.
        modCounter -= 1.0;

        if (modCounter >= 1.0)
            modCounter -= std::floor (modCounter);
    }

    if (phaseInc < 0.0 && modCounter <= 0.0)
    {
        // A negative frequency runs the phase downwards, so it wraps at the other end.
        modCounter += 1.0;

        if (modCounter < 0.0)
            modCounter -= std::floor (modCounter);
    }

    // Derived from the main phase every time instead of being advanced by itself, so the two stay
    // a quarter cycle apart. Phase 0.9 gives 1.15, wrapped to 0.15.
    modCounterQP = modCounter + 0.25;

    if (modCounterQP >= 1.0)
        modCounterQP -= 1.0;

    SignalGenData output;
    output.normalOutput = waveAt (modCounter);
    output.quadPhaseOutput_pos = waveAt (modCounterQP);
    output.invertedOutput = -output.normalOutput;
    output.quadPhaseOutput_neg = -output.quadPhaseOutput_pos;

    // Advancing last makes the first output after reset come from phase 0.
    modCounter += phaseInc;
    return output;
}

//==============================================================================
bool ModulatedDelay::reset (double sampleRate)
{
    delay.reset (sampleRate);
    // 100 ms leaves room above the longest sweep below, the chorus at 40 ms.
    delay.createDelayBuffers (sampleRate, 100.0);

    lfo.reset (sampleRate);
    auto lfoParameters = lfo.getParameters();
    // Stays in force until the next setParameters, which picks the waveform from the algorithm.
    lfoParameters.waveform = generatorWaveform::kTriangle;
    lfo.setParameters (lfoParameters);
    return true;
}

void ModulatedDelay::setParameters (const ModulatedDelayParameters& p)
{
    parameters = p;
    parameters.algorithm = clampEnum (p.algorithm, modDelayAlgorithm::kFlanger, modDelayAlgorithm::kVibrato);

    auto lfoParameters = lfo.getParameters();
    lfoParameters.frequency_Hz = parameters.lfoRate_Hz;
    lfoParameters.waveform = parameters.algorithm == modDelayAlgorithm::kVibrato ? generatorWaveform::kSin
                                                                                 : generatorWaveform::kTriangle;
    lfo.setParameters (lfoParameters);

    auto delayParameters = delay.getParameters();
    // Chorus and vibrato overwrite this with 0 on each frame; the flanger uses it as set.
    delayParameters.feedback_Pct = parameters.feedback_Pct;
    delay.setParameters (delayParameters);
}

bool ModulatedDelay::processAudioFrame (const float* inputFrame, float* outputFrame,
                                        uint32_t inputChannels, uint32_t outputChannels)
{
    if (inputChannels == 0 || outputChannels == 0)
        return false;

    // Advances the LFO once per accepted frame, so all channels share one sweep value.
    const auto lfoValue = lfo.renderAudioOutput().normalOutput;
    const auto depth = parameters.lfoDepth_Pct / 100.0;
    auto delayParameters = delay.getParameters();
    double delay_mSec = 0.0;

    switch (parameters.algorithm)
    {
        case modDelayAlgorithm::kFlanger:
        {
            constexpr double minDelay_mSec = 0.1, depthRange_mSec = 7.0;
            delayParameters.wetLevel_dB = -3.0;
            delayParameters.dryLevel_dB = -3.0;
            // Maps the LFO to 0 .. 1 around 0.5, so full depth sweeps 0.1 to 7.1 ms, 50 % sweeps
            // 1.85 to 5.35 ms, and zero depth rests at 3.6 ms.
            delay_mSec = minDelay_mSec + std::clamp (0.5 * depth * lfoValue + 0.5, 0.0, 1.0) * depthRange_mSec;
            break;
        }

        case modDelayAlgorithm::kChorus:
        {
            constexpr double minDelay_mSec = 10.0, depthRange_mSec = 30.0;
            delayParameters.wetLevel_dB = -3.0;
            delayParameters.dryLevel_dB = 0.0;
            delayParameters.feedback_Pct = 0.0;
            // Swings around a 25 ms centre: full depth covers 10 to 40 ms, 50 % covers 17.5 to
            // 32.5 ms.
            delay_mSec = std::clamp (depth * lfoValue, -1.0, 1.0) * depthRange_mSec / 2.0 + minDelay_mSec + depthRange_mSec / 2.0;
            break;
        }

        case modDelayAlgorithm::kVibrato:
        {
            constexpr double minDelay_mSec = 0.0, depthRange_mSec = 7.0;
            delayParameters.wetLevel_dB = 0.0;
            // -96 dB is a factor of about 0.000016, so practically only the moving copy is heard,
            // which bends the pitch.
            delayParameters.dryLevel_dB = -96.0;
            delayParameters.feedback_Pct = 0.0;
            delay_mSec = std::clamp (depth * lfoValue, -1.0, 1.0) * depthRange_mSec / 2.0 + minDelay_mSec + depthRange_mSec / 2.0;
            break;
        }
    }

    delayParameters.leftDelay_mSec = delay_mSec;
    delayParameters.rightDelay_mSec = delay_mSec;
    // Runs on every frame to move the delay; the levels stay the same between frames of one
    // algorithm, so no dB conversion is repeated.
    delay.setParameters (delayParameters);

    return delay.processAudioFrame (inputFrame, outputFrame, inputChannels, outputChannels);
}

double ModulatedDelay::processAudioSample (double xn)
{
    const float input = static_cast<float> (xn);
    float output = 0.0f;
    processAudioFrame (&input, &output, 1, 1);
    return output;
}
}
