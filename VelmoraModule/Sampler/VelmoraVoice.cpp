// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sampler/VelmoraVoice.h"

#include "Sampler/CrossfadeRun.h"
#include "Sampler/InterpolatedRunAvx2.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Twelve semitones double the speed: 12 gives 2.0, 0 gives 1.0 and -12 gives 0.5.
    double semitonesToRatio (double semitones) noexcept
    {
        return std::pow (2.0, semitones / 12.0);
    }

    // An exact comparison is intended: it detects an edit, and even the smallest change must reach
    // the envelope.
    bool sameEnvelope (const kvo::ADSRParameters& a, const kvo::ADSRParameters& b) noexcept
    {
        return a.attack == b.attack && a.decay == b.decay && a.sustain == b.sustain && a.release == b.release;
    }

    // Reads index and index + 1, so the caller must keep index at or below the second last sample.
    // Between 0.2 and 0.6 an alpha of 0.25 gives 0.3.
    inline float interpolate (const float* samples, int index, float alpha) noexcept
    {
        const auto a = samples[index];
        return a + alpha * (samples[index + 1] - a);
    }

    using Run = void (*) (const float*, const float*, float*, float*, int, double, double&, double, const float*,
                          float, float, float) noexcept;

    // Picks the loop compiled for the channel layout once per run, so the loop itself need not
    // branch on it. The index is 2 for stereo input plus 1 for stereo output; mono into stereo is
    // 1, and the tables must keep that order.
    Run chooseRun (bool stereoIn, bool stereoOut, bool avx2) noexcept
    {
        const auto layout = (stereoIn ? 2 : 0) + (stereoOut ? 1 : 0);

       #if VELMORA_INTERPOLATED_RUN_AVX2
        static constexpr Run avx2Runs[4] = { InterpolatedRunAvx2::add<false, false>, InterpolatedRunAvx2::add<false, true>,
                                             InterpolatedRunAvx2::add<true, false>, InterpolatedRunAvx2::add<true, true> };
        if (avx2)
            return avx2Runs[layout];
       #else
        juce::ignoreUnused (avx2);
       #endif

        static constexpr Run runs[4] = { InterpolatedRun::add<false, false>, InterpolatedRun::add<false, true>,
                                         InterpolatedRun::add<true, false>, InterpolatedRun::add<true, true> };
        return runs[layout];
    }

    using CrossfadeRunFunction = void (*) (const float*, const float*, float*, float*, int, double, double&, double,
                                           const float*, const CrossfadeRun::Loop&, const CrossfadeRun::Gains&) noexcept;

    // Uses the same index as chooseRun, so this table must keep the same order; there is no
    // separate AVX2 choice here.
    CrossfadeRunFunction chooseCrossfadeRun (bool stereoIn, bool stereoOut) noexcept
    {
        static constexpr CrossfadeRunFunction runs[4] = { CrossfadeRun::add<false, false>, CrossfadeRun::add<false, true>,
                                                          CrossfadeRun::add<true, false>, CrossfadeRun::add<true, true> };
        return runs[(stereoIn ? 2 : 0) + (stereoOut ? 1 : 0)];
    }

    /** Envelope levels are taken this many at a time, then the samples they scale. */
    constexpr int levelChunkSize = 64;
}

//==============================================================================
VelmoraVoice::VelmoraVoice (double sampleRate, int samplesPerBlock)
    : preparedSampleRate (sampleRate > 0.0 ? sampleRate : 44100.0),
      preparedBlockSize (std::max (1, samplesPerBlock)),
      hasAvx2 (juce::SystemStats::hasAVX2())
{
    // A first preparation from the constructor's arguments, with a sine at 1 Hz until
    // setVoiceParameters brings the real settings.
    lfo.prepareLfo (preparedSampleRate, preparedBlockSize, 1);
    lfo.setRate (1.0f);
    lfo.setType (lfoSin);
    adsr.setSampleRate (preparedSampleRate);
}

VelmoraVoice::~VelmoraVoice() = default;

void VelmoraVoice::setCurrentPlaybackSampleRate (double newRate)
{
    // The base class goes first because getPlaybackRate below reads the rate it stores.
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    if (newRate > 0.0 && newRate != preparedSampleRate)
    {
        // The LFO is prepared again only for a new positive rate, and its rate and type are then
        // given again from the current parameters.
        preparedSampleRate = newRate;
        lfo.prepareLfo (newRate, preparedBlockSize, 1);
        lfo.setRate (voiceParams.lfoParameters.rate);
        lfo.setType (voiceParams.lfoParameters.type);
    }

    adsr.setSampleRate (getPlaybackRate());
}

