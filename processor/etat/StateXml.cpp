/*
 * Converts patterns and the song to and from XML elements. Writers walk the field lists of
 * Champs.h with ecrivain and add compact text attributes for pattern locks, swing layout, arp
 * rhythm and step locks. Readers start from default objects and walk the same lists with lecteur,
 * clamping each value and sending what they clamp or skip to the optional StateReport. A legacy
 * KIT inside a MOTIF goes into an AncienSon record, not into the pattern. Because omitted data
 * reads back as defaults, writers can skip empty patterns, untouched tracks, steps that are off
 * and a default song.
 */
#include "processor/etat/StateXml.h"

#include "processor/etat/TexteCompact.h"
#include "sequencer/Champs.h"

#include <cmath>
#include <type_traits>

namespace ulvex
{

namespace
{
// The message is prefixed with the element's tag name, and nothing happens when the report is
// empty.
void note(const StateReport& report, const juce::XmlElement& e, const juce::String& what)
{
    if (report) report(e.getTagName() + ": " + what);
}

float readFloat(const juce::XmlElement& e, const char* name, float def, float lo, float hi,
                const StateReport& report)
{
    const juce::String& raw = e.getStringAttribute(name);
    // A missing attribute gives the default without a report. The hasAttribute lookup runs only
    // when the text is empty.
    if (raw.isEmpty() && !e.hasAttribute(name)) return def;
    const double v = raw.getDoubleValue();
    // Text that parses to infinity or NaN falls back to the default with a report. Finite values
    // outside lo..hi are clamped and reported.
    if (!std::isfinite(v))
    {
        note(report, e, juce::String(name) + " is not a number, using " + juce::String(def));
        return def;
    }
    if (v < lo || v > hi) note(report, e, juce::String(name) + " " + juce::String(v) + " clamped");
    return (float)juce::jlimit((double)lo, (double)hi, v);
}

bool readBool(const juce::XmlElement& e, const char* name, bool def)
{
    // Any nonzero integer reads as true.
    return e.hasAttribute(name) ? e.getIntAttribute(name) != 0 : def;
}

juce::String joinInts(const std::vector<int>& values, const char* separator)
{
    juce::StringArray parts;
    for (int v : values)
        parts.add(juce::String(v));
    return parts.joinIntoString(separator);
}

// These two tests choose how a field is compared and written. Every other field type is written as
// an int.
template <typename T> constexpr bool isFlag = std::is_same_v<T, bool>;
template <typename T> constexpr bool isReal = std::is_same_v<T, float>;

// A visitor for the field lists of Champs.h that writes each field as its list says.
auto ecrivain(juce::XmlElement& e, bool avecRythme = false)
{
    // The returned lambda holds a reference to e, so the element must outlive it. SiDifferent
    // writes a field only when it differs from its default, comparing non-bool, non-float fields
    // as int. AvecDrapeau writes only when every flag passed with the field is true. AvecRythme
    // writes only when the writer was made with avecRythme. Any other mode always writes. Floats
    // go through reelCourt so they read back exactly.
    return [&e, avecRythme](const auto& c, const auto& valeur, const auto*... drapeau)
    {
        using T = std::decay_t<decltype(c.defaut)>;
        bool ecrit = true;
        if (c.ecriture == seq::Ecriture::SiDifferent)
        {
            if constexpr (isFlag<T> || isReal<T>)
                ecrit = valeur != c.defaut;
            else
                ecrit = (int)valeur != c.defaut;
        }
        else if (c.ecriture == seq::Ecriture::AvecDrapeau)
            ecrit = (true && ... && *drapeau);
        else if (c.ecriture == seq::Ecriture::AvecRythme)
            ecrit = avecRythme;
        if (!ecrit) return;
        if constexpr (isFlag<T>)
            e.setAttribute(c.nom, valeur ? 1 : 0);
        else if constexpr (isReal<T>)
            e.setAttribute(c.nom, reelCourt(valeur));
        else
            e.setAttribute(c.nom, (int)valeur);
    };
}

// A visitor for the field lists of Champs.h that reads each field, clamps it and reports.
auto lecteur(const juce::XmlElement& e, const StateReport& report)
{
    // A field passed with flags is read only when its attribute exists, and its presence sets all
    // those flags true, mirroring AvecDrapeau on writing. Otherwise a missing attribute gives the
    // field its default. ZeroOuPlage ints read 0 for any value of 0 or less and clamp others
    // silently: with range 1..16, 40 becomes 16 without a report.
    return [&e, &report](const auto& c, auto& valeur, auto*... drapeau)
    {
        using T = std::decay_t<decltype(c.defaut)>;
        using M = std::decay_t<decltype(valeur)>;
        if constexpr (sizeof...(drapeau) > 0)
        {
            if (!e.hasAttribute(c.nom)) return;
            ((*drapeau = true), ...);
        }
        if constexpr (isFlag<T>)
            valeur = readBool(e, c.nom, c.defaut);
        else if constexpr (isReal<T>)
            valeur = readFloat(e, c.nom, c.defaut, c.min, c.max, report);
        else if (c.borne == seq::Borne::ZeroOuPlage)
        {
            const int v = e.getIntAttribute(c.nom, c.defaut);
            valeur = (M)(v <= 0 ? 0 : juce::jlimit(c.min, c.max, v));
        }
        else
            valeur = (M)readInt(e, c.nom, c.defaut, c.min, c.max, report);
    };
}
} // namespace

// Parsing as 64-bit makes an oversized value clamp instead of wrapping: "99999999999" with hi 127
// returns 127 and reports it. The text is trimmed first, and a missing attribute returns def
// without a report.
int readInt(const juce::XmlElement& e, const char* name, int def, int lo, int hi, const StateReport& report)
{
    const juce::String& raw = e.getStringAttribute(name); // one scan; a second only for empty values
    if (raw.isEmpty() && !e.hasAttribute(name)) return def;
    const auto text = raw.trim();
    const juce::int64 v = text.getLargeIntValue();
    if (v < lo || v > hi)
        note(report, e,
             juce::String(name) + " " + text + " clamped to " + juce::String(lo) + ".." + juce::String(hi));
    return (int)juce::jlimit<juce::int64>(lo, hi, v);
}

std::unique_ptr<juce::XmlElement> writeMotif(const seq::Pattern& p, int index)
{
    // Returns null for an empty pattern. Pattern locks go into one VERROUS child as
    // space-separated "slot:value" and "track:machine" tokens, one per set mask bit.
    if (p.empty()) return nullptr;
    auto motif = std::make_unique<juce::XmlElement>("MOTIF");
    motif->setAttribute("banque", index);
    seq::champsDuMotif(p, ecrivain(*motif));

    if (!p.lockMask.none() || p.machineMask != 0)
    {
        auto* verrous = motif->createNewChildElement("VERROUS");
        juce::StringArray son, machines;
        for (int s = 0; s < kNumParamSlots; ++s)
            if (p.lockMask.test(s)) son.add(juce::String(s) + ":" + reelCourt(p.lockValues[(size_t)s]));
        for (int t = 0; t < kNumTracks; ++t)
            if ((p.machineMask >> t) & 1u)
                machines.add(juce::String(t) + ":" + juce::String(p.machines[(size_t)t]));
        if (!son.isEmpty()) verrous->setAttribute("son", son.joinIntoString(" "));
        if (!machines.isEmpty()) verrous->setAttribute("machines", machines.joinIntoString(" "));
    }

    for (int t = 0; t < kNumTracks; ++t)
    {
        const auto& tr = p.tracks[(size_t)t];
        auto piste = std::make_unique<juce::XmlElement>("PISTE");
        piste->setAttribute("i", t);
        seq::champsDeLaPiste(tr, ecrivain(*piste));
        // The layout is written as one '0' or '1' per step, and only when it differs from the
        // default layout.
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
            seq::champsDeLArpege(a, ecrivain(*arp, !a.rhythmIsDefault()));
            // The coupes list holds the indices whose cut is false, because the reader starts from
            // default settings and clears each listed index. All 16 offsets are written together.
            if (!a.rhythmIsDefault())
            {
                std::vector<int> cut, decal;
                for (int i = 0; i < 16; ++i)
                {
                    if (!a.coupes[(size_t)i]) cut.push_back(i);
                    decal.push_back(a.decal[(size_t)i]);
                }
                if (!cut.empty()) arp->setAttribute("coupes", joinInts(cut, ","));
                arp->setAttribute(seq::kChampDecal.nom, joinInts(decal, ","));
            }
        }
        for (int i = 0; i < seq::kMaxSteps; ++i)
        {
            const auto& st = tr.steps[(size_t)i];
            // Steps that are off are not written, and the reader turns on every PAS it finds.
            if (!st.on) continue;
            auto* pas = piste->createNewChildElement("PAS");
            pas->setAttribute("i", i);
            seq::champsDuPas(st, ecrivain(*pas));
            if (st.lockCount > 0) pas->setAttribute("verrous", ecritVerrous(st));
        }
        // A track left as it was made is not written: the reader starts from a default one.
        if (piste->getNumAttributes() > 1 || piste->getFirstChildElement() != nullptr)
            motif->addChildElement(piste.release());
    }
    return motif;
}

