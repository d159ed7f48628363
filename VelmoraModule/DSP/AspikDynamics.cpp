// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AspikDynamics.h"

#include <algorithm>

namespace ASPiK
{
//==============================================================================
bool AudioDetector::reset (double newSampleRate)
{
    setSampleRate (newSampleRate);
    lastEnvelope = 0.0;
    return true;
}

double AudioDetector::timeCoefficient (double timeInMs) const noexcept
{
    // A coefficient of 0 makes the envelope follow the input at once, and the division below never
    // sees a zero time.
    if (timeInMs <= 0.0)
        return 0.0;

    // 10 ms at 44100 Hz is 441 samples and gives about 0.99774; after 441 steps 36.8 % of the
    // original distance remains.
    return std::exp (TLD_AUDIO_ENVELOPE_ANALOG_TC / (timeInMs * sampleRate * 0.001));
}

void AudioDetector::setAttackTime (double attackInMs, bool forceCalc)
{
    // A negative time would give a coefficient above 1 and an envelope that runs away.
    attackInMs = std::max (0.0, attackInMs);

    // Lets a caller pass unchanged times repeatedly without paying for the exponential again.
    if (! forceCalc && parameters.attackTime_mSec == attackInMs)
        return;

    parameters.attackTime_mSec = attackInMs;
    attackTime = timeCoefficient (attackInMs);
}

void AudioDetector::setReleaseTime (double releaseInMs, bool forceCalc)
{
    releaseInMs = std::max (0.0, releaseInMs);

    if (! forceCalc && parameters.releaseTime_mSec == releaseInMs)
        return;

    parameters.releaseTime_mSec = releaseInMs;
    releaseTime = timeCoefficient (releaseInMs);
}

void AudioDetector::setParameters (const AudioDetectorParameters& p)
{
    parameters = p;
    parameters.detectMode = std::clamp (p.detectMode, detectModePeak, detectModeRootMeanSquare);

    // The copy above has already stored the new times, so without forceCalc the setters would see
    // no change and keep the old coefficients.
    setAttackTime (p.attackTime_mSec, true);
    setReleaseTime (p.releaseTime_mSec, true);
}

void AudioDetector::setSampleRate (double newSampleRate)
{
    if (sampleRate == newSampleRate)
        return;

    // Must be stored first, because timeCoefficient reads it while both times are recomputed.
    sampleRate = newSampleRate;
    setAttackTime (parameters.attackTime_mSec, true);
    setReleaseTime (parameters.releaseTime_mSec, true);
}

double AudioDetector::processAudioSample (double xn)
{
    auto input = std::abs (xn);

    if (parameters.detectMode == detectModeMeanSquare || parameters.detectMode == detectModeRootMeanSquare)
        input *= input;

    // A rising input uses the attack coefficient, a falling or equal one the release coefficient.
    const auto coefficient = input > lastEnvelope ? attackTime : releaseTime;
    // Moves part of the way to the input: from 0 towards 1 with coefficient 0.9, the envelope goes
    // 0.1, then 0.19.
    auto envelope = flushUnderflow (coefficient * (lastEnvelope - input) + input);

    if (parameters.clampToUnityMax)
        envelope = std::min (envelope, 1.0);

    envelope = std::max (envelope, 0.0);
    // Saved before the root and the dB conversion, so the recursion stays in the squared domain in
    // the mean-square modes.
    lastEnvelope = envelope;

    if (parameters.detectMode == detectModeRootMeanSquare)
        envelope = std::sqrt (envelope);

    if (! parameters.detect_dB)
        return envelope;

    // Zero has no logarithm, so silence reads as -96 dB. A tiny non-zero envelope can still read
    // lower.
    return envelope <= 0.0 ? -96.0 : 20.0 * std::log10 (envelope);
}

//==============================================================================
bool DynamicsProcessor::reset (double sampleRate)
{
    sidechainInputSample = 0.0;
    detector.reset (sampleRate);

    auto p = detector.getParameters();
    // computeOutputLevel works in dB and must see levels above 0 dB, so the envelope is left
    // unclamped.
    p.clampToUnityMax = false;
    p.detect_dB = true;
    detector.setParameters (p);
    return true;
}

void DynamicsProcessor::setParameters (const DynamicsProcessorParameters& p)
{
    parameters = p;

    // Below 1 the curve is not compression; 0 would divide by zero.
    if (! (parameters.ratio >= 1.0))
        parameters.ratio = 1.0;

    parameters.calculation = clampEnum (p.calculation, dynamicsProcessorType::kCompressor,
                                        dynamicsProcessorType::kDownwardExpander);

    outputGain = dB2Raw (parameters.outputGain_dB);

    detector.setAttackTime (parameters.attackTime_mSec);
    detector.setReleaseTime (parameters.releaseTime_mSec);
}

double DynamicsProcessor::processAuxInputAudioSample (double xn)
{
    // Held until the next processAudioSample, so with the sidechain enabled the key sample has to
    // be passed in first.
    sidechainInputSample = xn;
    return sidechainInputSample;
}

double DynamicsProcessor::computeOutputLevel (double d) const noexcept
{
    const auto T = parameters.threshold_dB;
    const auto W = parameters.kneeWidth_dB;
    const auto R = parameters.ratio;
    // A knee of no width is a hard knee (the soft formula would divide 0 by 0 at d == T).
    const auto soft = parameters.softKnee && W > 0.0;

    if (parameters.calculation == dynamicsProcessorType::kCompressor)
    {
        if (! soft)
        {
            if (d <= T)
                return d;

            // With threshold -20 and ratio 4, an input of -8 dB is 12 dB over and comes out 3 dB
            // over, at -17. The limiter holds the threshold itself.
            return parameters.hardLimitGate ? T : T + (d - T) / R;
        }

        if (2.0 * (d - T) < -W)
            return d;

        if (2.0 * std::abs (d - T) <= W)
        {
            const auto x = d - T + W / 2.0;
            // Bends gradually from slope 1 to slope 1/R and meets both straight parts at the
            // knee's edges. With T -20, W 10 and R 4, -25 stays -25 and -15 becomes -18.75, just
            // as the line above the knee gives.
            return parameters.hardLimitGate ? d - x * x / (2.0 * W)
                                            : d + (1.0 / R - 1.0) * x * x / (2.0 * W);
        }

        if (2.0 * (d - T) > W)
            return parameters.hardLimitGate ? T : T + (d - T) / R;

        // The three ranges cover all finite levels; a NaN fails every comparison and ends here.
        return 0.0;
    }

    // Downward expander: below the threshold every dB drops R dB; the gate mutes by 96 dB.
    constexpr double gateDepth_dB = 96.0;

    if (! soft)
    {
        if (d >= T)
            return d;

        // With threshold -40 and ratio 2, -50 dB becomes -60, while the gate gives -146.
        return parameters.hardLimitGate ? d - gateDepth_dB : T + R * (d - T);
    }

    if (2.0 * (d - T) > W)
        return d;

    // The gate has no gradual knee: it switches at the threshold even when the soft knee is on.
    if (parameters.hardLimitGate)
        return d < T ? d - gateDepth_dB : d;

    if (2.0 * std::abs (d - T) <= W)
    {
        // Distance below the knee's upper edge, so the change starts at 0 there and grows
        // downwards. With T -40, W 10 and R 2, -45 becomes -50, matching the straight line below.
        const auto x = d - T - W / 2.0;
        return d + (1.0 - R) * x * x / (2.0 * W);
    }

    if (2.0 * (d - T) < -W)
        return T + R * (d - T);

    return 0.0;
}

double DynamicsProcessor::processAudioSample (double xn)
{
    // The sidechain only steers the level measurement; the resulting gain is still applied to xn.
    const auto detect_dB = detector.processAudioSample (parameters.enableSidechain ? sidechainInputSample : xn);
    const auto output_dB = computeOutputLevel (detect_dB);

    // Output minus input level is the gain change: -8 dB mapped to -17 gives -9 dB, a factor of
    // about 0.355.
    parameters.gainReduction_dB = output_dB - detect_dB;
    parameters.gainReduction = parameters.gainReduction_dB == 0.0 ? 1.0 : dB2Raw (parameters.gainReduction_dB);

    return xn * parameters.gainReduction * outputGain;
}

//==============================================================================
bool PeakLimiter::reset (double sampleRate)
{
    detector.setSampleRate (sampleRate);

    auto p = detector.getParameters();
    p.detect_dB = true;
    // The envelope needs these 5 ms to rise, so the start of a sudden peak passes before the gain
    // has fully dropped.
    p.attackTime_mSec = 5.0;
    p.releaseTime_mSec = 25.0;
    p.clampToUnityMax = false;
    p.detectMode = detectModePeak;
    detector.setParameters (p);
    return true;
}

void PeakLimiter::setMakeUpGain_dB (double makeUpDb) noexcept
{
    makeUpGain_dB = makeUpDb;
    makeUpGain = dB2Raw (makeUpDb);
}

double PeakLimiter::processAudioSample (double xn)
{
    const auto d = detector.processAudioSample (xn);

    if (d <= threshold_dB)
        return makeUpGain * xn;

    // Cuts exactly the excess, like an infinite ratio: threshold -3 and level 3 give -6 dB, about
    // 0.5. Make-up gain comes on top, so a steady peak settles at the threshold plus the make-up
    // gain.
    return makeUpGain * xn * dB2Raw (threshold_dB - d);
}
}
