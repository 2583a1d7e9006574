/*
 * Edits the playing pattern and the pattern bank from the message thread. Most edits go through
 * editeMotif: a copy of the sequencer's pattern is changed and installed back only if the edit
 * reports a change, with the step work delegated to seq functions. Pattern locks and machine locks
 * save the knob's own value in shared.valeurs or shared.machines, so that unlocking restores it.
 * Bank-wide transposition reads the current pattern from the sequencer and the others from the
 * bank, writing back only the changed ones through setPatternAt. The random and clear helpers
 * choose cells from the range table and the machine's slot table.
 */
#include "processor/PluginProcessor.h"

#include "engine/machines/MachineRegistry.h"
#include "sequencer/edition/EditionsMotif.h"

namespace ulvex
{

namespace
{
// Normalised random ranges of the AMP, FLTR and FX knobs; a negative bound marks "never".
constexpr float kRanges[3][8][2] = {
    {{0, 0.35f}, {0, 0.5f}, {0.35f, 1}, {0.2f, 0.8f}, {0.35f, 0.65f}, {-1, -1}, {0.3f, 0.7f}, {0, 0.3f}},
    {{0, 0.35f}, {0.45f, 1}, {0, 0.6f}, {0, 0.7f}, {0, 0.6f}, {0.2f, 0.9f}, {0, 0.4f}, {0, 0.4f}},
    {{0.2f, 0.8f},
     {0.42f, 0.58f},
     {0, 0.35f},
     {0.2f, 0.8f},
     {0.35f, 0.65f},
     {0.2f, 0.6f},
     {0, 0.6f},
     {0, 1}}};

} // namespace

// Pages 1..3 and knobs 0..7 index the table. Page 1, knob 5 holds -1, so it returns false even
// though low and high have been written.
bool plageParams(int page, int knob, float& low, float& high)
{
    if (page < 1 || page > 3 || knob < 0 || knob > 7) return false;
    low = kRanges[page - 1][knob][0];
    high = kRanges[page - 1][knob][1];
    return low >= 0.0f;
}

// Knobs above 7 are not synth cells and always pass. A synth cell passes when the machine's slot
// is not empty and its code is not "tune"; a negative knob is checked as slot 0.
bool synthCellRandomisable(int knob, int machine)
{
    if (knob > 7) return true;
    const auto& slot =
        MachineRegistry::get(MachineRegistry::effective(machine)).slots[(size_t)juce::jmax(0, knob)];
    return slot.kind != kSlotEmpty && slot.code != "tune";
}

bool UlvexAudioProcessor::editeMotif(const std::function<bool(seq::Pattern&)>& edit)
{
    // The edit works on a snapshot copy, so nothing it does reaches the sequencer unless it
    // returns true.
    auto copy = sequencer.snapshot();
    if (!edit(*copy)) return false; // nothing to do: nothing is installed
    sequencer.installPattern(std::move(copy), false, false);
    return true;
}

float UlvexAudioProcessor::valeurJouee(int track, const seq::Lock& lock) const
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    // Selector cells and absolute locks play their stored value. A relative lock adds its offset
    // from the knob's position when it was set. With the knob at 0.6, valeur 0.5 and ref 51
    // (0.402), it plays about 0.698, clamped to 0..1.
    if (cellIsSelector(lock.cible, kit.tracks[(size_t)track].machineIndex()) || !lock.isRelative())
        return lock.valeur;
    return juce::jlimit(0.0f, 1.0f,
                        knobNormalise(track, lock.cible) + lock.valeur - (float)lock.ref / 127.0f);
}

float UlvexAudioProcessor::knobNormalise(int track, int cellule) const
{
    // Cell slots are laid out track by track, kNumCells per track; a slot with no parameter reads
    // 0.
    const auto* p = slots[(size_t)(track * kNumCells + cellule)].param;
    return p != nullptr ? p->getValue() : 0.0f;
}

bool UlvexAudioProcessor::poseVerrouPas(int track, int step, int target, float value, int ref)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    // A step or target out of range refuses the edit, while the track is clamped. ref is clamped
    // to 0..255 to fit its byte.
    if (step < 0 || step >= seq::kMaxSteps || target < 0 || target >= kNumCells) return false;
    return editeMotif(
        [&](seq::Pattern& p)
        {
            return p.tracks[(size_t)track].steps[(size_t)step].setLock(target, value,
                                                                       (uint8_t)juce::jlimit(0, 255, ref));
        });
}