namespace
{
void readVerrous(const juce::XmlElement& v, seq::Pattern& p, const StateReport& report)
{
    for (const auto& token : juce::StringArray::fromTokens(v.getStringAttribute("son"), " ", ""))
    {
        const int colon = token.indexOfChar(':');
        const int slot = colon > 0 ? token.substring(0, colon).getIntValue() : -1;
        // A token without a slot before a colon, with a slot out of range, or naming the kit level
        // is reported and skipped. Values are clamped to 0..1, non-finite ones become 0, and a
        // slot given twice keeps its last value.
        if (colon <= 0 || slot < 0 || slot >= kNumParamSlots || slot == kSlotKitLev)
        {
            if (token.isNotEmpty()) note(report, v, "pattern lock '" + token + "' ignored");
            continue;
        }
        const double value = token.substring(colon + 1).getDoubleValue();
        p.lockMask.set(slot);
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
        p.machineMask = (uint8_t)(p.machineMask | (1u << t));
        p.machines[(size_t)t] = (uint8_t)juce::jlimit(0, 255, token.substring(colon + 1).getIntValue());
    }
}

// Fills the legacy record from space-separated lists. Entries beyond the record's size are
// ignored, and slots a short list does not reach keep what the record held. hasAssign follows the
// attribute's presence even when it is empty. present is set unconditionally, marking the record
// for migration.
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
    for (int i = 0; i < std::min(cases.size(), kNumTracks * kNumCells); ++i)
        ancien.valeurs[(size_t)i] = unit(cases[i]);
    const auto machines = values("machines");
    for (int i = 0; i < std::min(machines.size(), kNumTracks); ++i)
        ancien.machines[(size_t)i] = juce::jlimit(0, 255, machines[i].getIntValue());
    const auto lev = values("lev");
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
    ancien.present = true;
}

