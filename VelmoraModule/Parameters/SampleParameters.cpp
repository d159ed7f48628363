// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"
#include "Parameters/SampleParameters.h"

#include "Parameters/Identifiers.h"
#include "Parameters/SampleEncrypt.h"
#include "Parameters/SampleFileSearch.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"
#include "Parameters/WrapperSupport.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"

namespace
{
    // Tree property of each cached value, in the order of SampleParameters::Cached.
    const juce::Identifier* const cachedIds[] = {
        &IDs::rootNote, &IDs::keyStart, &IDs::keyEnd, &IDs::velStart, &IDs::velEnd,
        &IDs::sampleStart, &IDs::sampleEnd, &IDs::loopMode, &IDs::loopStart, &IDs::loopEnd,
        &IDs::loopFade, &IDs::oneShot, &IDs::sampleGain, &IDs::samplePan, &IDs::sampleTune,
        &IDs::sampleFadein, &IDs::sampleFadeout, &IDs::decayPct, &IDs::sustainPct
    };

    // The end is set last, so it wins when the two are out of order: setting a start of 500 gives
    // 500 .. 500, and an end of 200 then pulls the start down to 200 .. 200. The result is thus an
    // empty range at the end, never a negative length.
    juce::Range<int> startThenEnd (float start, float end) noexcept
    {
        juce::Range<int> range;
        range.setStart (WrapperSupport::truncateToInt (start));
        range.setEnd (WrapperSupport::truncateToInt (end));
        return range;
    }
}

//==============================================================================
SampleParameters::EditScope::EditScope (SampleParameters& o) noexcept : owner (o)
{
    // Counts nested edits, so that a setter called inside another edit does not start repairs
    // while the outer one is half done.
    ++owner.editDepth;
}

SampleParameters::EditScope::~EditScope()
{
    // Only the outermost edit repairs, once all its properties are set. The setters open their
    // scope first for this reason: it is then the last thing to end.
    if (--owner.editDepth == 0)
        owner.runPendingRepairs();
}

void SampleParameters::RangeRepairer::handleAsyncUpdate()
{
    // Reached through the message loop, after the tree change that asked for the repair has
    // returned.
    owner.runPendingRepairs();
}

//==============================================================================
SampleParameters::SampleParameters (const juce::ValueTree& state, int index, int layerIndex)
    : sampleState (state), sampleIndex (index), m_layerIndex (layerIndex)
{
    // The values are read by position in this table, so an entry added to only one of the two
    // lists must stop the build.
    static_assert (std::size (cachedIds) == numCached);
    // The getters read these atomics without a lock; a type that needed a hidden one could make
    // the reading thread wait.
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

    // The index is written and the values are read before the listener is added, so neither step
    // calls back into this half-built object.
    updateIndex (index);
    readAll();
    sampleState.addListener (this);

    // Filled in once for trees that lack it, with the dot included: Kick.v2.wav gives ".wav". A
    // name without a dot stores an empty extension, and the property then exists and is not
    // derived again.
    if (! sampleState.hasProperty (IDs::sampleFileExtension))
    {
        const auto fileName = Velmora::Platform::fileNameOfStoredPath (getFilePath());
        const auto extension = fileName.containsChar ('.') ? fileName.fromLastOccurrenceOf (".", true, false) : juce::String();
        sampleState.setProperty (IDs::sampleFileExtension, extension, nullptr);
    }
}

SampleParameters::~SampleParameters()
{
    // The tree may outlive this object, so its callbacks are cut off first. The pending repair is
    // cancelled next, as it would call back into a wrapper that is going away.
    sampleState.removeListener (this);
    rangeRepairer.cancelPendingUpdate();
    listenerList.clear();
    releaseTemporaryCopies();
}

// Stops following the tree but keeps the cached values and the deciphered copies; the copies stay
// until loadState or the destructor releases them.
void SampleParameters::detachFromTree()
{
    sampleState.removeListener (this);
    rangeRepairer.cancelPendingUpdate();
    listenerList.clear();
}

