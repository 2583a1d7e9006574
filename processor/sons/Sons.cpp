/*
 * Handles sounds: one track's machine, bank, source and parameter values held as an ULVEX_SOUND
 * element. soundXml reads these values and applySoundXml writes them back, respecting the playing
 * pattern's machine and lock masks. Sounds come from three sources: user files in the Sounds
 * folder beside the presets, factory entries built once from the machine registry, and tracks
 * taken from preset documents. Preset tracks are found by loading each document into a private
 * default processor and keeping the tracks that have steps or differ from the defaults. The
 * file-based lists are cached by modification time and size.
 */
#include "processor/PluginProcessor.h"

#include "engine/machines/MachineRegistry.h"
#include "pelmar/bureau/Bureau.h"
#include "pelmar/fichiers/EcritureSure.h"
#include "processor/parametres/ParamLayout.h"

namespace ulvex
{

juce::String soundSourceName(int source)
{
    // Any source other than the two named ones is shown as MY SOUNDS.
    return source == kSonsDePresets ? "PRESETS" : source == kSonsUsine ? "FACTORY" : "MY SOUNDS";
}

bool memesSons(const juce::XmlElement& a, const juce::XmlElement& b)
{
    // The counts must match first, so an attribute present only in b cannot pass the loop.
    if (a.getNumAttributes() != b.getNumAttributes()) return false;
    for (int i = 0; i < a.getNumAttributes(); ++i)
    {
        const auto name = a.getAttributeName(i);
        if (!b.hasAttribute(name)) return false;
        // machine and banque are compared as text; every other attribute is compared as a number
        // within 0.0002, so 0.5 matches 0.50001.
        if (name == "machine" || name == "banque")
        {
            if (a.getAttributeValue(i) != b.getStringAttribute(name)) return false;
        }
        else if (std::abs(a.getAttributeValue(i).getDoubleValue() - b.getDoubleAttribute(name)) > 0.0002)
            return false;
    }
    return true;
}

namespace
{
float valeurSure(const juce::XmlElement& e, const juce::String& name)
{
    const double v = e.getDoubleAttribute(name);
    // NaN and infinite values read as 0, and other values are clamped to 0..1, so 1.7 becomes 1.
    return std::isfinite(v) ? juce::jlimit(0.0f, 1.0f, (float)v) : 0.0f;
}
} // namespace

juce::File UlvexAudioProcessor::soundsDirectory() const
{
    // The folder is created on each call, so it exists before anything is listed or written there.
    auto folder = presetsDirectory().getSiblingFile("Sounds");
    folder.createDirectory();
    return folder;
}

juce::File UlvexAudioProcessor::fichierSon(const juce::String& name) const
{
    // The same rule as presets: one legal file name inside the folder, never a path.
    return DossierPresets(soundsDirectory()).fichierDe(name);
}

juce::StringArray UlvexAudioProcessor::soundNames() const
{
    return DossierPresets(soundsDirectory()).noms();
}

bool UlvexAudioProcessor::renameSound(const juce::String& from, const juce::String& to)
{
    return DossierPresets(soundsDirectory()).renomme(from, to);
}

bool UlvexAudioProcessor::deleteSound(const juce::String& name)
{
    const auto file = fichierSon(name);
    // Fails for an illegal name or a missing file; otherwise the file goes to the trash instead of
    // being erased.
    return file != juce::File() && file.existsAsFile() && pelmar::metALaCorbeille(file);
}

juce::String UlvexAudioProcessor::soundMachine(const juce::String& name) const
{
    const auto file = fichierSon(name);
    const auto xml = lisXml(file);
    return xml != nullptr ? xml->getStringAttribute("machine") : juce::String();
}

std::unique_ptr<juce::XmlElement> UlvexAudioProcessor::soundXml(int track) const
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    auto e = std::make_unique<juce::XmlElement>("ULVEX_SOUND");
    e->setAttribute("version", 1);
    // Stores the registry id of the effective machine, not the raw choice.
    e->setAttribute("machine", MachineRegistry::get(MachineRegistry::effective(machineChoice(track))).id);
    e->setAttribute("banque", requestedBankName(track));
    e->setAttribute("src", juce::jlimit(0, 6, trackSource(track)));
    // Slots without a parameter are left out, and applySoundXml skips attributes that are absent.
    for (int c = 0; c < kNumCells; ++c)
        if (const auto* p = slots[(size_t)(track * kNumCells + c)].param)
            e->setAttribute("c" + juce::String(c), p->getValue());
    if (const auto* p = slots[(size_t)(kSlotLev + track)].param) e->setAttribute("lev", p->getValue());
    for (int a = 0; a < kNumAssigns; ++a)
        if (const auto* p = slots[(size_t)(kSlotAssign + track * kNumAssigns + a)].param)
            e->setAttribute("a" + juce::String(a), p->getValue());
    return e;
}

