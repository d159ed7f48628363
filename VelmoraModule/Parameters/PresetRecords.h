// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** The plain value records a preset hands to the engines, one per effect or voice section,
    and the enumerations they and the PRESET properties use.

    Enumeration values are stored in project files and data containers: never renumber them,
    only append. Records are trivially copyable value types, safe to copy on the audio thread.
    Fields the data model leaves without a default start at zero (the first enumerator), so a
    record is never read uninitialised.
*/

enum SynthMode : int { mono = 0, poly = 1, mono_legato = 2 };
enum FilterType : int { none = 0, lowPass = 1, highPass = 2 };
enum FilterSlope : int { slope_12 = 0, slope_24 = 1, slope_36 = 2, slope_48 = 3 };
enum LfoDest : int { lfoNone = 0, lfoPitch = 1, lfoPan = 2 };
enum LfoType : int { lfoSin = 0, lfoSaw = 1, lfoSquare = 2 };
enum LoopMode : int { no_loop = 0, forward = 1, NUMBER_OF_LOOP_MODES = 2 };
enum ImpulseResponse : int { plate = 0, room = 1, hall = 2, church = 3, gallery = 4 };

constexpr int MONO_VOICES = 1;
constexpr int POLY_VOICES = 32;

/** Voices per synth mode, indexed by `SynthMode`. */
constexpr int SynthModeVoices[] = { MONO_VOICES, POLY_VOICES, MONO_VOICES };

struct FilterParameters
{
    FilterType type = none;
    float cutoff = 0.0f;
    FilterSlope slope = slope_12;
};

struct LfoParameters
{
    LfoType type = lfoSin;
    float rate = 1.0f;   ///< Hz, 0 to 20
    float depth = 0.0f;  ///< 0 to 1
    LfoDest routing = lfoNone;
};

struct ChorusParameters
{
    float mix = 0.0f, rate = 0.25f, depth = 0.5f;
};

struct PhaserParameters
{
    float mix = 0.0f, rate = 0.25f, depth = 0.5f, feedback = 0.58f, centerFreq = 500.0f;
};

struct DelayParameters
{
    float mix = 0.0f;
    float timeMSec = 500.0f;
    float feedback = 25.0f; ///< percent
    bool sync = false;
    int division = 4;
};

struct ReverbParameters
{
    float mix = 0.0f, size = 0.5f, damping = 0.2f;
};

struct ConvolutionReverbParameters
{
    ImpulseResponse ir = plate;
    float mix = 0.0f;
};

struct CompressorParameters
{
    float threshold = -20.0f, ratio = 1.0f, knee = 0.6f, attack = 15.0f, release = 50.0f, makeup = 0.0f, mix = 0.0f;
};

struct FlangerParameters
{
    float mix = 0.0f, rate = 0.25f, depth = 0.0f, feedback = 0.0f, delay = 0.1f;
};

struct TremoloParameters
{
    float mix = 0.0f, rate = 0.25f, depth = 0.0f;
    int waveform = 0;
};

struct AutoPanParameters
{
    float mix = 0.0f, rate = 0.25f, depth = 0.0f;
};

struct EqualizerParameters
{
    float lowFc = 125.0f, lowGain = 0.0f, lowQ = 0.707f;
    float midFc = 1000.0f, midGain = 0.0f, midQ = 0.707f;
    float highFc = 8000.0f, highGain = 0.0f, highQ = 0.707f;
};

struct DistortionParameters
{
    float inputGain_dB = 0.0f, outputGain_dB = 0.0f, filterFrequency = 7000.0f, filterGain_dB = 0.0f;
};

struct ArpeggiatorParameters
{
    int mode = 0;
    float speed = 1.0f;
    int octaves = 1;
};

struct SynthParameters
{
    bool enabled = false;
    int waveform = 0;
    float pulseWidth = 0.5f;
};

namespace kvo
{
/** Envelope times in seconds, sustain as a level. */
struct ADSRParameters
{
    float attack = 0.01f, decay = 0.01f, sustain = 1.0f, release = 0.1f;
};
}

/** The per-block snapshot the engines build from a preset's atomic copies when a block
    starts. Plain data: copying it never allocates. */
struct EffectParams
{
    float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f;
    bool driveOnOff = false;
    float drive = 0.0f; ///< dB
    float filterOneCutoff = 0.0f;
    FilterType filterOneType = none;
    FilterSlope filterOneSlope = slope_12;
    float lfoRate = 0.0f, lfoDepth = 0.0f;
    LfoType lfoType = lfoSin;
    LfoDest lfoRouting = lfoNone;
    float chorusMix = 0.0f, chorusRate = 0.0f, chorusDepth = 0.0f;
    float phaserMix = 0.0f, phaserRate = 0.0f, phaserDepth = 0.0f, phaserFeedback = 0.0f, phaserCenterFreq = 0.0f;
    float delayMix = 0.0f, delayTimeMSecs = 0.0f, delayFeedbackPct = 0.0f;
    bool delaySync = false;
    int delayDivision = 4;
    float reverbMix = 0.0f, reverbSize = 0.0f, reverbDamping = 0.0f;
    ImpulseResponse convReverbIR = plate;
    float convReverbMix = 0.0f;
    float eqLowFc = 125.0f, eqLowGain = 0.0f, eqLowQ = 0.707f;
    float eqMidFc = 1000.0f, eqMidGain = 0.0f, eqMidQ = 0.707f;
    float eqHighFc = 8000.0f, eqHighGain = 0.0f, eqHighQ = 0.707f;
    float distInputGain = 0.0f, distOutputGain = 0.0f, distFilterFrequency = 7000.0f, distFilterGain = 0.0f;
    float masterGain = 0.0f; ///< dB
    bool limitOnOff = false;
    float compressorThreshold = 0.0f, compressorRatio = 0.0f, compressorKnee = 0.0f, compressorAttack = 0.0f,
          compressorRelease = 0.0f, compressorMakeup = 0.0f, compressorMix = 0.0f;
    float flangerMix = 0.0f, flangerRate = 0.0f, flangerDepth = 0.0f, flangerFeedback = 0.0f, flangerDelay = 0.0f;
    float tremoloMix = 0.0f, tremoloRate = 0.0f, tremoloDepth = 0.0f;
    int tremoloWaveform = 0;
    float autoPanMix = 0.0f, autoPanRate = 0.0f, autoPanDepth = 0.0f;
    int arpMode = 0;
    float arpSpeed = 1.0f;
    bool arpEnabled = false;
    bool synthEnabled = false;
    int synthWaveform = 0;
};