void SampleParameters::addListener (Listener* listener)
{
    if (listener != nullptr)
        listenerList.add (listener);
}

void SampleParameters::removeListener (Listener* listener)
{
    listenerList.remove (listener);
}

void SampleParameters::loadState (const juce::ValueTree& newState)
{
    // A repair still waiting was meant for the old tree and must not be applied to the new one.
    rangeRepairer.cancelPendingUpdate();
    playbackRepairPending = loopRepairPending = false;
    // The copies made so far belong to the old sample, so files handed out by getSampleAudioFile
    // must no longer be in use here.
    releaseTemporaryCopies();
    // Assigning to a ValueTree that has listeners moves them to the new tree, so no addListener
    // call is needed.
    sampleState = newState;
    // Takes the values as they are, without a range repair. A loaded start beyond its end stays
    // cached, and the range getters then give an empty range at the end.
    readAll();
}

void SampleParameters::updateIndex (int newIndex)
{
    // Set before the property, so that the change callback already passes the new index to the
    // listeners.
    sampleIndex = newIndex;
    sampleState.setProperty (IDs::sampleIndex, newIndex, nullptr);
}

//==============================================================================
void SampleParameters::readAll()
{
    sampleID.store (TreeValues::getInt (sampleState, IDs::sampleID));

    for (int i = 0; i < numCached; ++i)
        read ((Cached) i);
}

// Copies one tree value into its atomic. The one-shot switch is read as a bool and kept as 1 or 0,
// so that all entries share one float array.
void SampleParameters::read (Cached which)
{
    const auto& id = *cachedIds[which];
    const auto newValue = which == cOneShot ? (TreeValues::getBool (sampleState, id) ? 1.0f : 0.0f)
                                            : TreeValues::getFloat (sampleState, id);
    cached[(size_t) which].store (newValue);
}

void SampleParameters::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree also reports changes of its children, which are not this sample's own
    // properties.
    if (tree != sampleState)
        return;

    // Listeners are called before the copies below are refreshed, so during this call a cached
    // getter such as getRootNote still gives the previous value, while getters that read the tree
    // give the new one.
    listenerList.call ([&] (Listener& l) { l.samplePropertyChanged (sampleIndex, m_layerIndex, property); });

    if (property == IDs::sampleID)
        sampleID.store (TreeValues::getInt (sampleState, IDs::sampleID));
    else if (property == IDs::sampleIndex)
        sampleIndex = TreeValues::getInt (sampleState, IDs::sampleIndex);
    else if (property == IDs::rootNote)    read (cRootNote);
    else if (property == IDs::loopFade)    read (cLoopFade);
    else if (property == IDs::oneShot)     read (cOneShot);
    else if (property == IDs::sampleGain)  read (cSampleGain);
    else if (property == IDs::samplePan)   read (cSamplePan);
    else if (property == IDs::sampleTune)  read (cSampleTune);
    else if (property == IDs::keyStart || property == IDs::keyEnd)                  { read (cKeyStart); read (cKeyEnd); }
    else if (property == IDs::velStart || property == IDs::velEnd)                  { read (cVelStart); read (cVelEnd); }
    else if (property == IDs::sampleFadein || property == IDs::sampleFadeout)       { read (cSampleFadein); read (cSampleFadeout); }
    else if (property == IDs::decayPct || property == IDs::sustainPct)              { read (cDecayPct); read (cSustainPct); }
    else if (property == IDs::sampleStart || property == IDs::sampleEnd)            handleRange (RangeKind::playback);
    else if (property == IDs::loopMode || property == IDs::loopStart || property == IDs::loopEnd)
    {
        // A change of mode also checks the loop range again, so an invalid loop left in the tree
        // is repaired at that moment.
        read (cLoopMode);
        handleRange (RangeKind::loop);
    }
}

