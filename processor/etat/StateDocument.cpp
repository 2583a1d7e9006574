#include "processor/PluginProcessor.h"
#include "pelmar/fichiers/LectureSure.h"

#include "engine/machines/MachineRegistry.h"
#include "pelmar/fichiers/FichierOrdinaire.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

namespace ulvex
{

std::unique_ptr<juce::XmlElement> UlvexAudioProcessor::buildStateXml()
{
    {
        // A sound only being listened to is never saved: the audition ends first.
        const juce::ScopedLock etat(verrouEtat);
        finitAuditionVerrouillee();
    }
    auto state = tree->copyState();
    state.setProperty("uiTrack", vue.uiTrack.load(), nullptr);
    state.setProperty("uiPage", vue.uiPage.load(), nullptr);
    auto xml = state.createXml();
    if (xml == nullptr) return nullptr;
    for (const char* marker : {"bboxFx", "holdPas", "holdCrans", "learnSain", "refVerrous"})
        xml->setAttribute(marker, 1);

    // The parameters carry the shared sound; the current pattern's own values go in its VERROUS.
    auto current = sequencer.snapshot();
    SonCommun son = shared;
    rangeSonDans(*current, son);
    if (!current->lockMask.none() || current->machineMask != 0)
        for (auto* param : xml->getChildWithTagNameIterator("PARAM"))
        {
            const auto id = param->getStringAttribute("id");
            const int slot = slotDeParam(id);
            if (slot >= 0 && current->lockMask.test(slot))
                param->setAttribute("value",
                                    slots[(size_t)slot].param->convertFrom0to1(son.valeurs[(size_t)slot]));
            for (int t = 0; t < kNumTracks; ++t)
                if (((current->machineMask >> t) & 1u) && id == ParamIds::machine(t))
                    param->setAttribute("value", (double)son.machines[(size_t)t]);
        }

    if (auto s = writeSong(banqueMotifs.song)) xml->addChildElement(s.release());
    for (int slot = 0; slot < kNumLearnSlots; ++slot)
    {
        const int cc = vue.learnControllers[(size_t)slot].load();
        if (cc == kNoCc) continue;
        const bool named = slot >= kFirstSwitchSlot;
        if (named && vue.learnControlNames[(size_t)(slot - kFirstSwitchSlot)].isEmpty()) continue;
        auto* e = xml->createNewChildElement("MIDILEARN");
        e->setAttribute("encodeur", slot);
        e->setAttribute("cc", cc);
        if (named) e->setAttribute("controle", vue.learnControlNames[(size_t)(slot - kFirstSwitchSlot)]);
    }
    bool customBanks = false;
    for (const auto& name : requestedBank)
        customBanks = customBanks || name != "ROM";
    if (customBanks)
    {
        auto* banks = xml->createNewChildElement("BANQUES");
        for (int t = 0; t < kNumTracks; ++t)
            banks->setAttribute("t" + juce::String(t + 1), requestedBank[(size_t)t]);
    }
    raccourcis.ecritDans(*xml);
    const int currentIndex = vue.currentPattern.load();
    for (int i = 0; i < seq::kNumPatterns; ++i)
        if (auto motif = writeMotif(i == currentIndex ? *current : banqueMotifs.motifs[(size_t)i], i))
            xml->addChildElement(motif.release());
    return xml;
}

void UlvexAudioProcessor::applyStateXml(const juce::XmlElement& xml, bool clearHolds,
                                        const StateReport& report)
{
    if (!xml.hasTagName("ULVEX"))
    {
        if (report) report("the root element is " + xml.getTagName() + ", not ULVEX: nothing read");
        return;
    }
    historique.oublie(); // a loaded state is no edit to undo
    audition = {};       // and it brings its own sounds: nothing to give back
    entreeMidi.oublieDernieresNotes();
    lisParametres(xml, report);
    lisMotifs(xml, report);
    installeMotifCourant(clearHolds);
    lisChanson(xml, report);
    lisApprentissage(xml, report);
    raccourcis.litDepuis(xml, report);
    const auto* banks = xml.getChildByName("BANQUES");
    for (int t = 0; t < kNumTracks; ++t)
        setBanquePiste(t, banks != nullptr ? banks->getStringAttribute("t" + juce::String(t + 1), "ROM")
                                           : "ROM");
}

void UlvexAudioProcessor::lisParametres(const juce::XmlElement& xml, const StateReport& report)
{
    // The parameter tree gets one PARAM per known parameter and nothing else: it looks each of
    // its parameters up among the children, so a document's bulk must not reach it.
    std::vector<std::unique_ptr<juce::XmlElement>> enfants;
    std::set<juce::String> vus;
    for (const auto* child : xml.getChildWithTagNameIterator("PARAM"))
        if (verifieParametre(*child, vus, report))
            enfants.push_back(std::make_unique<juce::XmlElement>(*child));
    completeParametres(enfants);
    // Appending walks the list of children each time; prepending from the end keeps the order.
    juce::XmlElement params(xml.getTagName());
    for (auto it = enfants.rbegin(); it != enfants.rend(); ++it)
        params.prependChildElement(it->release());
    tree->replaceState(juce::ValueTree::fromXml(params));

    for (int t = 0; t < kNumTracks; ++t)
        machineDejaVue(t, machineChoice(t));
    vue.uiTrack = readInt(xml, "uiTrack", 0, 0, kNumTracks - 1, report);
    vue.uiPage = readInt(xml, "uiPage", 0, 0, kNumPages - 1, report);
    remplisSonCommun();
}

void UlvexAudioProcessor::lisMotifs(const juce::XmlElement& xml, const StateReport& report)
{
    auto anciens = std::make_unique<std::array<AncienSon, seq::kNumPatterns>>();
    for (auto& a : *anciens)
    {
        a.valeurs = shared.valeurs;
        a.machines = shared.machines;
    }
    banqueMotifs.videAvantLecture();
    std::bitset<seq::kNumPatterns> lus;
    for (const auto* motif : xml.getChildWithTagNameIterator("MOTIF"))
    {
        const int index = readInt(*motif, "banque", 0, 0, seq::kNumPatterns - 1, report);
        if (lus.test((size_t)index))
        {
            if (report) report("MOTIF " + juce::String(index) + " is given again: the first is kept");
            continue;
        }
        lus.set((size_t)index);
        readMotif(*motif, banqueMotifs.motifs[(size_t)index], (*anciens)[(size_t)index], report);
    }

    banqueMotifs.remplis = lus;
    vue.currentPattern.store(
        juce::jlimit(0, seq::kNumPatterns - 1, juce::roundToInt(patternSelectRaw->load())));

    // Documents of earlier versions are brought up to date.
    migreScenesCompletes(*anciens);
    if (!xml.hasAttribute("bboxFx")) neutraliseInsertBbox();
    if (!xml.hasAttribute("holdCrans")) convertitHoldEnPas(!xml.hasAttribute("holdPas"));
    if (!xml.hasAttribute("refVerrous")) poseReferencesAnciennes();
}

void UlvexAudioProcessor::installeMotifCourant(bool clearHolds)
{
    const auto& current = banqueMotifs.motifs[(size_t)vue.currentPattern.load()];
    poseSon(current);
    // Machines the pattern locks are the document's own, not a change to give default knobs to.
    for (int t = 0; t < kNumTracks; ++t)
        machineDejaVue(t, machineChoice(t));
    for (int t = 0; t < kNumTracks; ++t)
        kit.muted[(size_t)t].store((current.mutes >> t) & 1u);
    sequencer.installPattern(std::make_unique<seq::Pattern>(current), true, clearHolds);
}

void UlvexAudioProcessor::lisChanson(const juce::XmlElement& xml, const StateReport& report)
{
    readSong(xml.getChildByName("SONG"), banqueMotifs.song, report);
    banqueMotifs.player.reset();
    banqueMotifs.currentSongPattern = -1;
    banqueMotifs.chainPosition = 0;
    banqueMotifs.chainPending = -1;
    sequencer.stagedRow.store(0);
}

void UlvexAudioProcessor::lisApprentissage(const juce::XmlElement& xml, const StateReport& report)
{
    // The global file, once read, holds the user's bindings for every document.
    if (raccourcisDuDisque && midiGlobalCharge)
    {
        if (report && xml.getChildByName("MIDILEARN") != nullptr)
            report("MIDILEARN ignored: the global MIDI file holds the bindings");
        return;
    }
    for (auto& c : vue.learnControllers)
        c.store(kNoCc);
    for (auto& n : vue.learnControlNames)
        n.clear();
    const bool learnSain = xml.hasAttribute("learnSain");
    for (const auto* e : xml.getChildWithTagNameIterator("MIDILEARN"))
    {
        const int slot = e->getIntAttribute("encodeur", -1);
        const int brut = e->getIntAttribute("cc", 0);
        const int cc = juce::jlimit(0, 127, brut);
        if (cc != brut && report)
            report("MIDILEARN cc " + juce::String(brut) + " clamped to " + juce::String(cc));
        if (slot < 0 || slot >= kNumLearnSlots)
        {
            if (report) report("MIDILEARN slot " + e->getStringAttribute("encodeur") + " ignored");
            continue;
        }
        if (slot >= kFirstSwitchSlot)
        {
            const auto name = e->getStringAttribute("controle");
            if (name.isEmpty()) continue;
            vue.learnControlNames[(size_t)(slot - kFirstSwitchSlot)] = name;
        }
        // Older documents wrote controller 0 for the eight top knobs that had none.
        if (cc == 0 && slot >= 8 && slot < 16 && !learnSain) continue;
        vue.learnControllers[(size_t)slot].store(cc);
    }
    vue.learnArm.store(-1);
}

void UlvexAudioProcessor::getStateInformation(juce::MemoryBlock& dest)
{
    const juce::ScopedLock etat(verrouEtat);
    if (auto xml = buildStateXml())
    {
        if (patternLink.actif()) xml->setAttribute("link", 1);
        if (ablActif()) xml->setAttribute("abl", 1);
        if (vue.facadeCreee.load()) xml->setAttribute("facade", 1);
        if (nomPreset.isNotEmpty()) xml->setAttribute("preset", nomPreset);
        if (presetModifie()) xml->setAttribute("modifie", 1);
        copyXmlToBinary(*xml, dest);
    }
}

void UlvexAudioProcessor::setStateInformation(const void* data, int size)
{
    if (data == nullptr || size <= 0) return;
    if (auto xml = xmlDepuisBinaire(data, size))
    {
        const juce::ScopedLock etat(verrouEtat);
        applyStateXml(*xml, false);
        setLink(xml->getIntAttribute("link", 0) != 0);
        if (const bool abl = xml->getIntAttribute("abl", 0) != 0; abl != ablActif()) setAblLink(abl);
        vue.facadeCreee.store(xml->getIntAttribute("facade", 0) != 0);
        if (xml->hasTagName("ULVEX"))
        {
            prendPresetDeLEtat(*xml);
            etatRestaure = true;
        }
    }
    installeMachinesDeLEtat();
}

void UlvexAudioProcessor::installeMachinesDeLEtat()
{
    // The restored state's machines are made now, so the next block plays them: a host that
    // restores and renders at once (an export, a freewheeling render) hears no old machine. They
    // are made on the message thread, where every machine is; a host's own thread waits for it a
    // moment, without the state lock, which the message thread's service takes. A message thread
    // that does not answer in time leaves them to the next service tick, as before.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const juce::ScopedLock etat(verrouEtat);
        serviceMachineChanges();
        return;
    }
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr) return;
    auto fait = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync(
        [garde = gardeService, fait]
        {
            {
                const juce::ScopedLock vivant(garde->verrou);
                if (auto* p = garde->processeur)
                {
                    const juce::ScopedLock etat(p->verrouEtat);
                    p->serviceMachineChanges();
                }
            }
            fait->signal();
        });
    fait->wait(kAttenteMachinesMs);
}

} // namespace ulvex

