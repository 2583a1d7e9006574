/*
 * Decides what each of the eight knobs shows and does, from the view state in vue. Every method
 * checks the views in the same order: transpose knobs, arpeggio knobs, track outputs (mode 2), the
 * assign tabs (modes 0 and 1), and otherwise the page view clamped to 0..6. The active view picks
 * the parameter, label, emptiness, selector kind and value text. Arpeggio knobs skip the parameter
 * tree and edit the track's pattern through editeMotif. regleToutesPistes moves one page cell on
 * all other tracks, and markParameterTouched records touches for live recording.
 */
#include "processor/PluginProcessor.h"

#include "engine/voix/AmpEnv.h"
#include "engine/machines/MachineRegistry.h"

namespace ulvex
{

namespace
{
const char* const kArpLabels[8] = {"SPD", "MODE", "PLAY", "RNGE", "OJMP", "LEN", "TRIG", "ARP"};
constexpr int kArpScales[8] = {126, 2, 4, 3, 7, 15, 7, 1};

// With no parameter, the text is empty; otherwise the parameter's own text, up to 32 characters,
// in capitals.
juce::String upper(juce::RangedAudioParameter* p, float normalised)
{
    return p == nullptr ? juce::String() : p->getText(normalised, 32).toUpperCase();
}
} // namespace

float UlvexAudioProcessor::tempoAffiche() const
{
    // Order of preference: the host tempo, then the song tempo, then the BPM parameter, and 120
    // when none of them is above zero.
    const float host = vue.hostTempo.load();
    if (host > 0.0f) return host;
    const float row = sequencer.songTempo.load();
    if (row > 0.0f) return row;
    if (seqBpmRaw != nullptr && seqBpmRaw->load() > 0.0f) return seqBpmRaw->load();
    return 120.0f;
}

int UlvexAudioProcessor::vueMachine() const
{
    // The machine the track's parameter names, as the machine line shows it: the audio thread may
    // not have installed it yet (no audio running, or a change waiting for the pattern's end).
    return MachineRegistry::effective(machineChoice(juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load())));
}

juce::String UlvexAudioProcessor::knobParamId(int knob) const
{
    // Transpose and arpeggio knobs have no parameter in the tree.
    if (knob < 0 || knob > 7 || vue.transpKnobs.load() || vue.arpKnobs.load()) return {};
    const int track = juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load());
    const int mode = vue.uiMode.load();
    // Mode 2 gives knobs 0 to 5 one output parameter each, and knobs 6 and 7 none.
    if (mode == 2) return knob <= 5 ? ParamIds::trackOut(knob) : juce::String();
    if (mode == 0 || mode == 1)
    {
        const int slot = ParamIds::assignSlotForKnob(mode, knob);
        return slot < 0 ? juce::String() : ParamIds::assignParam(track, slot);
    }
    return ParamIds::pageParamId(track, juce::jlimit(0, 6, vue.uiPage.load()), knob);
}

juce::String UlvexAudioProcessor::knobLabel(int knob) const
{
    if (knob < 0 || knob > 7) return {};
    // In transpose view, only the first two knobs show text, for the track and the pattern.
    if (vue.transpKnobs.load()) return knob == 0 ? "TRCK" : knob == 1 ? "PAT" : "";
    if (vue.arpKnobs.load()) return kArpLabels[knob];
    const int mode = vue.uiMode.load();
    if (mode == 2) return knob <= 5 ? "T" + juce::String(knob + 1) : juce::String();
    if (mode == 0 || mode == 1) return ParamIds::assignKnobLabel(mode, knob);
    return ParamIds::pageLabel(juce::jlimit(0, 6, vue.uiPage.load()), knob, vueMachine());
}

bool UlvexAudioProcessor::knobEmpty(int knob) const
{
    if (vue.transpKnobs.load()) return knob > 1;
    if (vue.arpKnobs.load()) return knob > 7;
    const int mode = vue.uiMode.load();
    if (mode == 2) return knob > 5;
    if (mode == 0 || mode == 1) return ParamIds::assignSlotForKnob(mode, knob) < 0;
    return ParamIds::pageCellEmpty(juce::jlimit(0, 6, vue.uiPage.load()), knob, vueMachine());
}

bool UlvexAudioProcessor::knobIsSelector(int knob) const
{
    if (vue.transpKnobs.load()) return knob >= 0 && knob < 2;
    if (vue.arpKnobs.load()) return knob >= 0 && knob < 8;
    const int mode = vue.uiMode.load();
    if (mode == 2) return knob >= 0 && knob < 6;
    if (mode == 0 || mode == 1)
    {
        const int slot = ParamIds::assignSlotForKnob(mode, knob);
        if (slot < 0) return false;
        // Slots 2, 5, 8 and 11 are amounts and turn continuously; the other slots, including the
        // filters 12 and 13, step.
        return slot >= 12 || slot % 3 != 2;
    }
    return ParamIds::pageCellIsSelector(juce::jlimit(0, 6, vue.uiPage.load()), knob, vueMachine());
}