//==============================================================================
void SampleParameters::handleRange (RangeKind kind)
{
    const auto& startId = kind == RangeKind::playback ? IDs::sampleStart : IDs::loopStart;
    const auto& endId = kind == RangeKind::playback ? IDs::sampleEnd : IDs::loopEnd;
    // Both ends are read from the tree, not from the copies, which may still hold the last valid
    // range.
    const auto start = TreeValues::getDouble (sampleState, startId);
    const auto end = TreeValues::getDouble (sampleState, endId);

    // The copies are refreshed only for a valid range. Until a repair has run, readers keep the
    // previous start and end instead of seeing a reversed pair.
    if (start < end)
    {
        read (kind == RangeKind::playback ? cSampleStart : cLoopStart);
        read (kind == RangeKind::playback ? cSampleEnd : cLoopEnd);
        return;
    }

    // A repair's own changes, and changes made by undo or redo, are never repaired here.
    if (repairing || WrapperSupport::isUndoingOrRedoing())
        return;

    (kind == RangeKind::playback ? playbackRepairPending : loopRepairPending) = true;

    if (editDepth > 0)
        return; // the edit repairs once it has finished

    // With an undo manager, writing from within a change callback could mix with the action being
    // performed, so the repair waits for the message loop. Several triggers before then lead to a
    // single call.
    if (VUndoManager::get() != nullptr)
        rangeRepairer.triggerAsyncUpdate(); // possibly inside another undoable change
    else
        runPendingRepairs();
}

// Each flag is cleared before its repair starts. The repair's own setter opens an EditScope whose
// end comes back here, and a flag still set would start the same repair again.
void SampleParameters::runPendingRepairs()
{
    if (std::exchange (playbackRepairPending, false))
        repairRange (RangeKind::playback);

    if (std::exchange (loopRepairPending, false))
        repairRange (RangeKind::loop);
}

// Keeps the end and moves the start to just before it, within the sample. With a length of 1000,
// 800 .. 500 becomes 499 .. 500. With an end of 5000 and a start of 6000, the start is held to the
// length and the result is 1000 .. 5000.
void SampleParameters::repairRange (RangeKind kind)
{
    const bool playback = kind == RangeKind::playback;
    const auto start = TreeValues::getDouble (sampleState, playback ? IDs::sampleStart : IDs::loopStart);
    const auto end = TreeValues::getDouble (sampleState, playback ? IDs::sampleEnd : IDs::loopEnd);

    // The range may have become valid since the repair was requested; then only the copies need
    // refreshing.
    if (start < end)
    {
        handleRange (kind);
        return;
    }

    // jlimit needs an upper limit that is not below its lower one, so a negative length counts as
    // 0. With a length of 0 the start becomes 0, and 800 .. 500 turns into 0 .. 500.
    const auto length = juce::jmax (0, getSampleLength());
    const auto newEnd = WrapperSupport::truncateToInt (end);
    // The outer jmin matters for a negative end: for -10 the limit alone would give a start of 0,
    // beyond the end, whereas this gives -10 .. -10.
    const auto newStart = juce::jmin (newEnd, juce::jlimit (0, length, WrapperSupport::truncateToInt (end - 1.0)));

    // Nothing would change (an end of 0 repairs to 0 .. 0): the copies keep their values.
    if ((double) newStart == start && (double) newEnd == end)
        return;

    // The setters below change the tree and so reach handleRange again. This flag keeps a result
    // that is still empty, such as 0 .. 0, from asking for another repair without end.
    const juce::ScopedValueSetter<bool> guard (repairing, true);

    if (playback)
        setPlaybackRange ({ newStart, newEnd });
    else
        setLoopRange ({ newStart, newEnd });
}

//==============================================================================
juce::String SampleParameters::getSampleName() const         { return TreeValues::getString (sampleState, IDs::sampleName); }
juce::String SampleParameters::getFilePath() const           { return TreeValues::getString (sampleState, IDs::sampleFilePath); }
juce::String SampleParameters::getSampleFileExtension() const { return TreeValues::getString (sampleState, IDs::sampleFileExtension); }
juce::String SampleParameters::getEncryptionKey() const      { return TreeValues::getString (sampleState, IDs::sampleEncryptionKey); }