// Falls back to the last usable rate when the framework holds none, so the divisions by this value
// never meet zero.
double VelmoraVoice::getPlaybackRate() const noexcept
{
    const auto rate = getSampleRate();
    return rate > 0.0 ? rate : preparedSampleRate;
}

// Both the framework's search for a free voice and findVoiceToSteal ask this, so it decides which
// sounds can reach this voice.
bool VelmoraVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<VelmoraSound*> (sound) != nullptr;
}

// The envelope alone decides. A note whose key is up stays active through its release, and the
// voice counts as free as soon as the envelope ends.
bool VelmoraVoice::isVoiceActive() const
{
    return adsr.isActive();
}

void VelmoraVoice::setVoiceParameters (const VelmoraVoiceParameters& newParameters) noexcept
{
    voiceParams = newParameters;
    // A cached form of the mode, read by startNote and transitionToNote; it must change together
    // with voiceParams.
    isLegatoMode = voiceParams.synthMode == mono_legato;
    lfo.setRate (voiceParams.lfoParameters.rate);
    lfo.setType (voiceParams.lfoParameters.type);
}

void VelmoraVoice::pitchWheelMoved (int newPitchWheelValue)
{
    // The divisor is 8192 * 12: full wheel travel to one side times the semitones in an octave.
    // With a range of 2, value 0 gives 2^(-2/12), about 0.891, and the centre 8192 gives exactly
    // 1.
    pitchWheelOffset = std::pow (2.0, voiceParams.pitchWheelRangeSemitones * (newPitchWheelValue - 8192) / 98304.0);
}

void VelmoraVoice::controllerMoved (int controllerNumber, int newControllerValue)
{
    // Controller 1, the mod wheel, is scaled to 0..1 and sets how deep the LFO bends the pitch in
    // renderSegment.
    if (controllerNumber == 1)
        modWheelValue = newControllerValue / 127.0;
}

//==============================================================================
void VelmoraVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition)
{
    auto* velmoraSound = dynamic_cast<VelmoraSound*> (sound);

    if (velmoraSound == nullptr)
        return;

    // Worked out before isKeyHeld is set below. Otherwise a note struck during the release of the
    // last one, with no key held, would be taken for legato and would not restart.
    const bool legato = isLegatoMode && isKeyHeld && isVoiceActive();

    if (isMonoMode())
    {
        addToNoteStack (midiNoteNumber);
        isKeyHeld = true;
    }

    // During a quick fade the note is parked, since starting it now would cut the fade short. A
    // later note overwrites the parked one, so only the latest is played.
    if (isFading)
    {
        pendingStartNoteInfo = { midiNoteNumber, velocity, velmoraSound, currentPitchWheelPosition, legato };
        startNotePending = true;
        return;
    }

    triggerNote (midiNoteNumber, velocity, velmoraSound, currentPitchWheelPosition, legato);
}

