// The LV2 library's entry point: the framework's descriptor, with its run preceded by a reader of
// the host's time:Position messages. The framework's own reader keeps a position for the block that
// carries one only and reads no time:barBeat, so a host that sends its transport on change (jalv,
// Ardour) played one hit per start. The instance handle stays the framework's, so its state and
// user-interface extensions see what they expect.
#include "processor/PluginProcessor.h"
#include "processor/exportations/EntreeLv2.h"

#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstring>
#include <mutex>

// The framework's descriptor, renamed where its wrapper is compiled.
extern "C" const LV2_Descriptor* juceLv2Descriptor(uint32_t index);

namespace ulvex
{
namespace
{
struct Urids
{
    LV2_URID position = 0, frame = 0, speed = 0, bar = 0, barBeat = 0, beat = 0, beatUnit = 0,
             beatsPerBar = 0, bpm = 0, objet = 0, vide = 0, sequence = 0, flottant = 0, double_ = 0,
             entier = 0, long_ = 0;

    explicit Urids(const LV2_URID_Map& m = {})
    {
        if (m.map == nullptr) return;
        auto u = [&](const char* uri) { return m.map(m.handle, uri); };
        position = u(LV2_TIME__Position);
        frame = u(LV2_TIME__frame);
        speed = u(LV2_TIME__speed);
        bar = u(LV2_TIME__bar);
        barBeat = u(LV2_TIME__barBeat);
        beat = u(LV2_TIME__beat);
        beatUnit = u(LV2_TIME__beatUnit);
        beatsPerBar = u(LV2_TIME__beatsPerBar);
        bpm = u(LV2_TIME__beatsPerMinute);
        objet = u(LV2_ATOM__Object);
        vide = u(LV2_ATOM__Blank);
        sequence = u(LV2_ATOM__Sequence);
        flottant = u(LV2_ATOM__Float);
        double_ = u(LV2_ATOM__Double);
        entier = u(LV2_ATOM__Int);
        long_ = u(LV2_ATOM__Long);
    }

