/*
 * Builds the single status text the screen shows from a Contexte of pattern, track and mode state.
 * texteStatut tries its sources in a fixed priority: a held step, then momentary states, the open
 * page, what the step keys edit and learning. Each source returns nothing when it has nothing to
 * say, and the resting text comes last, so reordering them changes which status hides another.
 * lignesStatut separately splits a text into at most two lines of a given width.
 */
#include "Pages.h"
#include "TexteEcran.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"
#include "processor/InterfacePlaque.h"
#include "ui/plaque/Controles.h"

#include <optional>

namespace ulvex::ui
{

namespace
{
// Positive values get an explicit plus; zero and negatives do not, so 3 gives "+3" and 0 gives
// "0".
juce::String signe(int v)
{
    return (v > 0 ? "+" : "") + juce::String(v);
}

juce::String nomAppris(const juce::String& control)
{
    // Prefers the control's non-empty label; an unknown control or an empty label falls back to
    // the identifier itself, filtered the same way.
    const auto* c = plaque::trouveControle(control.toRawUTF8());
    return c != nullptr && *c->label != 0 ? texteEcranSur(c->label) : texteEcranSur(control);
}

// While a step is held: its number, note and whatever differs from a plain trig.
juce::String statutPas(const Contexte& c)
{
    const auto& track = c.motif.tracks[(size_t)c.track];
    const int step = juce::jlimit(0, seq::kMaxSteps - 1, c.modes.heldStep);
    const auto& s = track.steps[(size_t)step];
    // The selected steps are counted from the bit mask with a floor of 1, so an empty selection
    // still reads as the held step alone.
    const int selected = juce::jmax(1, juce::countNumberOfBits((juce::uint64)c.modes.selectedSteps));
    const auto n = noteLabel(c.p, c.track, s.note);
    // The prefix is "4S " when four steps are selected, else "S5 " for step 5.
    const juce::String prefix =
        selected > 1 ? juce::String(selected) + "S " : "S" + juce::String(step + 1) + " ";
    juce::StringArray details;
    // Only values differing from a plain trig become details: probability under 100, micro offset,
    // ratchets above 1, transpose on.
    if (s.prob <= 99) details.add(juce::String(s.prob) + "%");
    if (s.micro != 0) details.add(signe(s.micro));
    if (s.ratch > 1) details.add("x" + juce::String(s.ratch));
    if (s.trnOn) details.add("T" + signe(s.trn));
    if (details.isEmpty())
    {
        const auto plain = selected > 1 ? juce::String(selected) + " STEPS " + n
                                        : "STEP " + juce::String(step + 1) + " " + n;
        // Without details the long form is kept below 12 characters: "STEP 5 C4" fits, while "STEP
        // 12 C#-1" becomes "S12 C#-1".
        return plain.length() >= 12 ? prefix + n : plain;
    }
    auto text = prefix + n + " " + details.joinIntoString(" ");
    // Past 11 characters the note is dropped first, then trailing details, keeping at least one:
    // "S5 C4 50% +3" (12) becomes "S5 50% +3".
    if (text.length() > 11)
    {
        text = prefix + details.joinIntoString(" ");
        while (text.length() > 11 && details.size() > 1)
        {
            details.remove(details.size() - 1);
            text = prefix + details.joinIntoString(" ");
        }
    }
    return text;
}
} // namespace

juce::StringArray lignesStatut(const juce::String& texte, int largeur)
{
    // A line break in the text, else the last blank that lets the first line fit; a word too long
    // for the line is cut.
    auto premiere = texte.upToFirstOccurrenceOf("\n", false, false);
    auto reste = texte.fromFirstOccurrenceOf("\n", false, false);
    if (premiere.length() > largeur)
    {
        // Searching largeur+1 characters lets a blank just past the limit give a clean cut; no
        // blank, or one only at index 0, cuts hard at largeur. With largeur 11, "CHAIN 1/4 NEXT"
        // splits at index 9.
        const int blanc = premiere.substring(0, largeur + 1).lastIndexOfChar(' ');
        const int coupe = blanc > 0 ? blanc : largeur;
        reste = (premiere.substring(coupe).trimStart() + " " + reste).trim();
        premiere = premiere.substring(0, coupe);
    }
    juce::StringArray lignes{premiere.trimEnd()};
    // The second line is truncated to largeur and anything beyond it is dropped.
    if (reste.isNotEmpty()) lignes.add(reste.substring(0, largeur));
    return lignes;
}

namespace
{
using Peut = std::optional<Statut>;

// The tracks of a mask after a word: "SOLO 1 3".
juce::String pistesDuMasque(const char* mot, unsigned masque)
{
    juce::String s = mot;
    for (int k = 0; k < kNumTracks; ++k)
        if (masque & (1u << k)) s << " " << (k + 1);
    return s;
}

// A message, the swing, recording, the tempo, a chain or a bank being chosen.
Peut statutDuMoment(const Contexte& c)
{
    auto& p = c.p;
    const auto& m = c.modes;
    if (m.messageTicks > 0 && m.message.isNotEmpty()) return Statut{m.message};
    if (m.layerView == 4) return Statut{"SWING " + juce::String(c.motif.swing) + "%"};
    if (p.vue.liveRecording.load()) return Statut{"LIVE REC"};
    if (m.tempoPage) return Statut{"BPM " + juce::String((int)std::lround(p.tempoAffiche()))};
    const auto& chain = p.getChain();
    // The chain shows only with two or more entries; the position is clamped and shown one-based,
    // so position 2 of 4 reads "CHAIN 3/4".
    if (chain.size() >= 2)
        return Statut{"CHAIN " +
                      juce::String(juce::jlimit(0, (int)chain.size() - 1, p.positionChaine()) + 1) + "/" +
                      juce::String((int)chain.size())};
    if (m.bankView >= 0)
        return Statut{"BANK " + juce::String::charToString((juce::juce_wchar)('A' + m.bankView % 8)) + " ?"};
    return std::nullopt;
}

// The page open on the screen: transposition, arpeggiator, the kit menu, outputs, assigns, the
// machine choice, the track's scale.
Peut statutDeLaPage(const Contexte& c)
{
    auto& p = c.p;
    const auto& m = c.modes;
    const auto& track = c.motif.tracks[(size_t)c.track];
    const juce::String piste = " T" + juce::String(c.track + 1);
    if (p.vue.transpKnobs.load()) return Statut{"TRANSP" + piste};
    if (p.vue.arpKnobs.load())
    {
        if (m.arpPosition < 0)
            return Statut{"ARP " + juce::String(track.arp.mode != 0 ? "ON" : "OFF") + piste};
        // Position 3 with offset 2 reads "S4 OFS +2"; positions are clamped to 16 slots.
        const int pos = juce::jlimit(0, 15, m.arpPosition);
        return Statut{"S" + juce::String(pos + 1) + " OFS " + signe(track.arp.decal[(size_t)pos])};
    }
    const int mode = p.vue.uiMode.load();
    // The arp's on state shows only when no global menu, uiMode page or machine choice is open.
    if (track.arp.mode != 0 && !m.globalMenu && mode < 0 && !m.machineSelect) return Statut{"ARP ON" + piste};
    static const char* const menus[3] = {"<MACHINE>", "<ASSIGN>", "<OUTPUT>"};
    if (m.globalMenu) return Statut{menus[juce::jlimit(0, 2, m.globalRow)]};
    if (mode == 2)
    {
        juce::String nc;
        // Each track with output choice 1 and an inactive bus is listed, digits run together:
        // tracks 2 and 5 give "OUT NC 25".
        for (int k = 0; k < kNumTracks; ++k)
            if (p.outputChoice(k) == 1 && !p.vue.trackBusActive[(size_t)k].load()) nc << juce::String(k + 1);
        return Statut{nc.isEmpty() ? juce::String("OUTPUT") : "OUT NC " + nc};
    }
    if (mode >= 0) return Statut{"ASG " + ParamIds::assignTabName(mode).substring(0, 3) + piste};
    if (m.machineSelect)
        return Statut{
            texteEcranSur(MachineRegistry::get(MachineRegistry::effective(m.machineUnderSelection)).name)
                .substring(0, 11)};
    if (!m.scalePage) return std::nullopt;
    // Row 0 shows length, row 1 speed, any other direction; out-of-range speed and direction show
    // "1X" and "FWD".
    if (m.scaleRow == 0) return Statut{"LEN " + juce::String(track.longueur) + " <"};
    if (m.scaleRow == 1)
        return Statut{"SPD " + juce::String(track.vitesse > 6 ? "1X" : seq::speedLabel(track.vitesse)) +
                      " <"};
    return Statut{"DIR " + juce::String(track.sens > 3 ? "FWD" : seq::directionName(track.sens)) + " <"};
}

// What the step keys edit: a layer, the mutes or a trig type.
Peut statutDesTouches(const Contexte& c)
{
    const auto& m = c.modes;
    static const char* const layers[4] = {"", "MUTE", "ACCENT", "SLIDE"};
    if (m.layerView >= 1 && m.layerView <= 3) return Statut{juce::String(layers[m.layerView]) + ": STEP"};
    if (m.muteMode) return Statut{"MUTE: TRACK"};
    // Trig type 0 shows nothing; other values are clamped, so 7 reads "LFO" and a negative one
    // "ALL".
    if (m.trigSelect == 0) return std::nullopt;
    static const char* const trigs[4] = {"ALL", "AMP", "FILTER", "LFO"};
    return Statut{"TRIG " + juce::String(trigs[juce::jlimit(0, 3, m.trigSelect)])};
}

// A key or a controller being learned.
Peut statutDuLearn(const Contexte& c)
{
    auto& p = c.p;
    if (c.modes.learningKey.isNotEmpty()) return Statut{"KEY " + nomAppris(c.modes.learningKey) + " ?"};
    const int learn = p.vue.learnArm.load();
    if (learn < 0) return std::nullopt;
    // 0 to 7 give letters A to H, 8 and 9 previous and next, and 10 to 15 mutes 1 to 6. Higher
    // values are switch slots counted from EtatPublie::kFirstSwitchSlot.
    if (learn <= 7)
        return Statut{"LEARN " + juce::String::charToString((juce::juce_wchar)('A' + learn)) + " ?"};
    if (learn == 8) return Statut{"LRN PREV"};
    if (learn == 9) return Statut{"LRN NEXT"};
    if (learn <= 15) return Statut{"LRN MUTE" + juce::String(learn - 9)};
    const int slot = learn - EtatPublie::kFirstSwitchSlot;
    const auto name = slot >= 0 && slot < (int)p.vue.learnControlNames.size()
                          ? p.vue.learnControlNames[(size_t)slot]
                          : juce::String();
    return Statut{"LRN " + nomAppris(name)};
}

// At rest: the last note, the solos and mutes, or the track's MIDI channel.
Statut statutAuRepos(const Contexte& c)
{
    auto& p = c.p;
    const int t = c.track;
    const bool armed = p.getSequencer().recArme.load() != 0;
    // A non-negative last note outranks solos and mutes.
    const int note = p.derniereNote(t);
    if (note >= 0) return {(armed ? "REC " : "") + juce::String("NOTE ") + noteLabel(p, t, note)};
    // When solos and mutes are both set, only the solos show.
    if (const auto solo = p.getKit().soloMask.load(); solo != 0) return {pistesDuMasque("SOLO", solo)};
    if (c.motif.mutes != 0) return {pistesDuMasque("MUTE", c.motif.mutes)};
    // The MIDI channel is the track one-based; this is the only result here built with its second
    // field set.
    return {(armed ? "REC " : "") + juce::String("MIDI CH ") + juce::String(t + 1), true};
}
} // namespace

Statut texteStatut(const Contexte& c)
{
    if (c.modes.heldStep >= 0) return {statutPas(c)};
    for (auto statut : {statutDuMoment, statutDeLaPage, statutDesTouches, statutDuLearn})
        if (auto s = statut(c)) return *s;
    return statutAuRepos(c);
}

} // namespace ulvex::ui