void readArp(const juce::XmlElement* e, seq::ArpSettings& a, const StateReport& report)
{
    // Resetting first gives a track without an ARP child the default settings. Empty or
    // out-of-range coupes indices are skipped silently. Offsets are clamped to kChampDecal's
    // range, and a short list leaves the remaining offsets at their defaults.
    a = seq::ArpSettings{};
    if (e == nullptr) return;
    seq::champsDeLArpege(a, lecteur(*e, report));
    if (!e->hasAttribute("arme")) a.arme = (uint8_t)(a.mode != 0 ? a.mode : 1); // armed for its own mode
    for (const auto& token : juce::StringArray::fromTokens(e->getStringAttribute("coupes"), ",", ""))
    {
        const int i = token.trim().getIntValue();
        if (token.trim().isNotEmpty() && i >= 0 && i < 16) a.coupes[(size_t)i] = false;
    }
    const auto& champ = seq::kChampDecal;
    const auto decal = juce::StringArray::fromTokens(e->getStringAttribute(champ.nom), ",", "");
    for (int i = 0; i < std::min(decal.size(), 16); ++i)
        a.decal[(size_t)i] = (int8_t)juce::jlimit(champ.min, champ.max, decal[i].trim().getIntValue());
}

void readStep(const juce::XmlElement& e, seq::Step& s, const StateReport& report)
{
    // A PAS element always makes its step on. Locks come first from VERROU children, then from the
    // compact "verrous" attribute, both through setLock. A lock that setLock refuses is reported.
    s = seq::Step{};
    s.on = true;
    seq::champsDuPas(s, lecteur(e, report));
    for (const auto* v : e.getChildWithTagNameIterator("VERROU"))
    {
        seq::Lock lock;
        seq::champsDuVerrou(lock, lecteur(*v, report));
        if (!s.setLock(lock.cible, lock.valeur, lock.ref))
            note(report, *v, "a 33rd lock on one step is dropped");
    }
    if (e.hasAttribute("verrous")) litVerrous(e.getStringAttribute("verrous"), s, report);
}
} // namespace