void VelmoraVoice::triggerNote (int midiNoteNumber, float velocity, VelmoraSound* sound, int pitchWheelPosition, bool isLegato)
{
    if (sound == nullptr)
        return;

    // The voice keeps its own reference because a mono note can bring a sound other than the one
    // the framework recorded at the start.
    currentSound = sound;
    isFading = startNotePending = false;
    pendingStartNoteInfo.sound = nullptr;

    const auto& params = sound->getSampleParameters();
    const auto playbackRate = getPlaybackRate();
    // Distance from the root key in semitones. Note 72 on root 60 with no offset gives 12, a ratio
    // of 2; a 44100 Hz file played at 48000 Hz scales that by 0.91875 to 1.8375.
    const double d = midiNoteNumber - sound->getMidiRootNote() + sound->getNoteOffset();
    const double rateRatio = sound->getSourceSampleRate() / playbackRate;

    // The position counts from the start of the playback range. A legato note keeps it and reads
    // on from where the last one was.
    if (! isLegato)
        sourceSamplePosition = 0.0;

    // Here only legato notes glide, and a time of 1 ms or less counts as no glide. At 48000 Hz,
    // 0.05 s becomes 2400 steps.
    const double glide = isLegato && voiceParams.glideTimeSecs > 0.001 ? voiceParams.glideTimeSecs : 0.0;
    // The glide begins at the ratio the last note was heading for, even if an earlier glide had
    // not arrived. Without a usable earlier ratio it begins at 1.
    const auto previousRatio = pitchRatio.getTargetValue();
    pitchRatio.reset ((int) std::floor (glide * playbackRate));
    pitchRatio.setCurrentAndTargetValue (previousRatio > 0.0 ? previousRatio : 1.0);
    pitchRatio.setTargetValue (semitonesToRatio (d) * rateRatio);

    // pitchShift acts in whole semitones, cut toward zero, so 2.9 adds 2; tune is added as it is.
    sampleTuneOffset.setCurrentAndTargetValue ((float) semitonesToRatio (params.tune + (int) params.pitchShift));
    // The limits for LFO pitch modulation, one semitone either side of the note; they must be set
    // again whenever the note changes.
    modulatedPitchMin = semitonesToRatio (d - 1.0) * rateRatio;
    modulatedPitchMax = semitonesToRatio (d + 1.0) * rateRatio;

    pitchWheelMoved (pitchWheelPosition);
    velocityGain = velocity;

    // The target is set before the reset, which puts the current value on the target. The note so
    // begins at its own gain, and the ramp serves only later changes; the points and pan below
    // follow the same order.
    gain.setTargetValue (params.gain);
    gain.reset (playbackRate, gainSmoothingSeconds);

    // A value outside the pan range makes setPanTargets compute anew even if the pan equals the
    // last note's.
    currentPan = -1.0f;
    setPanTargets (params.pan);
    sampleStart.setTargetValue ((float) params.playbackRange.getStart());
    sampleEnd.setTargetValue ((float) params.playbackRange.getEnd());
    loopStart.setTargetValue ((float) params.loopRange.getStart());
    loopEnd.setTargetValue ((float) params.loopRange.getEnd());
    previousPlaybackRange = params.playbackRange;
    previousLoopRange = params.loopRange;

    for (auto* smoothed : { &lpan, &rpan, &sampleStart, &sampleEnd, &loopStart, &loopEnd })
        smoothed->reset (playbackRate, pointSmoothingSeconds);

    // The envelope counts output samples: its segments last their set times at any source rate.
    if (! isLegato)
        adsr.reset();

    // The copy is what renderSegment compares with, so that an envelope edited during the note is
    // noticed.
    envelopeInUse = sound->getEnvelopeParameters();
    adsr.setParameters (envelopeInUse);
    adsr.gate (true);

    // Fixed for the length of the note: switching one-shot on the sound affects the next note, not
    // this one.
    oneShot = params.oneShot;
    isLooping = false;
    currentlyPlayingMidiNote = midiNoteNumber;
}

// The release velocity is not used. With tail-off the envelope is released, if the held keys and
// one-shot allow it; without, a quick fade starts at once.
void VelmoraVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        // In the mono modes a held key keeps the voice going, so a release counts only when the
        // stack is empty.
        if (isMonoMode() && numHeldNotes > 0)
            return;

        isKeyHeld = false;

        if (startNotePending)
        {
            // The parked note never sounded: drop it and let the fade finish the old one.
            startNotePending = false;
            pendingStartNoteInfo.sound = nullptr;
            return;
        }

        // A one-shot plays to its end whatever the key does, and a voice in its quick fade is
        // already ending.
        if (! isFading && ! oneShot)
            adsr.gate (false);

        return;
    }

    // Without tail-off the note ends whatever keys are held: a kill must always cut.
    isKeyHeld = false;
    // Emptying the stack also keeps a later key release from moving the voice to a key held before
    // the cut.
    numHeldNotes = 0;
    startNotePending = false;
    pendingStartNoteInfo.sound = nullptr;

    if (adsr.isActive())
    {
        // The voice stays active while the envelope fades out quickly; renderNextBlock then clears
        // it or starts a parked note. isFading is what makes startNote park.
        adsr.quickKill();
        isFading = true;
    }
}

// The full return to idle. It resets the envelope, lets go of the sound and finally tells the
// framework that the voice holds no note.
void VelmoraVoice::clearNote()
{
    adsr.reset();
    sourceSamplePosition = 0.0;
    isFading = isLooping = isKeyHeld = false;
    numHeldNotes = 0;
    currentlyPlayingMidiNote = -1;
    currentSound = nullptr;
    clearCurrentNote();
}

