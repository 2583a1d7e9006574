/*
 * Runs MIDI learn for the processor: it arms slots, gives faceplate controls named slots, applies
 * the pickup rule to knobs, and keeps the bindings in a global file. The bindings live in vue
 * (learnArm, learnControllers, learnControlNames), and LiensMidi is a plain copy of them used for
 * comparing and for XML. Each tick, serviceMidiLearn saves changed bindings and then drains the
 * learned values in entreeMidi.learnValues: slots 0..7 drive knobs and slots 8 to
 * kFirstSwitchSlot-1 act as switches. midiPersiste holds the last saved state, so chargeMidiGlobal
 * should run before the first sync, or that sync writes whatever is current.
 */
#include "processor/PluginProcessor.h"

#include "pelmar/fichiers/EcritureSure.h"
#include "processor/parametres/ParamLayout.h"

namespace ulvex
{

juce::File UlvexAudioProcessor::fichierMidiGlobal()
{
    return DossierPresets::dossierApplication().getChildFile("MidiLearn.xml");
}

void UlvexAudioProcessor::armMidiLearn(int slot)
{
    // Any slot outside 0..kNumLearnSlots-1 disarms instead; armMidiLearn(-5) stores -1.
    vue.learnArm.store(slot >= 0 && slot < kNumLearnSlots ? slot : -1);
}

int UlvexAudioProcessor::learnSlotDe(const juce::String& name) const
{
    if (name.isEmpty()) return -1;
    for (size_t i = 0; i < vue.learnControlNames.size(); ++i)
        if (vue.learnControlNames[i] == name) return (int)i + kFirstSwitchSlot;
    return -1;
}

juce::String UlvexAudioProcessor::controleDuLearn(int slot) const
{
    if (slot < kFirstSwitchSlot || slot >= kNumLearnSlots) return {};
    return vue.learnControlNames[(size_t)(slot - kFirstSwitchSlot)];
}

int UlvexAudioProcessor::armeLearnControle(const juce::String& name)
{
    if (name.isEmpty()) return -1;
    // A control that already has a slot keeps it; only when it has none does the loop look for
    // another.
    int slot = learnSlotDe(name);
    for (int s = kFirstSwitchSlot; slot < 0 && s < kNumLearnSlots; ++s)
    {
        const bool libre = vue.learnControlNames[(size_t)(s - kFirstSwitchSlot)].isEmpty();
        // A named slot with no controller that is not the armed one can be taken over, and its old
        // name is overwritten below. The loop stops at the first slot it finds.
        const bool inutilise = vue.learnControllers[(size_t)s].load() == kNoCc && vue.learnArm.load() != s;
        if (libre || inutilise) slot = s;
    }
    if (slot < 0) return -1; // "LEARN FULL"
    vue.learnControlNames[(size_t)(slot - kFirstSwitchSlot)] = name;
    // Drops any pending value (-1 means none) and the press and release counts, so input left over
    // from the slot's earlier use is not read as coming from this control.
    entreeMidi.learnValues[(size_t)slot].store(-1.0f);
    entreeMidi.learnPresses[(size_t)slot].store(0);
    entreeMidi.learnReleases[(size_t)slot].store(0);
    armMidiLearn(slot);
    return slot;
}

void UlvexAudioProcessor::oublieLearnControle(const juce::String& name)
{
    const int slot = learnSlotDe(name);
    if (slot < 0) return;
    clearMidiLearn(slot);
    vue.learnControlNames[(size_t)(slot - kFirstSwitchSlot)].clear();
}

void UlvexAudioProcessor::clearMidiLearn(int slot)
{
    if (slot >= 0 && slot < kNumLearnSlots) vue.learnControllers[(size_t)slot].store(kNoCc);
    // Disarming happens every time: clearing any slot, even one out of range, cancels whatever
    // learn was armed.
    vue.learnArm.store(-1);
}

bool UlvexAudioProcessor::pickupAccepte(int slot, const juce::String& label, float newValue,
                                        float currentValue)
{
    // With pickup off, or a slot outside the table, every move is accepted.
    if (!pickupActif || slot < 0 || slot >= kNumLearnSlots) return true;
    juce::String statut;
    const bool accepte = pickupDecide(pickups[(size_t)slot], label, newValue, currentValue, statut);
    // Only a refusal sets the status and bumps its number.
    if (!accepte) poseStatut(statut);
    return accepte;
}

void UlvexAudioProcessor::pickupEcrit(int slot, float value)
{
    if (slot >= 0 && slot < kNumLearnSlots) pickups[(size_t)slot].ecrit = value;
}

void UlvexAudioProcessor::setPickup(bool on)
{
    pickupActif = on;
    // Switching pickup resets every slot's memory, so each knob has to catch its parameter again.
    pickups.fill({});
}

void UlvexAudioProcessor::poseStatut(const juce::String& text)
{
    statutMidi = text;
    // The counter lets a reader tell a new message from a repeat of the same text.
    ++numeroStatutMidi;
}

juce::String UlvexAudioProcessor::statutProcesseur(int& numero) const
{
    numero = numeroStatutMidi;
    return statutMidi;
}

LiensMidi UlvexAudioProcessor::liensMidi() const
{
    LiensMidi l;
    for (int s = 0; s < kNumLearnSlots; ++s)
        l.controleurs[(size_t)s] = vue.learnControllers[(size_t)s].load();
    l.noms = vue.learnControlNames;
    return l;
}

void UlvexAudioProcessor::appliqueLiensMidiXml(const juce::XmlElement& element)
{
    const auto l = LiensMidi::depuisXml(element);
    for (int s = 0; s < kNumLearnSlots; ++s)
        vue.learnControllers[(size_t)s].store(l.controleurs[(size_t)s]);
    vue.learnControlNames = l.noms;
    vue.learnArm.store(-1);
}

bool UlvexAudioProcessor::chargeMidiGlobal()
{
    // Applying an empty element clears every controller and name, so a missing or foreign file
    // leaves none of the earlier bindings.
    appliqueLiensMidiXml(juce::XmlElement("MIDIGLOBAL")); // everything unbound first
    const auto xml = lisXml(fichierMidiGlobal());
    if (xml != nullptr && xml->hasTagName("MIDIGLOBAL"))
    {
        appliqueLiensMidiXml(*xml);
        profils.poseCourant(xml->getStringAttribute("profil"));
        // A file without "pickup" turns pickup on; syncMidiGlobal writes the attribute only when
        // pickup is off.
        setPickup(xml->getIntAttribute("pickup", 1) != 0);
        midiGlobalCharge = true;
    }
    // Recording what was loaded, or the cleared state, keeps the next sync from rewriting a file
    // that has not changed.
    midiPersiste = MidiPersiste{liensMidi(), profils.courant(), pickupActif};
    return midiGlobalCharge;
}

void UlvexAudioProcessor::syncMidiGlobal()
{
    if (!raccourcisDuDisque) return; // tests and tools leave the user's file alone
    MidiPersiste now{liensMidi(), profils.courant(), pickupActif};
    // The file is written only when the bindings, the profile or pickup differ from the last saved
    // state.
    if (midiPersiste.has_value() && midiPersiste->liens == now.liens && midiPersiste->profil == now.profil &&
        midiPersiste->pickup == now.pickup)
        return;
    auto xml = now.liens.versXml("MIDIGLOBAL");
    if (now.profil.isNotEmpty()) xml->setAttribute("profil", now.profil);
    if (!now.pickup) xml->setAttribute("pickup", 0);
    // Written whole beside the old file: a crash never leaves a truncated table. A failure stays
    // silent, and the next tick tries again.
    const auto file = fichierMidiGlobal();
    if (file.getParentDirectory().createDirectory() && pelmar::ecritTexte(file, xml->toString()))
        midiPersiste = std::move(now);
}

void UlvexAudioProcessor::serviceMidiLearn()
{
    profils.service();
    syncMidiGlobal();
    serviceBasculesLearn();
    serviceKnobsMidi();
}

void UlvexAudioProcessor::serviceBasculesLearn()
{
    // Slots 8 and 9 step the pattern down and up; slots 10 up to kFirstSwitchSlot-1 toggle the
    // mute of track slot-10.
    for (int slot = 8; slot < kFirstSwitchSlot; ++slot)
    {
        // The exchange takes the pending value and leaves -1; a negative value means nothing
        // arrived since the last tick.
        const float v = entreeMidi.learnValues[(size_t)slot].exchange(-1.0f);
        if (v < 0.0f) continue;
        const bool on = v >= 0.5f;
        // Only a rising edge acts (0.5 or more after a value below it), so repeated "on" messages
        // do nothing until an "off" arrives.
        const bool montant = on && !basculesLearn[(size_t)slot];
        basculesLearn[(size_t)slot] = on;
        if (!montant) continue;
        if (slot >= 10)
        {
            const int t = slot - 10;
            setTrackMuted(t, kit.muted[(size_t)t].load() == 0);
            continue;
        }
        const int current = vue.currentPattern.load();
        // Adding kNumPatterns-1 steps back one with wrap-around: with 16 patterns, slot 8 goes
        // from 0 to 15 and slot 9 goes from 15 to 0.
        const int next = (current + (slot == 8 ? seq::kNumPatterns - 1 : 1)) % seq::kNumPatterns;
        if (auto* p = tree->getParameter(ParamIds::patternSelect))
            p->setValueNotifyingHost(p->convertTo0to1((float)next));
    }
}

void UlvexAudioProcessor::serviceKnobsMidi()
{
    for (int k = 0; k < 8; ++k)
    {
        const float v = entreeMidi.learnValues[(size_t)k].exchange(-1.0f);
        if (v < 0.0f) continue;
        vue.activiteKnobsMidi.store(juce::Time::getMillisecondCounter());
        marqueGeste();
        // Transpose mode takes precedence over arp mode, and either one keeps the move from
        // reaching the knob's parameter.
        if (vue.transpKnobs.load())
        {
            setMotifKnob(k, v);
            continue;
        }
        if (vue.arpKnobs.load())
        {
            setArpKnob(k, v);
            continue;
        }
        knobMidi(k, v);
    }
}

void UlvexAudioProcessor::knobMidi(int k, float v)
{
    auto* param = tree->getParameter(knobParamId(k));
    if (param == nullptr) return;
    // A negative uiMode means the parameter page is shown. Only then do step locks, all-track
    // changes and touch marks apply.
    const bool surPage = vue.uiMode.load() < 0;
    const int page = juce::jlimit(0, 6, vue.uiPage.load());
    // The cell is page*8+k, capped at kNumCells-1; page 2, knob 3 gives cell 19.
    const int cell = std::min(page * 8 + k, kNumCells - 1);
    const int track = juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load());
    // A selected step counts only if it belongs to the shown track.
    const int step = vue.selectedStepTrack.load() == track ? vue.selectedStep.load() : -1;
    const bool lockDePas = step >= 0 && step < seq::kMaxSteps && surPage;