void readMotif(const juce::XmlElement& motif, seq::Pattern& p, AncienSon& ancien, const StateReport& report)
{
    // The pattern is reset but ancien is not: only a KIT child writes to it.
    p = seq::Pattern{};
    seq::champsDuMotif(p, lecteur(motif, report));
    if (const auto* v = motif.getChildByName("VERROUS")) readVerrous(*v, p, report);
    if (const auto* kit = motif.getChildByName("KIT")) readKit(*kit, ancien);

    for (const auto* piste : motif.getChildWithTagNameIterator("PISTE"))
    {
        const int t = piste->getIntAttribute("i", -1);
        // Tracks and steps with a missing or out-of-range i are reported and skipped.
        if (t < 0 || t >= kNumTracks)
        {
            note(report, *piste, "track " + piste->getStringAttribute("i") + " ignored");
            continue;
        }
        auto& tr = p.tracks[(size_t)t];
        seq::champsDeLaPiste(tr, lecteur(*piste, report));
        if (piste->hasAttribute("swingpas"))
        {
            const auto layout = piste->getStringAttribute("swingpas");
            // Characters past kMaxSteps are ignored, any character other than '1' reads as off,
            // and steps past a short layout keep their default.
            for (int i = 0; i < std::min(layout.length(), seq::kMaxSteps); ++i)
                tr.swingpas[(size_t)i] = layout[i] == '1';
        }
        readArp(piste->getChildByName("ARP"), tr.arp, report);
        for (const auto* pas : piste->getChildWithTagNameIterator("PAS"))
        {
            const int i = pas->getIntAttribute("i", -1);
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
    // Returns null when the song has at most one row and row 0's motif is -2. The count is clamped
    // to 1..kSongRows, so a count of 0 still writes one row.
    if (song.count <= 1 && song.rows[0].motif == -2) return nullptr;
    auto e = std::make_unique<juce::XmlElement>("SONG");
    const int count = juce::jlimit(1, seq::kSongRows, (int)song.count);
    e->setAttribute("lignes", count);
    for (int i = 0; i < count; ++i)
    {
        const auto& r = song.rows[(size_t)i];
        auto* l = e->createNewChildElement("LIGNE");
        l->setAttribute("i", i);
        seq::champsDeLaLigne(r, ecrivain(*l));
    }
    return e;
}

void readSong(const juce::XmlElement* e, seq::Song& song, const StateReport& report)
{
    // Resetting first gives a missing SONG element the default song. A missing "lignes" attribute
    // means one row, and rows not listed keep their defaults.
    song = seq::Song{};
    if (e == nullptr) return;
    song.count = readInt(*e, "lignes", 1, 1, seq::kSongRows, report);
    for (const auto* l : e->getChildWithTagNameIterator("LIGNE"))
    {
        const int i = l->getIntAttribute("i", -1);
        if (i < 0 || i >= seq::kSongRows)
        {
            note(report, *l, "row " + l->getStringAttribute("i") + " ignored");
            continue;
        }
        seq::champsDeLaLigne(song.rows[(size_t)i], lecteur(*l, report));
    }
}

} // namespace ulvex