namespace ulvex
{

std::unique_ptr<juce::XmlElement> lisDocumentEtat(const juce::File& file, juce::String& error)
{
    // Never more than the guard, even from a file that grows while it is read.
    juce::MemoryBlock data;
    switch (pelmar::litFichier(file, pelmar::kTailleMaxDocument, data))
    {
    case pelmar::Lecture::faite:
        break;
    case pelmar::Lecture::pasOrdinaire:
        error = "cannot read " + file.getFullPathName() + ": not a regular file";
        return nullptr;
    case pelmar::Lecture::tropGrande:
        error = file.getFileName() + " is too large to be a state document";
        return nullptr;
    default:
        error = "cannot read " + file.getFullPathName();
        return nullptr;
    }
    // A bare document, or a host's state block.
    std::unique_ptr<juce::XmlElement> xml;
    if (data.getSize() > 0 && static_cast<const char*>(data.getData())[0] == '<')
        xml = xmlDepuisTexte(data.getData(), data.getSize());
    else
        xml = xmlDepuisBinaire(data.getData(), (int)data.getSize());
    if (xml == nullptr || !xml->hasTagName("ULVEX"))
    {
        error = file.getFileName() + " is not a ULVEX state document";
        return nullptr;
    }
    return xml;
}

namespace
{
// A whole number or a decimal one, and nothing else.
bool estUnNombre(const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty()) return false;
    auto p = t.getCharPointer();
    const double v = juce::CharacterFunctions::readDoubleValue(p);
    return p.isEmpty() && std::isfinite(v);
}
} // namespace