    float current = param->getValue();
    // With a step held, pickup compares against that step's lock for the cell when it has one, and
    // otherwise against the parameter.
    if (lockDePas)
        if (const auto* lock = sequencer.snapshot()->tracks[(size_t)track].steps[(size_t)step].lockFor(cell))
            current = lock->valeur;
    // Knob k is labelled 'A'+k, so knob 2 shows as "C".
    const juce::String label = juce::String::charToString((juce::juce_wchar)('A' + k));
    if (!pickupAccepte(k, label, v, current)) return;

    if (!lockDePas)
    {
        const float avant = param->getValue();
        param->setValueNotifyingHost(v);
        // The value is read back after the set, which is what pickupDecide later compares with the
        // parameter to tell whether something else moved it.
        pickupEcrit(k, param->getValue());
        if (!surPage) return;
        if (vue.toutesPistes.load() || vue.fonctionTenue.load())
            regleToutesPistes(k, param->getValue() - avant);
        markParameterTouched(track, page * 8 + k);
        return;
    }
    // A held step takes the move as a lock, and so does every step selected with it.
    const uint64_t masque = vue.selection.load() | (uint64_t{1} << step);
    // The current parameter value on a 0..127 scale, which setLock takes as base; 0.25 gives 32.
    const auto base = (uint8_t)juce::roundToInt(param->getValue() * 127.0f);
    editeMotif(
        [&](seq::Pattern& p)
        {
            bool change = false;
            for (int s = 0; s < seq::kMaxSteps; ++s)
                if ((masque >> s) & 1u)
                    change =
                        p.tracks[(size_t)track].steps[(size_t)s].setLock(cell, std::min(v, 1.0f), base) ||
                        change;
            return change;
        });
}

} // namespace ulvex
