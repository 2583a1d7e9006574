#include "Pages.h"
#include "TexteEcran.h"

#include "engine/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"
#include "processor/InterfacePlaque.h"
#include "ui/plaque/Controles.h"

namespace ulvex::ui
{

namespace
{
juce::String signe(int v)
{
    return (v > 0 ? "+" : "") + juce::String(v);
}

juce::String nomAppris(const juce::String& control)
{
    const auto* c = plaque::trouveControle(control.toRawUTF8());
    return c != nullptr && *c->label != 0 ? texteEcranSur(c->label) : texteEcranSur(control);
}

// While a step is held: its number, note and whatever differs from a plain trig.
juce::String statutPas(const Contexte& c)
{
    const auto& track = c.motif.tracks[(size_t)c.track];
    const int step = juce::jlimit(0, seq::kMaxSteps - 1, c.modes.heldStep);
    const auto& s = track.steps[(size_t)step];
    const int selected = juce::jmax(1, juce::countNumberOfBits((juce::uint64)c.modes.selectedSteps));
    const auto n = noteLabel(c.p, c.track, s.note);
    const juce::String prefix =
        selected > 1 ? juce::String(selected) + "S " : "S" + juce::String(step + 1) + " ";
    juce::StringArray details;
    if (s.prob <= 99) details.add(juce::String(s.prob) + "%");
    if (s.micro != 0) details.add(signe(s.micro));
    if (s.ratch > 1) details.add("x" + juce::String(s.ratch));
    if (s.trnOn) details.add("T" + signe(s.trn));
    if (details.isEmpty())
    {
        const auto plain = selected > 1 ? juce::String(selected) + " STEPS " + n
                                        : "STEP " + juce::String(step + 1) + " " + n;
        return plain.length() >= 12 ? prefix + n : plain;
    }
    auto text = prefix + n + " " + details.joinIntoString(" ");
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
        const int blanc = premiere.substring(0, largeur + 1).lastIndexOfChar(' ');
        const int coupe = blanc > 0 ? blanc : largeur;
        reste = (premiere.substring(coupe).trimStart() + " " + reste).trim();
        premiere = premiere.substring(0, coupe);
    }
    juce::StringArray lignes{premiere.trimEnd()};
    if (reste.isNotEmpty()) lignes.add(reste.substring(0, largeur));
    return lignes;
}

Statut texteStatut(const Contexte& c)
{
    auto& p = c.p;
    const auto& m = c.modes;
    const int t = c.track;
    const auto& track = c.motif.tracks[(size_t)t];
    if (m.heldStep >= 0) return {statutPas(c)};
    if (m.messageTicks > 0 && m.message.isNotEmpty()) return {m.message};
    if (m.layerView == 4) return {"SWING " + juce::String(c.motif.swing) + "%"};
    if (p.vue.liveRecording.load()) return {"LIVE REC"};
    if (m.tempoPage) return {"BPM " + juce::String((int)std::lround(p.tempoAffiche()))};
    const auto& chain = p.getChain();
    if (chain.size() >= 2)
        return {"CHAIN " + juce::String(juce::jlimit(0, (int)chain.size() - 1, p.positionChaine()) + 1) +
                "/" + juce::String((int)chain.size())};
    if (m.bankView >= 0)
        return {"BANK " + juce::String::charToString((juce::juce_wchar)('A' + m.bankView % 8)) + " ?"};
    const juce::String piste = " T" + juce::String(t + 1);
    if (p.vue.transpKnobs.load()) return {"TRANSP" + piste};
    if (p.vue.arpKnobs.load())
    {
        if (m.arpPosition < 0) return {"ARP " + juce::String(track.arp.mode != 0 ? "ON" : "OFF") + piste};
        const int pos = juce::jlimit(0, 15, m.arpPosition);
        return {"S" + juce::String(pos + 1) + " OFS " + signe(track.arp.decal[(size_t)pos])};
    }
    const int mode = p.vue.uiMode.load();
    if (track.arp.mode != 0 && !m.globalMenu && mode < 0 && !m.machineSelect) return {"ARP ON" + piste};
    static const char* const menus[3] = {"<MACHINE>", "<ASSIGN>", "<OUTPUT>"};
    if (m.globalMenu) return {menus[juce::jlimit(0, 2, m.globalRow)]};
    if (mode == 2)
    {
        juce::String nc;
        for (int k = 0; k < kNumTracks; ++k)
            if (p.outputChoice(k) == 1 && !p.vue.trackBusActive[(size_t)k].load()) nc << juce::String(k + 1);
        return {nc.isEmpty() ? juce::String("OUTPUT") : "OUT NC " + nc};
    }
    if (mode >= 0) return {"ASG " + ParamIds::assignTabName(mode).substring(0, 3) + piste};
    if (m.machineSelect)
        return {texteEcranSur(MachineRegistry::get(MachineRegistry::effective(m.machineUnderSelection)).name)
                    .substring(0, 11)};
    if (m.scalePage)
    {
        if (m.scaleRow == 0) return {"LEN " + juce::String(track.longueur) + " <"};
        if (m.scaleRow == 1)
            return {"SPD " + juce::String(track.vitesse > 6 ? "1X" : seq::speedLabel(track.vitesse)) + " <"};
        return {"DIR " + juce::String(track.sens > 3 ? "FWD" : seq::directionName(track.sens)) + " <"};
    }
    static const char* const layers[4] = {"", "MUTE", "ACCENT", "SLIDE"};
    if (m.layerView >= 1 && m.layerView <= 3) return {juce::String(layers[m.layerView]) + ": STEP"};
    if (m.muteMode) return {"MUTE: TRACK"};
    if (m.trigSelect != 0)
    {
        static const char* const trigs[4] = {"ALL", "AMP", "FILTER", "LFO"};
        return {"TRIG " + juce::String(trigs[juce::jlimit(0, 3, m.trigSelect)])};
    }
    if (m.learningKey.isNotEmpty()) return {"KEY " + nomAppris(m.learningKey) + " ?"};
    const int learn = p.vue.learnArm.load();
    if (learn >= 0)
    {
        if (learn <= 7)
            return {"LEARN " + juce::String::charToString((juce::juce_wchar)('A' + learn)) + " ?"};
        if (learn == 8) return {"LRN PREV"};
        if (learn == 9) return {"LRN NEXT"};
        if (learn <= 15) return {"LRN MUTE" + juce::String(learn - 9)};
        const int slot = learn - EtatPublie::kFirstSwitchSlot;
        const auto name = slot >= 0 && slot < (int)p.vue.learnControlNames.size()
                              ? p.vue.learnControlNames[(size_t)slot]
                              : juce::String();
        return {"LRN " + nomAppris(name)};
    }
    const bool armed = p.getSequencer().recArme.load() != 0;
    const int note = p.derniereNote(t);
    if (note >= 0) return {(armed ? "REC " : "") + juce::String("NOTE ") + noteLabel(p, t, note)};
    const auto solo = p.getKit().soloMask.load();
    if (solo != 0)
    {
        juce::String s = "SOLO";
        for (int k = 0; k < kNumTracks; ++k)
            if (solo & (1u << k)) s << " " << (k + 1);
        return {s};
    }
    if (c.motif.mutes != 0)
    {
        juce::String s = "MUTE";
        for (int k = 0; k < kNumTracks; ++k)
            if (c.motif.mutes & (1u << k)) s << " " << (k + 1);
        return {s};
    }
    return {(armed ? "REC " : "") + juce::String("MIDI CH ") + juce::String(t + 1), true};
}

} // namespace ulvex::ui