bool UlvexAudioProcessor::verifieParametre(const juce::XmlElement& p, std::set<juce::String>& vus,
                                           const StateReport& report) const
{
    const auto id = p.getStringAttribute("id");
    auto* param = tree->getParameter(id);
    const auto text = p.getStringAttribute("value");
    if (param == nullptr)
    {
        if (report) report("PARAM " + id + " is unknown: ignored");
        return false;
    }
    if (!estUnNombre(text))
    {
        // Left out, so the parameter keeps its value instead of reading 0.
        if (report) report("PARAM " + id + " '" + text + "' is not a number: ignored");
        return false;
    }
    if (!vus.insert(id).second)
    {
        if (report) report("PARAM " + id + " is given again: the first is kept");
        return false;
    }
    if (report)
    {
        const auto range = param->getNormalisableRange();
        const double v = text.getDoubleValue();
        if (!(v >= range.start && v <= range.end))
            report("PARAM " + id + " " + text + " clamped to " + juce::String(range.start) + ".." +
                   juce::String(range.end));
    }
    return true;
}

void UlvexAudioProcessor::completeParametres(std::vector<std::unique_ptr<juce::XmlElement>>& params) const
{
    // The tree would reset what a document leaves out: every parameter keeps its value, except
    // the knobs of a machine the document names, which take that machine's own defaults.
    std::map<juce::String, double> donnes, defautsMachine;
    for (const auto& p : params)
        donnes[p->getStringAttribute("id")] = p->getDoubleAttribute("value");
    for (int t = 0; t < kNumTracks; ++t)
    {
        const auto machine = donnes.find(ParamIds::machine(t));
        if (machine == donnes.end()) continue;
        for (int k = 0; k < 8; ++k)
            defautsMachine[ParamIds::machineParam(t, k)] =
                MachineRegistry::cellDefault((int)std::lround(machine->second), k);
    }
    for (auto* base : getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(base);
        if (param == nullptr || donnes.count(param->getParameterID()) != 0) continue;
        const auto defaut = defautsMachine.find(param->getParameterID());
        const double valeur =
            defaut != defautsMachine.end() ? defaut->second : param->convertFrom0to1(param->getValue());
        auto& e = params.emplace_back(std::make_unique<juce::XmlElement>("PARAM"));
        e->setAttribute("id", param->getParameterID());
        e->setAttribute("value", valeur);
    }
}

} // namespace ulvex