void UlvexAudioProcessor::applySoundXml(int track, const juce::XmlElement& e)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    const auto playing = sequencer.snapshot();
    const int machine = MachineRegistry::indexOfId(e.getStringAttribute("machine"));
    if (machine >= 0)
    {
        shared.machines[(size_t)track] = machine;
        // When the playing pattern's machineMask has this track's bit set, only shared.machines
        // changes and the parameter stays: a mask of 0b100 holds track 2.
        if (((playing->machineMask >> track) & 1u) == 0)
        {
            if (auto* p = tree->getParameter(ParamIds::machine(track)))
                p->setValueNotifyingHost(p->convertTo0to1((float)machine));
            // Its own values follow: the service tick must not lay the machine's defaults over them.
            lastSeenMachine[(size_t)track] = machineChoice(track);
        }
    }
    // Every present value goes into shared.valeurs; the parameter itself is set only when the slot
    // is not locked.
    auto pose = [&](int slot, const juce::String& attribute)
    {
        if (!e.hasAttribute(attribute)) return;
        const float v = valeurSure(e, attribute);
        shared.valeurs[(size_t)slot] = v;
        if (playing->lockMask.test(slot)) return; // the pattern's lock keeps playing
        if (auto* p = slots[(size_t)slot].param) p->setValueNotifyingHost(v);
    };
    for (int c = 0; c < kNumCells; ++c)
        pose(track * kNumCells + c, "c" + juce::String(c));
    pose(kSlotLev + track, "lev");
    for (int a = 0; a < kNumAssigns; ++a)
        pose(kSlotAssign + track * kNumAssigns + a, "a" + juce::String(a));
    // A sound without banque gets ROM, and one without src gets source 0.
    setBanquePiste(track, e.getStringAttribute("banque", "ROM"));
    setTrackSource(track, juce::jlimit(0, 6, e.getIntAttribute("src", 0)));
}

bool UlvexAudioProcessor::saveSound(int track, const juce::String& name)
{
    // The name is trimmed, so surrounding spaces never enter the file name, and a blank name is
    // refused.
    const auto file = fichierSon(name.trim());
    if (name.trim().isEmpty() || file == juce::File()) return false;
    return pelmar::ecritTexte(file, soundXml(track)->toString());
}

bool UlvexAudioProcessor::loadSound(int track, const juce::String& name)
{
    const auto file = fichierSon(name);
    if (file == juce::File() || !file.existsAsFile()) return false;
    const auto xml = lisXml(file);
    if (xml == nullptr || !xml->hasTagName("ULVEX_SOUND")) return false;
    applySoundXml(track, *xml);
    return true;
}

bool UlvexAudioProcessor::loadSoundEntry(int track, const SoundEntry& entry)
{
    if (entry.xml == nullptr) return false;
    applySoundXml(track, *entry.xml);
    return true;
}

const std::array<std::unique_ptr<juce::XmlElement>, kNumTracks>& UlvexAudioProcessor::sonsDeReference()
{
    // A private processor in its default state, built on first use.
    if (referenceDefaut == nullptr)
    {
        referenceDefaut = processeurVierge();
        referenceDefaut->banqueMotifs.lecteurPrive = true;
        for (int t = 0; t < kNumTracks; ++t)
            sonsReference[(size_t)t] = referenceDefaut->soundXml(t);
    }
    return sonsReference;
}