// Relaxed loads suffice because each value stands alone. Two values read one after the other may
// come from different edits.
int SampleParameters::getSampleID() const noexcept       { return sampleID.load (std::memory_order_relaxed); }
int SampleParameters::getRootNote() const noexcept       { return WrapperSupport::truncateToInt (value (cRootNote)); }
LoopMode SampleParameters::getLoopMode() const noexcept  { return (LoopMode) WrapperSupport::truncateToInt (value (cLoopMode)); }
float SampleParameters::getLoopFade() const noexcept     { return value (cLoopFade); }
float SampleParameters::getSampleGain() const noexcept   { return value (cSampleGain); }
float SampleParameters::getSamplePan() const noexcept    { return value (cSamplePan); }
int SampleParameters::getSampleTune() const noexcept     { return WrapperSupport::truncateToInt (value (cSampleTune)); }
float SampleParameters::getSampleFadein() const noexcept { return value (cSampleFadein); }
float SampleParameters::getSampleFadeout() const noexcept { return value (cSampleFadeout); }
float SampleParameters::getDecayPct() const noexcept     { return value (cDecayPct); }
float SampleParameters::getSustainPct() const noexcept   { return value (cSustainPct); }
// Turns the stored percentage into a fraction: 50 gives 0.5.
float SampleParameters::getDecayPctNorm() const noexcept   { return value (cDecayPct) / 100.0f; }
float SampleParameters::getSustainPctNorm() const noexcept { return value (cSustainPct) / 100.0f; }

juce::Range<int> SampleParameters::getKeyRange() const noexcept      { return startThenEnd (value (cKeyStart), value (cKeyEnd)); }
juce::Range<int> SampleParameters::getVelRange() const noexcept      { return startThenEnd (value (cVelStart), value (cVelEnd)); }
// The two ends are separate atomics, so a read during an edit can pair a new end with an old
// start; startThenEnd keeps even such a pair from being reversed.
juce::Range<int> SampleParameters::getPlaybackRange() const noexcept { return startThenEnd (value (cSampleStart), value (cSampleEnd)); }
juce::Range<int> SampleParameters::getLoopRange() const noexcept     { return startThenEnd (value (cLoopStart), value (cLoopEnd)); }

// This getter and the four below read the tree, which is not thread-safe, so they belong on the
// thread that edits it.
int SampleParameters::getSampleLength() const { return TreeValues::getInt (sampleState, IDs::sampleLength); }
bool SampleParameters::getOneShotOnOff() const { return TreeValues::getBool (sampleState, IDs::oneShot); }
int SampleParameters::getRRGroup() const      { return TreeValues::getInt (sampleState, IDs::rrGroup); }
bool SampleParameters::isReversed() const     { return TreeValues::getBool (sampleState, IDs::sampleReversed); }
bool SampleParameters::getIsEncrypted() const { return TreeValues::getBool (sampleState, IDs::sampleIsEncrypted); }

//==============================================================================
juce::File SampleParameters::getSampleAudioFile()
{
    const auto decipher = [this] (const juce::File& encrypted, const juce::String& key, const juce::String& extension)
    {
        // Held while deciphering as well, so two threads asking at once share one copy instead of
        // each making their own.
        const juce::ScopedLock lock (temporaryCopiesLock);
        // Time and size are taken before deciphering. If the enciphered file is replaced later,
        // they no longer match and a new copy is made.
        const auto sourceTime = encrypted.getLastModificationTime();
        const auto sourceSize = encrypted.getSize();

        // The copy itself must still exist too: one removed from the temporary folder is made
        // again.
        for (const auto& copy : temporaryCopies)
            if (copy.source == encrypted && copy.key == key && copy.extension == extension
                && copy.sourceTime == sourceTime && copy.sourceSize == sourceSize && Velmora::Platform::isRegularFile (copy.file))
                return copy.file;

        auto made = SampleEncryption::getTempAudioFile (encrypted, key, extension);

        // A failed attempt is not remembered, so the next call tries again, for instance after the
        // missing file has been put back.
        if (Velmora::Platform::isRegularFile (made))
            temporaryCopies.push_back ({ made, encrypted, key, extension, sourceTime, sourceSize });

        return made;
    };

    // The temporary flag is dropped because this object keeps the copy for reuse. The caller must
    // not delete the file, and may use it only until the copies are released.
    return SampleFileSearch::resolve (sampleState, decipher).file;
}