bool UlvexAudioProcessor::retireVerrouPas(int track, int step, int target)
{
    return editeMotif([&](seq::Pattern& p) { return seq::retireVerrouPas(p, track, step, target); });
}

bool UlvexAudioProcessor::decaleVerrousPas(int target, int trackMask, float delta)
{
    return editeMotif([&](seq::Pattern& p) { return seq::decaleVerrousPas(p, target, trackMask, delta); });
}

bool UlvexAudioProcessor::decaleVerrousDepuis(const seq::Pattern& depart, int target, int trackMask,
                                              float amount)
{
    return editeMotif([&](seq::Pattern& p)
                      { return seq::decaleVerrousDepuis(p, depart, target, trackMask, amount); });
}

bool UlvexAudioProcessor::verrouMotif(int slot) const
{
    // Reads the latest installed pattern; with none, nothing is locked.
    const auto* p = sequencer.latest();
    return p != nullptr && p->lockMask.test(slot);
}

void UlvexAudioProcessor::poseVerrouMotif(int slot, bool on)
{
    // The kit level slot cannot be pattern-locked, and a slot already in the asked state is left
    // untouched.
    if (slot < 0 || slot >= kNumParamSlots || slot == kSlotKitLev || verrouMotif(slot) == on) return;
    auto* param = slots[(size_t)slot].param;
    if (param == nullptr) return;
    auto copy = sequencer.snapshot();
    if (on)
    {
        // Locking keeps the knob's current value in shared.valeurs. Unlocking puts the knob back
        // from there, so it returns to its pre-lock value.
        shared.valeurs[(size_t)slot] = param->getValue();
        copy->lockMask.set(slot);
        copy->lockValues[(size_t)slot] = param->getValue();
    }
    else
    {
        copy->lockMask.set(slot, false);
        copy->lockValues[(size_t)slot] = 0.0f;
        param->setValueNotifyingHost(shared.valeurs[(size_t)slot]);
    }
    sequencer.installPattern(std::move(copy), false, false);
}

bool UlvexAudioProcessor::machineVerrouilleeMotif(int track) const
{
    const auto* p = sequencer.latest();
    return p != nullptr && ((p->machineMask >> juce::jlimit(0, kNumTracks - 1, track)) & 1u) != 0;
}

void UlvexAudioProcessor::poseVerrouMachine(int track, bool on)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    if (machineVerrouilleeMotif(track) == on) return;
    auto copy = sequencer.snapshot();
    const auto bit = (uint8_t)(1u << track);
    if (on)
    {
        // Locking the machine also locks each of the track's first 8 cells that is not locked yet,
        // saving its knob value.
        const int machine = machineChoice(track);
        copy->machines[(size_t)track] = (uint8_t)machine;
        shared.machines[(size_t)track] = machine;
        copy->machineMask = (uint8_t)(copy->machineMask | bit);
        for (int k = 0; k < 8; ++k)
        {
            const int slot = track * kNumCells + k;
            if (copy->lockMask.test(slot)) continue;
            const float v = slots[(size_t)slot].param->getValue();
            shared.valeurs[(size_t)slot] = v;
            copy->lockMask.set(slot);
            copy->lockValues[(size_t)slot] = v;
        }
    }
    else
    {
        copy->machineMask = (uint8_t)(copy->machineMask & ~bit);
        copy->machines[(size_t)track] = 0;
        // Unlocking restores the machine parameter from shared.machines, clamped to 0..31. All 8
        // cell locks are then cleared, and each knob is set from shared.valeurs.
        if (auto* p = tree->getParameter(ParamIds::machine(track)))
            p->setValueNotifyingHost(
                p->convertTo0to1((float)juce::jlimit(0, 31, shared.machines[(size_t)track])));
        for (int k = 0; k < 8; ++k)
        {
            const int slot = track * kNumCells + k;
            copy->lockMask.set(slot, false);
            copy->lockValues[(size_t)slot] = 0.0f;
            slots[(size_t)slot].param->setValueNotifyingHost(shared.valeurs[(size_t)slot]);
        }
    }
    sequencer.installPattern(std::move(copy), false, false);
}

int UlvexAudioProcessor::nbVerrousMotif(int index) const
{
    index = juce::jlimit(0, seq::kNumPatterns - 1, index);
    const bool current = index == vue.currentPattern.load();
    // The current pattern is counted from the sequencer, since the bank's copy is updated only
    // when it leaves. The count is slot locks plus one per machine-locked track.
    auto p =
        current ? sequencer.snapshot() : std::make_unique<seq::Pattern>(banqueMotifs.motifs[(size_t)index]);
    int count = 0;
    for (int s = 0; s < kNumParamSlots; ++s)
        count += p->lockMask.test(s) ? 1 : 0;
    for (int t = 0; t < kNumTracks; ++t)
        count += (p->machineMask >> t) & 1;
    return count;
}