int UlvexAudioProcessor::knobFreqLaw(int knob) const
{
    // Only the page view (uiMode -1) on page 0 can have a frequency law.
    if (vue.transpKnobs.load() || vue.arpKnobs.load() || vue.uiMode.load() != -1 || vue.uiPage.load() != 0)
        return 0;
    return ParamIds::synthCellFreqLaw(vueMachine(), knob);
}

juce::String UlvexAudioProcessor::knobValueText(int knob, float value) const
{
    if (knob < 0 || knob > 7) return {};
    if (vue.transpKnobs.load()) return knob <= 1 ? motifKnobText(knob) : juce::String();
    if (vue.arpKnobs.load()) return arpKnobText(knob);
    const auto id = knobParamId(knob);
    auto* p = id.isEmpty() ? nullptr : tree->getParameter(id);
    if (p == nullptr) return {};
    // A negative value means the parameter's current value; any other value is capped at 1.
    const float norm = value < 0.0f ? p->getValue() : juce::jmin(value, 1.0f);
    const float real = p->convertFrom0to1(norm);
    const int track = juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load());
    const int mode = vue.uiMode.load();
    const int machine = vueMachine();
    auto rawOf = [this](const juce::String& param)
    {
        auto* q = tree->getParameter(param);
        return q == nullptr ? 0.0f : q->convertFrom0to1(q->getValue());
    };
    // A rounded value of 1 names the knob's own output; any other value means MAIN.
    if (mode == 2) return (int)std::lround(real) == 1 ? "OUT" + juce::String(knob + 1) : juce::String("MAIN");
    if (mode == 0 || mode == 1)
    {
        const int slot = ParamIds::assignSlotForKnob(mode, knob);
        // A destination slot (1, 4, 7 or 10) is named from the page chosen in the slot just before
        // it.
        if (slot >= 0 && slot < 12 && slot % 3 == 1)
            return ParamIds::nomDeDestination(rawOf(ParamIds::assignParam(track, slot - 1)), real, machine);
        return upper(p, norm);
    }
    const int page = juce::jlimit(0, 6, vue.uiPage.load());
    if (page == 0)
    {
        const auto choice = ParamIds::synthCellChoice(machine, knob, real);
        if (choice.isNotEmpty()) return choice;
    }
    if (page == 1 && knob == 1)
    {
        // The hold range splits into fourteen steps: step 0 is OFF, steps 13 and above are INF,
        // and steps 1 to 12 read kHoldCrans. Example: 60 gives floor(60 / 127 * 14) = 6.
        const int index = (int)std::floor(real / 127.0f * 14.0f);
        if (index >= 13) return "INF";
        if (index >= 1) return juce::String(kHoldCrans[(size_t)index]);
        return "OFF";
    }
    if (page == 0)
    {
        const int law = ParamIds::synthCellFreqLaw(machine, knob);
        if (law != 0) return freqText(law, real);
    }
    // An LFO destination is named from the page chosen on the same LFO, with LFOs 0 to 2 on pages
    // 4 to 6.
    if (page >= 4 && knob == 1)
        return ParamIds::nomDeDestination(rawOf(ParamIds::lfoParam(track, page - 4, kLfoPage)), real,
                                          machine);
    return upper(p, norm);
}

void UlvexAudioProcessor::setArpKnob(int knob, float x)
{
    if (knob < 0 || knob > 7) return;
    // x is scaled by the knob's step count and rounded. Example: MODE has a scale of 2, so 0.6
    // gives lround(1.2) = 1, stored as arme 2.
    const int k = (int)std::lround(juce::jlimit(0.0f, 1.0f, x) * (float)kArpScales[knob]);
    const int track = juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load());
    editeMotif(
        [&](seq::Pattern& p)
        {
            auto& a = p.tracks[(size_t)track].arp;
            const auto before = a;
            switch (knob)
            {
            case 0:
                // Speed, mode and length are stored from 1, so k = 0 means 1.
                a.spd = (uint8_t)(k + 1);
                break;
            case 1:
                a.arme = (uint8_t)(k + 1);
                // A running arpeggio takes the new mode at once, and one that is off stays off.
                if (a.mode != 0) a.mode = a.arme;
                break;
            case 2:
                a.sens = (uint8_t)k;
                break;
            case 3:
                // k from 0 to 3 maps to octaves 0, 43, 85 and 127.
                a.octaves = (uint8_t)((k * 127 + 2) / 3);
                break;
            case 4:
                a.saut = (uint8_t)k;
                break;
            case 5:
                a.rlen = (uint8_t)(k + 1);
                break;
            case 6:
                // The three trigger flags come from k's bits. Example: k = 5 sets amp and LFO.
                a.tamp = (k & 1) != 0;
                a.tflt = (k & 2) != 0;
                a.tlfo = (k & 4) != 0;
                break;
            default:
                // Turning the arpeggio on restores the armed mode, at least 1.
                a.mode = k != 0 ? (uint8_t)std::max<int>(1, a.arme) : 0;
                break;
            }
            // True only when the arpeggio settings now differ from before, byte for byte.
            return std::memcmp(&before, &a, sizeof(a)) != 0;
        });
}

