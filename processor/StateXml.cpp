/*
 * Converts sequencer patterns and songs to and from XML elements, and reads an older kit block
 * into an AncienSon. The writers omit an attribute when it holds the value its reader falls back
 * to, so a sparse element reads back to the same state. Each reader first resets its target to a
 * default-constructed value, then overlays whatever attributes and children are present. Values
 * are clamped into range rather than rejected, and each clamp or skipped element is reported
 * through the optional StateReport callback. Rows, tracks and steps are addressed by their "i"
 * attribute, so child order in the document does not matter.
 */
#include "StateXml.h"

#include <cmath>

namespace ulvex
{

namespace
{
// Prefixes the message with the element's tag so a report names where the problem was; an empty
// callback makes this a no-op.
void note(const StateReport& report, const juce::XmlElement& e, const juce::String& what)
{
    if (report) report(e.getTagName() + ": " + what);
}

float readFloat(const juce::XmlElement& e, const char* name, float def, float lo, float hi,
                const StateReport& report)
{
    const juce::String& raw = e.getStringAttribute(name);
    // A missing attribute returns the default silently. An attribute that is present but empty
    // parses as 0 and is then clamped like any other value.
    if (raw.isEmpty() && !e.hasAttribute(name)) return def;
    const double v = raw.getDoubleValue();
    // A parse that yields infinity or NaN falls back to the default instead of being clamped,
    // because clamping NaN would give no meaningful value.
    if (!std::isfinite(v))
    {
        note(report, e, juce::String(name) + " is not a number, using " + juce::String(def));
        return def;
    }
    // Out-of-range values are kept and clamped, not replaced by the default. For example,
    // vel="1.5" reports "vel 1.5 clamped" and returns 1.0.
    if (v < lo || v > hi) note(report, e, juce::String(name) + " " + juce::String(v) + " clamped");
    return (float)juce::jlimit((double)lo, (double)hi, v);
}

bool readBool(const juce::XmlElement& e, const char* name, bool def)
{
    // Any non-zero integer counts as true, and the writers emit 1 or 0.
    return e.hasAttribute(name) ? e.getIntAttribute(name) != 0 : def;
}

juce::String joinInts(const std::vector<int>& values, const char* separator)
{
    juce::StringArray parts;
    for (int v : values)
        parts.add(juce::String(v));
    return parts.joinIntoString(separator);
}
} // namespace

int readInt(const juce::XmlElement& e, const char* name, int def, int lo, int hi, const StateReport& report)
{
    // Like readFloat, an absent attribute gives the default, while a present but empty one parses
    // to 0 and is clamped.
    const juce::String& raw = e.getStringAttribute(name); // one scan; a second only for empty values
    if (raw.isEmpty() && !e.hasAttribute(name)) return def;
    const auto text = raw.trim();
    // Parsing into 64 bits means a huge value is clamped instead of wrapping around int. For
    // example, longueur="99999999999" with range 1..64 gives 64 plus a note.
    const juce::int64 v = text.getLargeIntValue();
    if (v < lo || v > hi)
        note(report, e,
             juce::String(name) + " " + text + " clamped to " + juce::String(lo) + ".." + juce::String(hi));
    return (int)juce::jlimit<juce::int64>(lo, hi, v);
}

std::unique_ptr<juce::XmlElement> writeMotif(const seq::Pattern& p, int index)
{
    // An empty pattern produces no element, so the caller must accept nullptr and simply skip the
    // bank.
    if (p.empty()) return nullptr;
    auto motif = std::make_unique<juce::XmlElement>("MOTIF");
    motif->setAttribute("banque", index);
    // swing, mutes and transp are left out at 50, 0 and 0, which are exactly the defaults
    // readMotif uses.
    if (p.swing != 50) motif->setAttribute("swing", p.swing);
    if (p.mutes != 0) motif->setAttribute("mutes", p.mutes);
    if (p.transp != 0) motif->setAttribute("transp", p.transp);

    // Pattern-level locks are written as space-separated "slot:value" tokens and machine overrides
    // as "track:machine" tokens. readVerrous parses both formats back.
    if (!p.lockMask.none() || p.machineMask != 0)
    {
        auto* verrous = motif->createNewChildElement("VERROUS");
        juce::StringArray son, machines;
        for (int s = 0; s < kNumParamSlots; ++s)
            if (p.lockMask.test(s)) son.add(juce::String(s) + ":" + juce::String(p.lockValues[(size_t)s], 5));
        for (int t = 0; t < kNumTracks; ++t)
            if ((p.machineMask >> t) & 1u)
                machines.add(juce::String(t) + ":" + juce::String(p.machines[(size_t)t]));
        if (!son.isEmpty()) verrous->setAttribute("son", son.joinIntoString(" "));
        if (!machines.isEmpty()) verrous->setAttribute("machines", machines.joinIntoString(" "));
    }

    for (int t = 0; t < kNumTracks; ++t)
    {
        const auto& tr = p.tracks[(size_t)t];
        auto* piste = motif->createNewChildElement("PISTE");
        piste->setAttribute("i", t);
        piste->setAttribute("longueur", tr.longueur);
        piste->setAttribute("vitesse", tr.vitesse);
        if (tr.sens != 0) piste->setAttribute("sens", tr.sens);
        if (tr.transp != 0) piste->setAttribute("transp", tr.transp);
        // The per-step swing layout is stored only when it differs from the default, as one '1' or
        // '0' character per entry.
        if (tr.swingpas != seq::Track::defaultSwing())
        {
            juce::String layout;
            for (bool b : tr.swingpas)
                layout << (b ? "1" : "0");
            piste->setAttribute("swingpas", layout);
        }
        const auto& a = tr.arp;
        if (!a.isDefault())
        {
            auto* arp = piste->createNewChildElement("ARP");
            // arme is omitted at 1. On reading, a missing arme defaults to the mode when the mode
            // is non-zero.
            if (a.arme != 1) arp->setAttribute("arme", a.arme);
            arp->setAttribute("spd", a.spd);
            arp->setAttribute("mode", a.mode);
            arp->setAttribute("sens", a.sens);
            arp->setAttribute("octaves", a.octaves);
            arp->setAttribute("saut", a.saut);
            arp->setAttribute("tamp", a.tamp ? 1 : 0);
            arp->setAttribute("tflt", a.tflt ? 1 : 0);
            arp->setAttribute("tlfo", a.tlfo ? 1 : 0);
            if (!a.rhythmIsDefault())
            {
                arp->setAttribute("rlen", a.rlen);
                std::vector<int> cut, decal;
                // coupes lists only the indices whose flag is false, while decal always lists all
                // 16 offsets. For example, cutting steps 2 and 5 gives coupes="2,5".
                for (int i = 0; i < 16; ++i)
                {
                    if (!a.coupes[(size_t)i]) cut.push_back(i);
                    decal.push_back(a.decal[(size_t)i]);
                }
                if (!cut.empty()) arp->setAttribute("coupes", joinInts(cut, ","));
                arp->setAttribute("decal", joinInts(decal, ","));
            }
        }
        for (int i = 0; i < seq::kMaxSteps; ++i)
        {
            const auto& st = tr.steps[(size_t)i];
            // Only active steps are written, and readStep marks every PAS it reads as active. A
            // step that was switched off therefore disappears from the document together with its
            // other fields.
            if (!st.on) continue;
            auto* pas = piste->createNewChildElement("PAS");
            pas->setAttribute("i", i);
            pas->setAttribute("note", st.note);
            pas->setAttribute("longueur", st.longueur);
            pas->setAttribute("vel", st.vel);
            pas->setAttribute("micro", st.micro);
            pas->setAttribute("amp", st.amp ? 1 : 0);
            pas->setAttribute("filtre", st.filtre ? 1 : 0);
            pas->setAttribute("lfo", st.lfo ? 1 : 0);
            pas->setAttribute("prob", st.prob);
            if (st.mute) pas->setAttribute("mute", 1);
            if (st.accent) pas->setAttribute("accent", 1);
            if (st.slide) pas->setAttribute("slide", 1);
            if (st.ratch > 1) pas->setAttribute("ratch", st.ratch);
            if (st.cond != 0) pas->setAttribute("cond", st.cond);
            if (st.trnOn) pas->setAttribute("trn", st.trn);
            // The lock loop is capped at kMaxLocks even if lockCount claims more, so it never
            // reads past the locks array.
            for (int l = 0; l < std::min<int>(st.lockCount, seq::kMaxLocks); ++l)
            {
                const auto& lock = st.locks[(size_t)l];
                auto* verrou = pas->createNewChildElement("VERROU");
                verrou->setAttribute("cible", lock.cible);
                verrou->setAttribute("valeur", lock.valeur);
                // A ref of 255 is the reader's default, so it is left out.
                if (lock.ref != 255) verrou->setAttribute("ref", lock.ref);
            }
        }
    }
    return motif;
}

namespace
{
void readVerrous(const juce::XmlElement& v, seq::Pattern& p, const StateReport& report)
{
    // Tokens that have no slot before the colon, fall out of range, or name kSlotKitLev are
    // skipped with a note. Empty tokens are skipped without a note.
    for (const auto& token : juce::StringArray::fromTokens(v.getStringAttribute("son"), " ", ""))
    {
        const int colon = token.indexOfChar(':');
        const int slot = colon > 0 ? token.substring(0, colon).getIntValue() : -1;
        if (colon <= 0 || slot < 0 || slot >= kNumParamSlots || slot == kSlotKitLev)
        {
            if (token.isNotEmpty()) note(report, v, "pattern lock '" + token + "' ignored");
            continue;
        }
        const double value = token.substring(colon + 1).getDoubleValue();
        p.lockMask.set(slot);
        // A non-finite value still sets the lock bit, with value 0, while finite values are
        // clamped to 0..1. For example, "3:1.7" locks slot 3 at 1.0.
        p.lockValues[(size_t)slot] = std::isfinite(value) ? (float)juce::jlimit(0.0, 1.0, value) : 0.0f;
    }
    for (const auto& token : juce::StringArray::fromTokens(v.getStringAttribute("machines"), " ", ""))
    {
        const int colon = token.indexOfChar(':');
        const int t = colon > 0 ? token.substring(0, colon).getIntValue() : -1;
        if (colon <= 0 || t < 0 || t >= kNumTracks)
        {
            if (token.isNotEmpty()) note(report, v, "machine lock '" + token + "' ignored");
            continue;
        }
        // Each valid token sets that track's bit in the 8-bit mask. The machine number is clamped
        // to 0..255.
        p.machineMask = (uint8_t)(p.machineMask | (1u << t));
        p.machines[(size_t)t] = (uint8_t)juce::jlimit(0, 255, token.substring(colon + 1).getIntValue());
    }
}

// Copies a KIT block's space-separated lists into the flat valeurs array. writeMotif never emits
// KIT, so this reads only documents that already contain one.
void readKit(const juce::XmlElement& kit, AncienSon& ancien)
{
    auto values = [&](const char* name)
    { return juce::StringArray::fromTokens(kit.getStringAttribute(name), " ", ""); };
    auto unit = [](const juce::String& s)
    {
        const double v = s.getDoubleValue();
        return std::isfinite(v) ? (float)juce::jlimit(0.0, 1.0, v) : 0.0f;
    };
    const auto cases = values("cases");
    // Extra tokens beyond the slot range are ignored. Missing tokens leave whatever valeurs
    // already held, because readMotif does not reset ancien.
    for (int i = 0; i < std::min(cases.size(), kNumTracks * kNumCells); ++i)
        ancien.valeurs[(size_t)i] = unit(cases[i]);
    const auto machines = values("machines");
    for (int i = 0; i < std::min(machines.size(), kNumTracks); ++i)
        ancien.machines[(size_t)i] = juce::jlimit(0, 255, machines[i].getIntValue());
    const auto lev = values("lev");
    // Level values land at kSlotLev onward, one per track, and assign values land at kSlotAssign
    // onward.
    for (int i = 0; i < std::min(lev.size(), kNumTracks); ++i)
        ancien.valeurs[(size_t)(kSlotLev + i)] = unit(lev[i]);
    if (kit.hasAttribute("kitlev")) ancien.valeurs[kSlotKitLev] = unit(kit.getStringAttribute("kitlev"));
    if (kit.hasAttribute("assign"))
    {
        ancien.hasAssign = true;
        const auto assign = values("assign");
        for (int i = 0; i < std::min(assign.size(), kNumTracks * kNumAssigns); ++i)
            ancien.valeurs[(size_t)(kSlotAssign + i)] = unit(assign[i]);
    }
    // present is set even when every list was empty, marking only that a KIT element existed.
    ancien.present = true;
}

void readArp(const juce::XmlElement* e, seq::ArpSettings& a, const StateReport& report)
{
    // Resetting first means a missing ARP child leaves the track with default arpeggio settings,
    // not the previous ones.
    a = seq::ArpSettings{};
    if (e == nullptr) return;
    a.spd = (uint8_t)readInt(*e, "spd", 6, 1, 127, report);
    a.mode = (uint8_t)readInt(*e, "mode", 0, 0, 3, report);
    a.sens = (uint8_t)readInt(*e, "sens", 1, 0, 4, report);
    a.octaves = (uint8_t)readInt(*e, "octaves", 64, 0, 127, report);
    a.saut = (uint8_t)readInt(*e, "saut", 0, 0, 127, report);
    a.tamp = readBool(*e, "tamp", true);
    a.tflt = readBool(*e, "tflt", true);
    a.tlfo = readBool(*e, "tlfo", true);
    // mode must be read before this line, because arme's fallback depends on it. For example,
    // mode="2" with no arme gives arme 2, and mode="0" gives 1.
    a.arme = (uint8_t)readInt(*e, "arme", a.mode != 0 ? a.mode : 1, 1, 3, report);
    a.rlen = (uint8_t)readInt(*e, "rlen", 8, 1, 16, report);
    for (const auto& token : juce::StringArray::fromTokens(e->getStringAttribute("coupes"), ",", ""))
    {
        const int i = token.trim().getIntValue();
        // Blank tokens are skipped because getIntValue would turn them into index 0 and wrongly
        // clear entry 0.
        if (token.trim().isNotEmpty() && i >= 0 && i < 16) a.coupes[(size_t)i] = false;
    }
    const auto decal = juce::StringArray::fromTokens(e->getStringAttribute("decal"), ",", "");
    for (int i = 0; i < std::min(decal.size(), 16); ++i)
        a.decal[(size_t)i] = (int8_t)juce::jlimit(-24, 24, decal[i].trim().getIntValue());
}

void readStep(const juce::XmlElement& e, seq::Step& s, const StateReport& report)
{
    // Resetting before overlaying means a duplicate PAS for the same index replaces the earlier
    // one completely.
    s = seq::Step{};
    s.on = true;
    s.note = (uint8_t)readInt(e, "note", 60, 0, 127, report);
    s.longueur = (uint8_t)readInt(e, "longueur", 1, 0, 64, report);
    s.vel = readFloat(e, "vel", 0.8f, 0.0f, 1.0f, report);
    s.micro = (int8_t)readInt(e, "micro", 0, -23, 23, report);
    s.amp = readBool(e, "amp", true);
    s.filtre = readBool(e, "filtre", true);
    s.lfo = readBool(e, "lfo", true);
    s.prob = (uint8_t)readInt(e, "prob", 100, 0, 100, report);
    s.mute = readBool(e, "mute", false);
    s.accent = readBool(e, "accent", false);
    s.slide = readBool(e, "slide", false);
    s.ratch = (uint8_t)readInt(e, "ratch", 1, 1, 8, report);
    s.cond = (uint8_t)readInt(e, "cond", 0, 0, 15, report);
    // trnOn follows the attribute's presence, mirroring writeMotif, which writes trn only when
    // trnOn is set.
    if (e.hasAttribute("trn"))
    {
        s.trnOn = true;
        s.trn = (int8_t)readInt(e, "trn", 0, -36, 36, report);
    }
    for (const auto* v : e.getChildWithTagNameIterator("VERROU"))
    {
        const int target = readInt(*v, "cible", 0, 0, 55, report);
        const float value = readFloat(*v, "valeur", 0.0f, 0.0f, 1.0f, report);
        const int ref = readInt(*v, "ref", 255, 0, 255, report);
        // setLock returning false means the step has no room left, and that lock is dropped with a
        // note.
        if (!s.setLock(target, value, (uint8_t)ref)) note(report, *v, "a 33rd lock on one step is dropped");
    }
}
} // namespace

void readMotif(const juce::XmlElement& motif, seq::Pattern& p, AncienSon& ancien, const StateReport& report)
{
    // Resetting first means tracks and steps absent from the element come back at their defaults.
    p = seq::Pattern{};
    p.swing = readInt(motif, "swing", 50, 50, 80, report);
    p.mutes = (uint8_t)readInt(motif, "mutes", 0, 0, 63, report);
    p.transp = (int8_t)readInt(motif, "transp", 0, -36, 36, report);
    if (const auto* v = motif.getChildByName("VERROUS")) readVerrous(*v, p, report);
    if (const auto* kit = motif.getChildByName("KIT")) readKit(*kit, ancien);

    for (const auto* piste : motif.getChildWithTagNameIterator("PISTE"))
    {
        // The track index is read raw with getIntAttribute rather than readInt. An out-of-range
        // index skips the whole PISTE instead of clamping it onto another track.
        const int t = piste->getIntAttribute("i", -1);
        if (t < 0 || t >= kNumTracks)
        {
            note(report, *piste, "track " + piste->getStringAttribute("i") + " ignored");
            continue;
        }
        auto& tr = p.tracks[(size_t)t];
        tr.longueur = readInt(*piste, "longueur", 16, 1, 64, report);
        tr.sens = (uint8_t)readInt(*piste, "sens", 0, 0, 3, report);
        tr.vitesse = (uint8_t)readInt(*piste, "vitesse", 2, 0, 6, report);
        tr.transp = (int8_t)readInt(*piste, "transp", 0, -36, 36, report);
        if (piste->hasAttribute("swingpas"))
        {
            const auto layout = piste->getStringAttribute("swingpas");
            // Only as many characters as the string holds, up to kMaxSteps, are applied. Any
            // character other than '1' reads as off.
            for (int i = 0; i < std::min(layout.length(), seq::kMaxSteps); ++i)
                tr.swingpas[(size_t)i] = layout[i] == '1';
        }
        readArp(piste->getChildByName("ARP"), tr.arp, report);
        for (const auto* pas : piste->getChildWithTagNameIterator("PAS"))
        {
            const int i = pas->getIntAttribute("i", -1);
            // Step indices are checked the same way as track indices, so a stray PAS is skipped
            // rather than written to a wrong step.
            if (i < 0 || i >= seq::kMaxSteps)
            {
                note(report, *pas, "step " + pas->getStringAttribute("i") + " ignored");
                continue;
            }
            readStep(*pas, tr.steps[(size_t)i], report);
        }
    }
}

std::unique_ptr<juce::XmlElement> writeSong(const seq::Song& song)
{
    // A song with at most one row whose motif is -2 is treated as empty and not written.
    if (song.count <= 1 && song.rows[0].motif == -2) return nullptr;
    auto e = std::make_unique<juce::XmlElement>("SONG");
    // The row count is clamped to 1..kSongRows, so the loop never reads past rows.
    const int count = juce::jlimit(1, seq::kSongRows, (int)song.count);
    e->setAttribute("lignes", count);
    for (int i = 0; i < count; ++i)
    {
        const auto& r = song.rows[(size_t)i];
        auto* l = e->createNewChildElement("LIGNE");
        l->setAttribute("i", i);
        l->setAttribute("motif", r.motif);
        l->setAttribute("tours", r.tours);
        l->setAttribute("transp", r.transp);
        l->setAttribute("cible", r.cible);
        // depart, longueur, bpm and mutes are omitted at 0, which matches readSong's defaults.
        if (r.depart != 0) l->setAttribute("depart", r.depart);
        if (r.longueur != 0) l->setAttribute("longueur", r.longueur);
        if (r.bpm != 0) l->setAttribute("bpm", r.bpm);
        if (r.mutes != 0) l->setAttribute("mutes", r.mutes);
    }
    return e;
}

void readSong(const juce::XmlElement* e, seq::Song& song, const StateReport& report)
{
    song = seq::Song{};
    if (e == nullptr) return;
    // Rows are filled by their "i" attribute independently of lignes, so rows beyond the count are
    // still loaded.
    song.count = readInt(*e, "lignes", 1, 1, seq::kSongRows, report);
    for (const auto* l : e->getChildWithTagNameIterator("LIGNE"))
    {
        const int i = l->getIntAttribute("i", -1);
        if (i < 0 || i >= seq::kSongRows)
        {
            note(report, *l, "row " + l->getStringAttribute("i") + " ignored");
            continue;
        }
        auto& r = song.rows[(size_t)i];
        const int motif = l->getIntAttribute("motif", -2);
        // A missing motif or any value below -1 becomes -2, and values above 127 are capped. For
        // example, motif="-5" gives -2 and "200" gives 127.
        r.motif = (int16_t)(motif < -1 ? -2 : std::min(motif, 127));
        r.tours = (uint8_t)readInt(*l, "tours", 1, 0, 99, report);
        r.transp = (int8_t)readInt(*l, "transp", 0, -64, 63, report);
        r.cible = (uint8_t)readInt(*l, "cible", 0, 0, seq::kSongRows - 1, report);
        r.depart = (uint8_t)readInt(*l, "depart", 0, 0, 63, report);
        r.longueur = (uint8_t)readInt(*l, "longueur", 0, 0, 64, report);
        const int bpm = l->getIntAttribute("bpm", 0);
        // A bpm of 0 or below means no tempo change and stays 0. Otherwise it is clamped to
        // 30..300 without a note, so "400" gives 300.
        r.bpm = (int16_t)(bpm <= 0 ? 0 : juce::jlimit(30, 300, bpm));
        r.mutes = (uint8_t)readInt(*l, "mutes", 0, 0, 63, report);
    }
}

} // namespace ulvex