void VelmoraVoice::addToNoteStack (int midiNoteNumber)
{
    // The old entry goes first, so a key appears once and the latest strike is on top: 60, 64,
    // then 60 again leaves 64, 60.
    removeHeldNote (midiNoteNumber);

    // When the stack is full the key is not stored, but it still becomes the playing note.
    if (numHeldNotes < (int) heldNotes.size())
        heldNotes[(size_t) numHeldNotes++] = midiNoteNumber;

    currentlyPlayingMidiNote = midiNoteNumber;
}

// Closes the gap and keeps the order of the rest, because the last entry must stay the most recent
// key. Returns whether the key was there.
bool VelmoraVoice::removeHeldNote (int midiNoteNumber) noexcept
{
    auto* end = heldNotes.begin() + numHeldNotes;
    auto* newEnd = std::remove (heldNotes.begin(), end, midiNoteNumber);
    numHeldNotes = (int) (newEnd - heldNotes.begin());
    return newEnd != end;
}

void VelmoraVoice::removeFromNoteStack (int midiNoteNumber)
{
    removeHeldNote (midiNoteNumber);

    // Only releasing the playing key changes the pitch, and the most recent key still held takes
    // over. With 60, 64, 67 held, releasing 64 changes nothing audible; releasing 67 then goes
    // back to 60.
    if (midiNoteNumber == currentlyPlayingMidiNote && numHeldNotes > 0)
        transitionToNote (heldNotes[(size_t) numHeldNotes - 1]);
    else if (numHeldNotes == 0)
        isKeyHeld = false;
}

void VelmoraVoice::transitionToNote (int midiNoteNumber)
{
    // The sound the framework recorded comes first, which is the one the voice was started with;
    // the voice's own reference is used when there is none.
    auto* sound = dynamic_cast<VelmoraSound*> (getCurrentlyPlayingSound().get());

    if (sound == nullptr)
        sound = currentSound.get();

    if (sound == nullptr)
        return;

    const auto playbackRate = getPlaybackRate();
    const double d = midiNoteNumber - sound->getMidiRootNote() + sound->getNoteOffset();
    const double rateRatio = sound->getSourceSampleRate() / playbackRate;
    // Unlike in triggerNote, the glide on the way back to a held key applies in both mono modes.
    const double glide = voiceParams.glideTimeSecs > 0.001 ? voiceParams.glideTimeSecs : 0.0;

    const auto previousRatio = pitchRatio.getTargetValue();
    pitchRatio.reset ((int) std::floor (playbackRate * glide));
    pitchRatio.setCurrentAndTargetValue (previousRatio > 0.0 ? previousRatio : 1.0);
    pitchRatio.setTargetValue (semitonesToRatio (d) * rateRatio);
    modulatedPitchMin = semitonesToRatio (d - 1.0) * rateRatio;
    modulatedPitchMax = semitonesToRatio (d + 1.0) * rateRatio;

    // The returning note reads the sound its pitch was computed for.
    currentSound = sound;
    currentlyPlayingMidiNote = midiNoteNumber;

    // Plain mono strikes the returning note afresh, with envelope and sample from the beginning.
    // Legato skips this, so only the pitch moves and the sound runs on.
    if (! isLegatoMode && isKeyHeld)
    {
        adsr.reset();
        envelopeInUse = sound->getEnvelopeParameters();
        adsr.setParameters (envelopeInUse);
        adsr.gate (true);
        sourceSamplePosition = 0.0;
    }
}

//==============================================================================
VelmoraSound* VelmoraVoice::getPlayingSound() const noexcept
{
    // The voice's own reference wins here, because it follows the mono notes that never reach the
    // framework's record.
    if (currentSound != nullptr)
        return currentSound.get();

    return dynamic_cast<VelmoraSound*> (getCurrentlyPlayingSound().get());
}

void VelmoraVoice::setPanTargets (float pan) noexcept
{
    // An unchanged pan costs nothing, which matters because LFO panning calls this for every
    // sample.
    if (pan == currentPan)
        return;

    currentPan = pan;
    const auto p = juce::jlimit (0.0f, 1.0f, pan);
    // Equal-power pan scaled so that the centre is unity: 0.5 gives 1.0 on both sides, while 0
    // gives about 1.414 left and 0 right. The squares of the two gains add up to 2 throughout.
    lpan.setTargetValue (std::sqrt (1.0f - p) * juce::MathConstants<float>::sqrt2);
    rpan.setTargetValue (std::sqrt (p) * juce::MathConstants<float>::sqrt2);
}