float UlvexAudioProcessor::arpKnobValue(int knob) const
{
    const auto* p = sequencer.latest();
    if (p == nullptr || knob < 0 || knob > 7) return 0.0f;
    const auto& a = p->tracks[(size_t)juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load())].arp;
    int k = 0;
    switch (knob)
    {
    case 0:
        k = a.spd - 1;
        break;
    case 1:
        k = a.arme - 1;
        break;
    case 2:
        k = a.sens;
        break;
    case 3:
        // This undoes the octave mapping: times 1551 / 65536, the values 43, 85 and 127 give 1, 2
        // and 3, while 42 gives 0.
        k = (std::min<int>(a.octaves, 127) * 1551) / 65536;
        break;
    case 4:
        k = a.saut;
        break;
    case 5:
        k = a.rlen - 1;
        break;
    case 6:
        k = (a.tamp ? 1 : 0) | (a.tflt ? 2 : 0) | (a.tlfo ? 4 : 0);
        break;
    default:
        k = a.mode != 0 ? 1 : 0;
        break;
    }
    // Dividing by the same step count lets setArpKnob with this value land on the same k.
    return juce::jlimit(0.0f, 1.0f, (float)k / (float)kArpScales[knob]);
}

juce::String UlvexAudioProcessor::arpKnobText(int knob) const
{
    const auto* p = sequencer.latest();
    if (p == nullptr || knob < 0 || knob > 7) return {};
    const auto& a = p->tracks[(size_t)juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load())].arp;
    static const char* const modes[3] = {"KEY", "SID", "ADD"};
    static const char* const directions[5] = {"TRUE", "UP", "DOWN", "CYCL", "RND"};
    switch (knob)
    {
    case 0:
        return juce::String(a.spd);
    case 1:
        // An out-of-range arme is clamped to 1..3 before it is used as an index.
        return modes[juce::jlimit(1, 3, (int)a.arme) - 1];
    case 2:
        return directions[juce::jlimit(0, 4, (int)a.sens)];
    case 3:
        // The same mapping plus one, so the text reads 1 to 4 octaves.
        return juce::String((std::min<int>(a.octaves, 127) * 1551) / 65536 + 1) + "OCT";
    case 4:
        return juce::String(a.saut);
    case 5:
        return juce::String(a.rlen);
    case 6:
        return juce::String(a.tamp ? "A" : "") + (a.tflt ? "F" : "") + (a.tlfo ? "L" : "");
    default:
        return a.mode != 0 ? "ON" : "OFF";
    }
}

void UlvexAudioProcessor::regleToutesPistes(int knob, float delta)
{
    if (knob < 0 || knob > 7 || delta == 0.0f) return;
    const int view = juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load());
    const int page = juce::jlimit(0, 6, vue.uiPage.load());
    const int viewMachine = MachineRegistry::effective(machineChoice(view));
    int changed = 0;
    for (int t = 0; t < kNumTracks; ++t)
    {
        if (t == view) continue;
        // On page 0 the cells belong to the machine, so only tracks with the same effective
        // machine follow.
        if (page == 0 && MachineRegistry::effective(machineChoice(t)) != viewMachine) continue;
        auto* p = tree->getParameter(ParamIds::pageParamId(t, page, knob));
        if (p == nullptr) continue;
        // delta is in normalised units, added to each track's own value and clamped to 0..1.
        p->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, p->getValue() + delta));
        markParameterTouched(t, page * 8 + knob);
        // One bit per track that moved, passed with the cell index page * 8 + knob.
        changed |= 1 << t;
    }
    if (changed != 0) decaleVerrousPas(page * 8 + knob, changed, delta);
}

void UlvexAudioProcessor::markParameterTouched(int track, int cell)
{
    // Cells 0 to 55 cover seven pages of eight knobs; nothing is marked unless live recording is
    // on.
    if (!vue.liveRecording.load() || track < 0 || track >= kNumTracks || cell < 0 || cell > 55) return;
    vue.touchedMask[(size_t)track].fetch_or(uint64_t{1} << cell);
    // The time of the touch is stored per track and per cell, beside the mask bit.
    vue.touchTime[(size_t)track][(size_t)cell].store(juce::Time::getMillisecondCounter());
}

} // namespace ulvex