void SampleParameters::releaseTemporaryCopies()
{
    const juce::ScopedLock lock (temporaryCopiesLock);

    for (const auto& copy : temporaryCopies)
        Velmora::Platform::deleteItem (copy.file);

    temporaryCopies.clear();
}

// Unlike getSampleAudioFile, this keeps no record of the copy: each call deciphers anew, and the
// caller deletes the file when the result is marked temporary.
SampleParameters::ResolvedFile SampleParameters::resolveSampleAudioFile (const juce::ValueTree& sample)
{
    return SampleFileSearch::resolve (sample, &SampleEncryption::getTempAudioFile);
}

//==============================================================================
void SampleParameters::setHasBeenCopied (bool copied)              { sampleState.setProperty (IDs::hasBeenCopied, copied, nullptr); }
void SampleParameters::setIsEncrypted (bool encrypted)             { sampleState.setProperty (IDs::sampleIsEncrypted, encrypted, nullptr); }
// Written without an undo manager, so undo does not bring back an earlier key.
void SampleParameters::setEncryptionKey (const juce::String& key)  { sampleState.setProperty (IDs::sampleEncryptionKey, key, nullptr); }

// Starts a named undo step for a single property. The scope comes first, so a range repair this
// change calls for runs only after the property is set.
void SampleParameters::setUndoable (const char* stepName, const juce::Identifier& property, const juce::var& newValue)
{
    const EditScope edit (*this);
    VUndoManager::newTransaction (stepName);
    sampleState.setProperty (property, newValue, VUndoManager::get());
}

// No transaction is started here, so both changes join the one already open. Unlike playback and
// loop ranges, key ranges get no repair.
void SampleParameters::setKeyRange (juce::Range<int> range)
{
    const EditScope edit (*this);
    sampleState.setProperty (IDs::keyEnd, range.getEnd(), VUndoManager::get());
    sampleState.setProperty (IDs::keyStart, range.getStart(), VUndoManager::get());
}

void SampleParameters::setVelRange (juce::Range<int> range)
{
    const EditScope edit (*this);
    sampleState.setProperty (IDs::velEnd, range.getEnd(), VUndoManager::get());
    sampleState.setProperty (IDs::velStart, range.getStart(), VUndoManager::get());
}

// Name, path and extension form one undo step and so cannot come apart on undo. Length, ranges and
// the copy flags keep their values.
void SampleParameters::setSampleFile (const juce::File& file)
{
    const EditScope edit (*this);
    VUndoManager::newTransaction ("Set Sample File");
    sampleState.setProperty (IDs::sampleName, file.getFileName(), VUndoManager::get());
    sampleState.setProperty (IDs::sampleFilePath, file.getFullPathName(), VUndoManager::get());
    sampleState.setProperty (IDs::sampleFileExtension, file.getFileExtension(), VUndoManager::get());
}