void VelmoraVoice::startPendingNote()
{
    // The note is moved out and the pending state cleared first; the local copy holds the sound
    // until triggerNote has taken it over.
    auto info = std::move (pendingStartNoteInfo);
    pendingStartNoteInfo.sound = nullptr;
    startNotePending = false;
    triggerNote (info.midiNoteNumber, info.velocity, info.sound.get(), info.pitchWheelPosition, info.isLegato);
}

// True when only the envelope can change from sample to sample, so one set of gains and one
// increment serve a whole run. Pan and pitch LFO, unfinished ramps and the quick fade go sample by
// sample.
bool VelmoraVoice::canRenderSteadily() const noexcept
{
    const auto routing = voiceParams.lfoParameters.routing;

    return routing != lfoPan && routing != lfoPitch && ! pitchRatio.isSmoothing() && ! sampleTuneOffset.isSmoothing()
        && ! gain.isSmoothing() && ! lpan.isSmoothing() && ! rpan.isSmoothing()
        && adsr.getState() != kvo::ADSR::env_quick_kill;
}

void VelmoraVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    // The envelope has ended, after a fade or a release. This block stays silent: it either starts
    // the parked note or frees the voice.
    if (! isVoiceActive())
    {
        if (startNotePending)
            startPendingNote();
        else
            clearNote();

        return;
    }

    auto* sound = getPlayingSound();

    if (sound == nullptr)
        return;

    bool ended = false;
    // Adds to the buffer, and sets ended when the envelope, the range or the audio ran out.
    renderSegment (*sound, outputBuffer, startSample, numSamples, ended);

    if (! ended)
        return;

    // A note that waits for the fade is started by the first block that finds the voice
    // idle, and sounds from the block after that.
    if (startNotePending)
        adsr.reset();
    else
        clearNote();
}