void UlvexAudioProcessor::effaceVerrousMotif(int index)
{
    index = juce::jlimit(0, seq::kNumPatterns - 1, index);
    // Other patterns are edited in place in the bank and reported to suiviModifs. The current one
    // is edited on a copy that poseSon reads before it is installed.
    if (index != vue.currentPattern.load())
    {
        if (seq::effaceVerrousMotif(banqueMotifs.motifs[(size_t)index])) suiviModifs.signale();
        return;
    }
    auto copy = sequencer.snapshot();
    if (!seq::effaceVerrousMotif(*copy)) return;
    poseSon(*copy);
    sequencer.installPattern(std::move(copy), false, false);
}

bool UlvexAudioProcessor::transposeNotesPiste(int track, int semitones)
{
    return editeMotif([&](seq::Pattern& p) { return seq::transposeNotesPiste(p, track, semitones); });
}

juce::String UlvexAudioProcessor::transposeTousMotifs(int track, int semitones)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    const juce::String amount = (semitones > 0 ? "+" : "") + juce::String(semitones);
    const bool drums = kit.tracks[(size_t)track].machineIndex() == drumMachineIndex;
    const int current = vue.currentPattern.load();
    if (drums)
    {
        // The drum machine's pitch knob moves instead of the notes: 24 semitones span 64 steps.
        const float move = (float)std::lround(semitones * 64.0 / 24.0) / 127.0f;
        // The pitch knob is cell 0 of the track.
        const int slot = track * kNumCells;
        auto* p = slots[(size_t)slot].param;
        p->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, p->getValue() + move));
        // The saved unlocked value moves as well, so a later unlock restores a shifted pitch.
        shared.valeurs[(size_t)slot] = juce::jlimit(0.0f, 1.0f, shared.valeurs[(size_t)slot] + move);
        for (int i = 0; i < seq::kNumPatterns; ++i)
        {
            seq::Pattern pat = i == current ? *sequencer.snapshot() : banqueMotifs.motifs[(size_t)i];
            bool changed = false;
            if (pat.lockMask.test(slot))
            {
                pat.lockValues[(size_t)slot] = juce::jlimit(0.0f, 1.0f, pat.lockValues[(size_t)slot] + move);
                changed = true;
            }
            for (auto& s : pat.tracks[(size_t)track].steps)
                for (int l = 0; l < s.lockCount; ++l)
                    if (s.locks[(size_t)l].cible == 0 && !s.locks[(size_t)l].isRelative())
                    {
                        s.locks[(size_t)l].valeur =
                            juce::jlimit(0.0f, 1.0f, s.locks[(size_t)l].valeur + move);
                        changed = true;
                    }
            // Only patterns that changed are written back.
            if (changed) setPatternAt(i, pat);
        }
        return "T" + juce::String(track + 1) + " " + amount + " PTCH ALL";
    }
    for (int i = 0; i < seq::kNumPatterns; ++i)
    {
        seq::Pattern pat = i == current ? *sequencer.snapshot() : banqueMotifs.motifs[(size_t)i];
        bool changed = false;
        for (auto& s : pat.tracks[(size_t)track].steps)
        {
            // Each note is clamped on its own, so notes at the edge lose their interval: 120 + 12
            // stays at 127.
            const auto n = (uint8_t)juce::jlimit(0, 127, s.note + semitones);
            changed = changed || n != s.note;
            s.note = n;
        }
        if (changed) setPatternAt(i, pat);
    }
    return "T" + juce::String(track + 1) + " " + amount + " ALL PATT";
}

bool UlvexAudioProcessor::euclid(int track, int hits)
{
    return editeMotif([&](seq::Pattern& p) { return seq::euclid(p, track, hits); });
}

bool UlvexAudioProcessor::rotateTrigs(int track, int r)
{
    return editeMotif([&](seq::Pattern& p) { return seq::rotateTrigs(p, track, r); });
}

bool UlvexAudioProcessor::decaleSteps(int track, int shift)
{
    return editeMotif([&](seq::Pattern& p) { return seq::decaleSteps(p, track, shift); });
}

bool UlvexAudioProcessor::ajoutePagesJusqua(int page)
{
    return editeMotif([&](seq::Pattern& p) { return seq::ajoutePagesJusqua(p, page); });
}