void SampleParameters::setFilePath (const juce::String& path) { setUndoable ("Set File Path", IDs::sampleFilePath, path); }
void SampleParameters::setRootNote (int note)                 { setUndoable ("Set Root Note", IDs::rootNote, note); }
void SampleParameters::setSampleLength (int length)           { setUndoable ("Set Sample Length", IDs::sampleLength, length); }
// A start at or beyond the end is moved back by the repair: with an end of 500 and a long enough
// sample, 800 becomes 499. The end stays as it was.
void SampleParameters::setPlaybackStart (int start)           { setUndoable ("Set Playback Start", IDs::sampleStart, (double) start); }
// The end takes precedence over the start: 200 with a start of 300 gives 199 .. 200 in a long
// enough sample.
void SampleParameters::setPlaybackEnd (int end)               { setUndoable ("Set Playback End", IDs::sampleEnd, (double) end); }

// Moving 200 .. 300 to 0 .. 100 passes through 200 .. 100 after the first property. The scope
// holds the repair back until the start is set too; the repair then finds a valid range and
// changes nothing.
void SampleParameters::setPlaybackRange (juce::Range<int> range)
{
    const EditScope edit (*this);
    VUndoManager::newTransaction ("Set Playback Range");
    sampleState.setProperty (IDs::sampleEnd, (double) range.getEnd(), VUndoManager::get());
    sampleState.setProperty (IDs::sampleStart, (double) range.getStart(), VUndoManager::get());
}

void SampleParameters::setLoopMode (LoopMode mode) { setUndoable ("Set Loop Mode", IDs::loopMode, (int) mode); }
void SampleParameters::setLoopStart (int start)    { setUndoable ("Set Loop Start", IDs::loopStart, (double) start); }
void SampleParameters::setLoopEnd (int end)        { setUndoable ("Set Loop End", IDs::loopEnd, (double) end); }

// Works as setPlaybackRange does, and is also what the loop repair writes through, so a repair
// appears under this step name.
void SampleParameters::setLoopRange (juce::Range<int> range)
{
    const EditScope edit (*this);
    VUndoManager::newTransaction ("Set Loop Range");
    sampleState.setProperty (IDs::loopEnd, (double) range.getEnd(), VUndoManager::get());
    sampleState.setProperty (IDs::loopStart, (double) range.getStart(), VUndoManager::get());
}

void SampleParameters::setLoopFade (float percent)
{
    // Every comparison with NaN is false, so jlimit would let it through into the tree.
    if (std::isnan (percent))
        return;

    setUndoable ("Set Loop Fade", IDs::loopFade, (double) juce::jlimit (0.0f, maxLoopFadePercent, percent));
}

void SampleParameters::setOneShotOnOff (bool oneShot)    { setUndoable ("Set One Shot On/Off", IDs::oneShot, oneShot); }
void SampleParameters::setRRGroup (int group)             { setUndoable ("Set Round Robin Group", IDs::rrGroup, group); }
void SampleParameters::setSampleGain (float gainDb)       { setUndoable ("Set Sample Gain", IDs::sampleGain, (double) gainDb); }
void SampleParameters::setSamplePan (float pan)           { setUndoable ("Set Sample Pan", IDs::samplePan, (double) pan); }
// Only whole semitones are stored, which matches the int that getSampleTune gives back.
void SampleParameters::setSampleTune (float semitones)    { setUndoable ("Set Sample Tune", IDs::sampleTune, (double) WrapperSupport::truncateToInt (semitones)); }
void SampleParameters::setSampleFadein (float seconds)    { setUndoable ("Set sample fade in", IDs::sampleFadein, (double) seconds); }
void SampleParameters::setSampleFadeout (float seconds)   { setUndoable ("Set sample fade out", IDs::sampleFadeout, (double) seconds); }
void SampleParameters::setDecayPct (float percent)        { setUndoable ("Set Decay Percentage", IDs::decayPct, (double) percent); }
void SampleParameters::setSustainPct (float percent)      { setUndoable ("Set Sustain percentage", IDs::sustainPct, (double) percent); }

void SampleParameters::setReversed (bool reversed)
{
    // Without this check, setting the same value would still begin a new transaction and split the
    // current undo step.
    if (reversed != isReversed())
        setUndoable ("Set Sample reversed", IDs::sampleReversed, reversed);
}