std::vector<SoundEntry> UlvexAudioProcessor::soundEntries(int source)
{
    std::vector<SoundEntry> out;
    if (source == kSonsUsine)
    {
        auto& usine = sonsUsine;
        if (usine.empty())
        {
            // Every factory entry copies track 0's default sound, so all its attributes except
            // machine and the cells are defaults.
            const auto& base = *sonsDeReference()[0];
            for (int m = 0; m < MachineRegistry::count(); ++m)
            {
                const auto& record = MachineRegistry::get(m);
                auto xml = std::make_shared<juce::XmlElement>(base);
                xml->setAttribute("machine", record.id);
                for (int c = 0; c < 8; ++c)
                    xml->setAttribute("c" + juce::String(c), MachineRegistry::cellDefault(m, c));
                // Built once per processor; later calls return the same entries.
                usine.push_back({kSonsUsine, record.id, record.name, {}, 0, record.id, xml});
            }
        }
        return usine;
    }
    if (source == kSonsDePresets) return sonsDesPresets();
    // A file is parsed again only when its time or size changed since it was last read.
    std::map<juce::String, FicheSon> lus;
    for (const auto& name : soundNames())
    {
        const auto file = fichierSon(name);
        const auto time = file.getLastModificationTime();
        const auto size = file.getSize();
        // The cache is keyed by sound name, and an entry is reused only when both time and size
        // still match.
        if (const auto it = cacheMesSons.find(name);
            it != cacheMesSons.end() && it->second.modifie == time && it->second.taille == size)
        {
            out.push_back(it->second.entree);
            lus[name] = it->second;
            continue;
        }
        auto xml = lisXml(file);
        // Unreadable files, and files with another root, are skipped and left out of the new
        // cache.
        if (xml == nullptr || !xml->hasTagName("ULVEX_SOUND")) continue;
        const auto machine = xml->getStringAttribute("machine");
        out.push_back(
            {kMesSons, name, name, {}, 0, machine, std::shared_ptr<const juce::XmlElement>(std::move(xml))});
        lus[name] = {time, size, out.back()};
    }
    // The cache is replaced by this pass's names, so deleted files leave it.
    cacheMesSons = std::move(lus);
    return out;
}

std::vector<SoundEntry> UlvexAudioProcessor::sonsDesPresets()
{
    std::vector<SoundEntry> out;
    // Rebuilt on each call: the preset names that failed to parse in this pass.
    cacheSons.illisibles.clear();
    const auto& reference = sonsDeReference();
    DossierPresets dossier(presetsDirectory());
    for (const auto& name : dossier.nomsFavorisDabord())
    {
        const auto file = dossier.fichierDe(name);
        if (file == juce::File()) continue;
        const auto time = file.getLastModificationTime();
        const auto size = file.getSize();
        auto& fiches = cacheSons.fiches;
        // The cache is keyed by full path, and a hit reuses all of that preset's entries.
        if (const auto it = fiches.find(file.getFullPathName());
            it != fiches.end() && it->second.modifie == time && it->second.taille == size)
        {
            out.insert(out.end(), it->second.entrees.begin(), it->second.entrees.end());
            continue;
        }
        juce::String error;
        const auto document = lisDocumentEtat(file, error);
        if (document == nullptr || !document->hasTagName("ULVEX"))
        {
            cacheSons.illisibles.add(name);
            continue;
        }
        // A track counts as used when any MOTIF holds a PISTE with that index in range and at
        // least one PAS child.
        std::array<bool, kNumTracks> used{};
        for (const auto* motif : document->getChildWithTagNameIterator("MOTIF"))
            for (const auto* piste : motif->getChildWithTagNameIterator("PISTE"))
            {
                const int i = piste->getIntAttribute("i", -1);
                if (i >= 0 && i < kNumTracks && piste->getChildByName("PAS") != nullptr)
                    used[(size_t)i] = true;
            }
        // sonsDeReference, called above, has built referenceDefaut, so the document can be loaded
        // into it here.
        referenceDefaut->applyStateXml(*document, true);
        CacheSonsPresets::Fiche fiche{time, size, {}};
        for (int t = 0; t < kNumTracks; ++t)
        {
            std::shared_ptr<const juce::XmlElement> xml = referenceDefaut->soundXml(t);
            // A track with no steps that still matches its default sound adds nothing.
            if (!used[(size_t)t] && memesSons(*xml, *reference[(size_t)t])) continue;
            const auto machine = xml->getStringAttribute("machine");
            const int index = MachineRegistry::indexOfId(machine);
            if (index < 0) continue;
            const auto suffix = " T" + juce::String(t + 1) + " " + MachineRegistry::get(index).name;
            // Keeps the label within 29 characters: a 10-character suffix such as " T3 " plus a
            // six-letter machine name leaves 19 characters of the preset name, and at least 1 is
            // always kept.
            const auto label = name.substring(0, std::max(29 - suffix.length(), 1)) + suffix;
            // The id "name|T3" stays unique per preset and track, and the entry carries the preset
            // name and the track index.
            fiche.entrees.push_back(
                {kSonsDePresets, name + "|T" + juce::String(t + 1), label, name, t, machine, xml});
        }
        out.insert(out.end(), fiche.entrees.begin(), fiche.entrees.end());
        // The preset's entries are stored under its full path for the next pass.
        fiches[file.getFullPathName()] = std::move(fiche);
    }
    return out;
}

} // namespace ulvex