int VelmoraVoice::renderSegment (VelmoraSound& sound, juce::AudioBuffer<float>& output, int startSample, int numSamples, bool& ended)
{
    const auto* data = sound.getAudioData();

    // Interpolation needs two neighbouring samples, so shorter audio ends the note instead of
    // being read.
    if (data == nullptr || data->getNumSamples() < 2 || sound.getLength() <= 0)
    {
        ended = true;
        return 0;
    }

    if (output.getNumChannels() == 0)
        return numSamples;

    // Block preparation: values that change at most once per block.
    const auto& params = sound.getSampleParameters();
    // Set on every block, so a gain edited during the note is reached through the ramp instead of
    // a jump.
    gain.setTargetValue (params.gain);

    if (! sameEnvelope (sound.getEnvelopeParameters(), envelopeInUse))
    {
        envelopeInUse = sound.getEnvelopeParameters();
        adsr.setParameters (envelopeInUse);
    }

    if (params.playbackRange != previousPlaybackRange || params.loopRange != previousLoopRange)
    {
        sampleStart.setTargetValue ((float) params.playbackRange.getStart());
        sampleEnd.setTargetValue ((float) params.playbackRange.getEnd());
        loopStart.setTargetValue ((float) params.loopRange.getStart());
        loopEnd.setTargetValue ((float) params.loopRange.getEnd());
    }

    // Takes the ramp's value at the start of the block and then steps over the rest, so the point
    // stays fixed within the block while its ramp still keeps time.
    const auto stepPoint = [numSamples] (Linear& point)
    {
        const auto value = (double) point.getNextValue();
        point.skip (numSamples - 1);
        return value;
    };

    // Ranges outside the audio are kept inside it: nothing is read before the first sample or
    // past the guard samples.
    const auto length = (double) sound.getLength();
    const double playStart = juce::jlimit (0.0, length, stepPoint (sampleStart));
    // Each end is limited from below by its own start, so a reversed range becomes an empty one
    // and no length is negative.
    const double playEnd = juce::jlimit (playStart, length, stepPoint (sampleEnd));
    const double loopStartS = juce::jlimit (0.0, length, stepPoint (loopStart));
    const double loopEndS = juce::jlimit (loopStartS, length, stepPoint (loopEnd));
    const double loopLength = loopEndS - loopStartS;

    // The crossfade is the smallest of the audio before the loop, the fade share of the loop and
    // half the loop, but at least 32 samples. With the start at 0, a loop from 1000 to 5000 and
    // fade 0.1 it is min(1000, 400, 2000) = 400.
    int crossfade = std::max (32, std::min ({ (int) (loopStartS - playStart), (int) (loopLength * params.fade), (int) (loopLength * 0.5) }));
    crossfade = std::min (crossfade, (int) loopStartS); // the incoming side starts at loopStartS - crossfade

    // Fades last their set time of output: converted to source samples at the speed the
    // block starts with.
    const auto playbackRate = getPlaybackRate();
    const double speed = pitchRatio.getCurrentValue() * pitchWheelOffset * sampleTuneOffset.getCurrentValue();
    // At double speed 10 ms at 48000 Hz is 960 source samples, which are passed in 480 output
    // samples, again 10 ms.
    const double fadeInLength = params.fadeInSeconds * playbackRate * speed;
    const double fadeOutLength = params.fadeOutSeconds * playbackRate * speed;

    const auto routing = voiceParams.lfoParameters.routing;
    const auto lfoDepth = voiceParams.lfoParameters.depth;

    // With LFO panning the targets are set for each sample below, and the sound's own pan would
    // pull against them.
    if (routing != lfoPan)
        setPanTargets (params.pan);

    const bool stereoIn = data->getNumChannels() > 1;
    const bool stereoOut = output.getNumChannels() > 1;
    const auto* in0 = data->getReadPointer (0);
    // A mono source gives both pointers the same channel, so the second one can always be read.
    const auto* in1 = stereoIn ? data->getReadPointer (1) : in0;
    auto* out0 = output.getWritePointer (0, startSample);
    auto* out1 = stereoOut ? output.getWritePointer (1, startSample) : nullptr;
    const auto dataLength = (double) data->getNumSamples();
    // The last index that still has a right-hand neighbour, as interpolate needs.
    const auto lastReadable = data->getNumSamples() - 2;
    // One-shot overrides the loop: such a note runs through once and stops at the end of its
    // range.
    const bool loopForward = params.loopMode == forward && ! oneShot;
    const bool stopsAtEnd = params.loopMode == no_loop || oneShot;

    // The steady run through the loop's crossfade: the reading and the scaling of the
    // sample-by-sample rules below, without the rules that cannot act there (ramps, LFO, fades,
    // the loop turn). Returns the samples rendered; fewer than `count` when the envelope ended.
    const auto renderCrossfadeRun = [&] (int count, int first)
    {
        // One increment and one set of gains hold for the run because canRenderSteadily has ruled
        // out moving ramps.
        const double increment = pitchRatio.getCurrentValue() * pitchWheelOffset * sampleTuneOffset.getCurrentValue();
        const CrossfadeRun::Loop loop { loopStartS, loopEndS, crossfade, lastReadable };
        const CrossfadeRun::Gains gains { velocityGain, gain.getCurrentValue(), lpan.getCurrentValue(), rpan.getCurrentValue() };
        const auto run = chooseCrossfadeRun (stereoIn, stereoOut);
        float levels[levelChunkSize];
        int done = 0;

        while (done < count && adsr.isActive())
        {
            // May fill fewer levels than asked for when the envelope ends; only that many samples
            // are rendered, and the run moves sourceSamplePosition on by reference.
            const auto filled = adsr.processInto (levels, std::min (levelChunkSize, count - done));
            run (in0, in1, out0 + first + done, stereoOut ? out1 + first + done : nullptr, filled, playStart,
                 sourceSamplePosition, increment, levels, loop, gains);
            done += filled;
        }

        return done;
    };

    int i = 0;

    // Each pass renders either a run of samples with fixed gains and speed or a single sample with
    // every rule applied, then looks again at what the new position allows.
    while (i < numSamples)
    {
        if (canRenderSteadily())
        {
            // How far the position can run before anything but the envelope changes.
            const double r = pitchRatio.getCurrentValue();
            const double increment = r * pitchWheelOffset * sampleTuneOffset.getCurrentValue();
            const double exact = sourceSamplePosition + playStart;
            const int pos = (int) exact;
            // The same margin as the end-of-audio test in the sample-by-sample part, so a run
            // cannot pass the point where that test would end the note.
            double bound = dataLength - std::max (1.0, r);
            // The run lengths divide by the increment, and the position has to move forward to
            // reach a bound.
            bool steady = increment > 0.0;

            if (stopsAtEnd)
                bound = std::min (bound, playEnd);

            if (! isLooping)
            {
                // Inside the fade-in the gain changes with every sample, so no run is possible
                // until it is over.
                if (fadeInLength > 0.0 && pos < playStart + fadeInLength)
                    steady = false;

                if (fadeOutLength > 0.0)
                {
                    // A run may come up to the fade-out but not enter it; the samples from there
                    // on need their own gain.
                    steady = steady && pos < playEnd - fadeOutLength;
                    bound = std::min (bound, playEnd - fadeOutLength);
                }

                if (loopForward)
                {
                    // Up to the loop start the audio is read plainly; past it the sample-by-sample
                    // part has to switch isLooping on.
                    steady = steady && exact < loopStartS;
                    bound = std::min (bound, loopStartS);
                }
            }
            else
            {
                const double crossfadeStart = loopEndS - std::max (0, crossfade);

                if (crossfade > 0 && pos >= crossfadeStart && increment > 0.0)
                {
                    // Inside the loop's crossfade, up to the sample before the turn.
                    const auto count = (int) std::min ((double) (numSamples - i),
                                                       std::floor ((std::min (bound, loopEndS) - exact) / increment) - 1.0);

                    if (count > 0)
                    {
                        i += renderCrossfadeRun (count, i);

                        if (! adsr.isActive())
                        {
                            ended = true;
                            return i;
                        }

                        // The position has moved, so all the conditions are worked out again for
                        // the rest of the block.
                        continue;
                    }
                }

                // While looping, the plain run covers the stretch before the crossfade; beyond
                // that two places of the audio are mixed.
                steady = steady && exact < crossfadeStart;
                bound = std::min (bound, crossfadeStart);
            }

            if (steady && exact < bound)
            {
                // One step fewer than would fit, so the rules at the boundary are left to single
                // samples. From 100 to a bound of 110 in steps of 1.5, 6 whole steps fit and 5 are
                // rendered, ending at 107.5. A count of 0 or less falls through to one sample.
                const auto count = (int) std::min ((double) (numSamples - i), std::floor ((bound - exact) / increment) - 1.0);

                if (count > 0)
                {
                    const auto common = velocityGain * gain.getCurrentValue();
                    const auto leftGain = common * lpan.getCurrentValue(), rightGain = common * rpan.getCurrentValue();
                    const auto run = chooseRun (stereoIn, stereoOut, hasAvx2);
                    auto* left = out0 + i;
                    auto* right = stereoOut ? out1 + i : nullptr;

                    if (adsr.getState() == kvo::ADSR::env_sustain)
                    {
                        // In the sustain state the level is constant, so it is passed as one
                        // number with no level array, and the envelope need not be stepped.
                        run (in0, in1, left, right, count, playStart, sourceSamplePosition, increment, nullptr,
                             (float) adsr.getOutput(), leftGain, rightGain);
                        i += count;
                    }
                    else
                    {
                        // The envelope moves: its levels first (it may end within the run),
                        // then the samples they scale.
                        float levels[levelChunkSize];

                        for (int done = 0; done < count && adsr.isActive();)
                        {
                            const auto filled = adsr.processInto (levels, std::min (levelChunkSize, count - done));

                            // The offset is done and not i: left and right were fixed before the
                            // loop, while i grows inside it.
                            run (in0, in1, left + done, right != nullptr ? right + done : nullptr, filled, playStart,
                                 sourceSamplePosition, increment, levels, 0.0f, leftGain, rightGain);
                            done += filled;
                            // Counted by what was really rendered, so the returned length is right
                            // even when the envelope ends within the run.
                            i += filled;
                        }
                    }

                    if (! adsr.isActive())
                    {
                        ended = true;
                        return i;
                    }

                    continue;
                }
            }
        }

        // One sample with every rule applied.
        const double r = pitchRatio.getNextValue();
        const double exact = sourceSamplePosition + playStart;

        // Ends the note before a read could go past the data: the interpolation needs the sample
        // after the current one.
        if (exact + std::max (1.0, r) >= dataLength)
        {
            ended = true;
            return i;
        }

        const int pos = (int) exact;
        const auto alpha = (float) (exact - pos);
        float left, right;

        if (isLooping && crossfade > 0 && pos >= loopEndS - crossfade)
        {
            // How far into the crossfade the position is. With a loop from 1000 to 5000, a
            // crossfade of 400 and position 4900, this is 300: the incoming side has gain 0.75 and
            // reads at 900. At 5000 it would read at 1000, just where the jump back lands, so the
            // turn is not heard as a step.
            const double fadeOutPos = crossfade - (loopEndS - exact);
            const auto fadeInGain = (float) juce::jlimit (0.0, 1.0, fadeOutPos / crossfade);
            const auto fadeOutGain = 1.0f - fadeInGain;
            const double incoming = std::max (0.0, loopStartS - crossfade + fadeOutPos);
            const int inPos = std::min ((int) incoming, lastReadable);
            const auto inAlpha = (float) (incoming - inPos);

            left = interpolate (in0, pos, alpha) * fadeOutGain + interpolate (in0, inPos, inAlpha) * fadeInGain;
            right = stereoIn ? interpolate (in1, pos, alpha) * fadeOutGain + interpolate (in1, inPos, inAlpha) * fadeInGain
                             : left;
        }
        else
        {
            left = interpolate (in0, pos, alpha);
            right = stereoIn ? interpolate (in1, pos, alpha) : left;
        }

        // Stepped exactly once per output sample, which keeps the envelope times independent of
        // the pitch.
        const auto env = (float) adsr.process();
        const auto sampleGain = velocityGain * env * gain.getNextValue();

        // Shifts the LFO from -1..1 to 0..1, so an output of 0 is the centre; setPanTargets limits
        // anything beyond.
        if (routing == lfoPan)
            setPanTargets ((lfo.getOutput (lfoDepth) + 1.0f) * 0.5f);

        left *= sampleGain * lpan.getNextValue();
        right *= sampleGain * rpan.getNextValue();

        float fadeGain = 1.0f;

        // The fades follow the position in the source and end at the range's borders: 240 samples
        // into a fade-in of 960 gives 0.25. A looping note has neither, as its position keeps
        // coming back.
        if (fadeInLength > 0.0 && pos < playStart + fadeInLength && ! isLooping)
            fadeGain = (float) ((pos - playStart) / fadeInLength);
        else if (fadeOutLength > 0.0 && pos >= playEnd - fadeOutLength && ! isLooping)
            fadeGain = (float) (1.0 - (pos - (playEnd - fadeOutLength)) / fadeOutLength);

        // The whole-sample position can lie outside the fade by a little, and the gain must not
        // turn negative or exceed 1.
        fadeGain = juce::jlimit (0.0f, 1.0f, fadeGain);
        left *= fadeGain;
        right *= fadeGain;

        if (stereoOut)
        {
            out0[i] += left;
            out1[i] += right;
        }
        else
        {
            // Averaging keeps a mono source at centre pan at its own level, since both pan gains
            // are 1 there.
            out0[i] += (left + right) * 0.5f;
        }

        if (routing == lfoPitch)
        {
            // The mod wheel scales the depth, so a higher wheel position means a wider pitch
            // movement.
            const auto modulation = (double) lfo.getOutput ((float) (lfoDepth * modWheelValue));
            const auto ratio = juce::jmap (modulation, -1.0, 1.0, modulatedPitchMin, modulatedPitchMax);
            // The modulated ratio takes the place of r for this step; wheel and tuning still apply
            // on top.
            sourceSamplePosition += ratio * pitchWheelOffset * sampleTuneOffset.getNextValue();
        }
        else
        {
            sourceSamplePosition += r * pitchWheelOffset * sampleTuneOffset.getNextValue();
        }

        ++i;

        // Tests the position just rendered, not the next one, and comes after the count, so that
        // the last sample is included in the return value.
        if (pos >= playEnd && stopsAtEnd)
        {
            ended = true;
            return i;
        }

        if (pos > loopStartS && loopForward)
        {
            // Set once the position has passed the loop start; from then on the fades are off and
            // the crossfade before the loop end is active.
            isLooping = true;

            if (sourceSamplePosition + playStart >= loopEndS)
            {
                if (loopLength > 0.0001)
                    sourceSamplePosition -= loopLength;
                else
                    sourceSamplePosition = loopStartS - playStart;
            }
        }

        // The envelope step above may have been its last, in which case the rest of the block
        // stays untouched.
        if (! adsr.isActive())
        {
            ended = true;
            return i;
        }
    }

    // The block is full and the note goes on; ended has not been set.
    return i;
}