    std::optional<double> nombre(const LV2_Atom* a) const
    {
        if (a == nullptr) return std::nullopt;
        if (a->type == flottant && a->size >= sizeof(float)) return ((const LV2_Atom_Float*)a)->body;
        if (a->type == double_ && a->size >= sizeof(double)) return ((const LV2_Atom_Double*)a)->body;
        if (a->type == entier && a->size >= sizeof(int32_t)) return ((const LV2_Atom_Int*)a)->body;
        if (a->type == long_ && a->size >= sizeof(int64_t)) return (double)((const LV2_Atom_Long*)a)->body;
        return std::nullopt;
    }
};

// What the entry point keeps beside a framework instance. A fixed table, so that the audio thread
// finds its instance without a lock or an allocation.
struct Instance
{
    std::atomic<LV2_Handle> poignee{nullptr};
    UlvexAudioProcessor* processeur = nullptr;
    const LV2_Atom_Sequence* entree = nullptr;
    uint32_t portEntree = 0;
    Urids urids;
};
std::array<Instance, 64> instances;

Instance* trouve(LV2_Handle h)
{
    for (auto& i : instances)
        if (i.poignee.load(std::memory_order_acquire) == h) return &i;
    return nullptr;
}

const LV2_Descriptor& cadre()
{
    return *juceLv2Descriptor(0);
}

std::optional<MessagePosition> lisPosition(const Urids& u, const LV2_Atom_Event& e)
{
    if (e.body.type != u.objet && e.body.type != u.vide) return std::nullopt;
    const auto* o = reinterpret_cast<const LV2_Atom_Object*>(&e.body);
    if (o->body.otype != u.position) return std::nullopt;
    const LV2_Atom *speed = nullptr, *bar = nullptr, *barBeat = nullptr, *beat = nullptr, *unit = nullptr,
                   *parMesure = nullptr, *bpm = nullptr;
    lv2_atom_object_get(o, u.speed, &speed, u.bar, &bar, u.barBeat, &barBeat, u.beat, &beat, u.beatUnit,
                        &unit, u.beatsPerBar, &parMesure, u.bpm, &bpm, 0);
    MessagePosition m;
    m.frame = (int)std::clamp<int64_t>(e.time.frames, 0, 1 << 30);
    m.vitesse = u.nombre(speed);
    m.bpm = u.nombre(bpm);
    m.beat = u.nombre(beat);
    m.barBeat = u.nombre(barBeat);
    m.beatUnit = u.nombre(unit);
    m.beatsPerBar = u.nombre(parMesure);
    if (const auto b = u.nombre(bar); b && std::isfinite(*b)) m.bar = (int64_t)std::clamp(*b, -1e12, 1e12);
    return m;
}

// The host's position messages of this block, in their order, before the framework runs it.
void litTransport(Instance& i, uint32_t n)
{
    const auto* seqAtome = i.entree;
    if (seqAtome == nullptr || seqAtome->atom.type != i.urids.sequence) return;
    auto& suivi = i.processeur->getSynchro().suiviHote;
    LV2_ATOM_SEQUENCE_FOREACH(seqAtome, e)
    {
        if (e->time.frames >= (int64_t)n) break;
        if (const auto m = lisPosition(i.urids, *e)) suivi.recoit(*m);
    }
}

LV2_Handle instancie(const LV2_Descriptor* d, double rate, const char* chemin,
                     const LV2_Feature* const* features)
{
    // Instances are made one at a time so that the processor made is this instance's.
    static std::mutex creation;
    const std::lock_guard<std::mutex> verrou(creation);
    derniereCreation().store(nullptr);
    LV2_Handle h = cadre().instantiate(d, rate, chemin, features);
    auto* processeur = derniereCreation().exchange(nullptr);
    if (h == nullptr || processeur == nullptr) return h;

    const LV2_URID_Map* map = nullptr;
    for (int k = 0; features != nullptr && features[k] != nullptr; ++k)
        if (std::strcmp(features[k]->URI, LV2_URID__map) == 0) map = (const LV2_URID_Map*)features[k]->data;
    if (map == nullptr) return h;
    for (auto& i : instances)
    {
        if (i.poignee.load() != nullptr) continue;
        i.processeur = processeur;
        i.entree = nullptr;
        // The framework numbers the audio ports first, then the atom input.
        i.portEntree =
            (uint32_t)(processeur->getTotalNumInputChannels() + processeur->getTotalNumOutputChannels());
        i.urids = Urids(*map);
        processeur->getSynchro().hoteParMessages = true;
        i.poignee.store(h, std::memory_order_release);
        break; // a host with more instances than the table plays the others as before
    }
    return h;
}

void connecte(LV2_Handle h, uint32_t port, void* data)
{
    if (auto* i = trouve(h); i != nullptr && port == i->portEntree)
        i->entree = static_cast<const LV2_Atom_Sequence*>(data);
    cadre().connect_port(h, port, data);
}

void joue(LV2_Handle h, uint32_t n)
{
    if (auto* i = trouve(h)) litTransport(*i, n);
    cadre().run(h, n);
}

void libere(LV2_Handle h)
{
    // The slot is freed first: the next instance may be given the same address.
    if (auto* i = trouve(h)) i->poignee.store(nullptr, std::memory_order_release);
    cadre().cleanup(h);
}
} // namespace
} // namespace ulvex

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    if (index != 0 || juceLv2Descriptor(0) == nullptr) return nullptr;
    static const LV2_Descriptor descripteur = []
    {
        LV2_Descriptor d = ulvex::cadre();
        d.instantiate = ulvex::instancie;
        d.connect_port = ulvex::connecte;
        d.run = ulvex::joue;
        d.cleanup = ulvex::libere;
        return d;
    }();
    return &descripteur;
}