bool UlvexAudioProcessor::retireDernierePage(int page)
{
    return editeMotif([&](seq::Pattern& p) { return seq::retireDernierePage(p, page); });
}

bool UlvexAudioProcessor::randomiseSteps(int track, int from, int count, bool notesOnly)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    const bool drums = kit.tracks[(size_t)track].machineIndex() == drumMachineIndex;
    return editeMotif([&](seq::Pattern& p)
                      { return seq::randomiseSteps(p, track, from, count, notesOnly, drums, random); });
}

bool UlvexAudioProcessor::clearSteps(int track, int from, int count, bool notesOnly)
{
    return editeMotif([&](seq::Pattern& p) { return seq::clearSteps(p, track, from, count, notesOnly); });
}

bool UlvexAudioProcessor::randomiseLocks(int track, uint64_t mask, bool synth)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    // An empty mask has no step to change.
    if (mask == 0) return false;
    const int machine = kit.tracks[(size_t)track].machineIndex();
    std::array<float, kNumCells> values{};
    std::array<bool, kNumCells> used{};
    const int first = synth ? 0 : 8, last = synth ? 7 : 31;
    for (int c = first; c <= last; ++c)
    {
        float lo = 0.0f, hi = 1.0f;
        if (synth ? !synthCellRandomisable(c, machine) : !plageParams(c / 8, c % 8, lo, hi)) continue;
        values[(size_t)c] = synth ? random.nextFloat() : lo + (hi - lo) * random.nextFloat();
        used[(size_t)c] = true;
    }
    return editeMotif(
        [&](seq::Pattern& p)
        {
            auto& t = p.tracks[(size_t)track];
            for (int i = 0; i < seq::kMaxSteps; ++i)
            {
                if (((mask >> i) & 1u) == 0) continue;
                for (int c = first; c <= last; ++c)
                    if (used[(size_t)c])
                    {
                        // Relative to where the knob stands, so turning it later shifts the whole set.
                        const float knob = slots[(size_t)(track * kNumCells + c)].param->getValue();
                        // ref is the knob's position at this moment on 0..127.
                        t.steps[(size_t)i].setLock(
                            c, values[(size_t)c],
                            (uint8_t)juce::jlimit(0, 127, (int)std::lround(knob * 127.0f)));
                    }
            }
            return true;
        });
}

bool UlvexAudioProcessor::clearLocks(int track, uint64_t mask, bool synth)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    const auto& slots8 =
        MachineRegistry::get(MachineRegistry::effective(kit.tracks[(size_t)track].machineIndex())).slots;
    // SYNTH keeps the tune knob's locks; the parameters keep the volume's.
    auto retire = [&](int c)
    { return synth ? !(c > 7 || slots8[(size_t)c].code == "tune") : !(c < 8 || c > 31 || c == kCellVol); };
    return editeMotif([&](seq::Pattern& p) { return seq::retireVerrousSi(p, track, mask, retire); });
}

// Sets the knobs themselves, with the same cells and ranges as randomiseLocks, and a fresh draw
// for each cell.
void UlvexAudioProcessor::randomiseSound(int track, bool synth)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    const int machine = kit.tracks[(size_t)track].machineIndex();
    for (int c = synth ? 0 : 8; c <= (synth ? 7 : 31); ++c)
    {
        float lo = 0.0f, hi = 1.0f;
        if (synth ? !synthCellRandomisable(c, machine) : !plageParams(c / 8, c % 8, lo, hi)) continue;
        slots[(size_t)(track * kNumCells + c)].param->setValueNotifyingHost(lo +
                                                                            (hi - lo) * random.nextFloat());
    }
}

// SYNTH cells go to the machine's default for that cell, given as a plain value and converted. The
// tune cell is kept. The other pages return to each parameter's default, except the volume.
void UlvexAudioProcessor::clearSound(int track, bool synth)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    const int machine = kit.tracks[(size_t)track].machineIndex();
    const auto& record = MachineRegistry::get(MachineRegistry::effective(machine));
    for (int c = synth ? 0 : 8; c <= (synth ? 7 : 31); ++c)
    {
        auto* p = slots[(size_t)(track * kNumCells + c)].param;
        if (synth)
        {
            if (record.slots[(size_t)c].code == "tune") continue;
            p->setValueNotifyingHost(p->convertTo0to1(MachineRegistry::cellDefault(machine, c)));
        }
        else if (c != kCellVol)
            p->setValueNotifyingHost(p->getDefaultValue());
    }
}

} // namespace ulvex
