/*
 * Hosts the built LV2 plug-in for tests through lilv. HoteLv2 loads the bundle into a lilv world,
 * finds the plug-in by URI and keeps a locked URID map that every instance it makes shares.
 * instancie passes the map, unmap, options and bounded-block features to the plug-in, connects
 * each port to a buffer the Instance owns, and activates it. Each bloc call forges the atom input
 * sequence, resets the atom output's capacity, runs the plug-in and appends the first two audio
 * outputs to gauche and droite. State goes through lilv as Turtle text and presets are found by
 * label; an Instance reads its host's world and map, so it must be destroyed before its HoteLv2.
 */
#include "HoteLv2.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <cstring>

namespace ulvex::test
{

namespace
{
// Adapts lilv's C map callback to urid(); the handle is the HoteLv2 that the constructor stores in
// mapper.
LV2_URID carte(LV2_URID_Map_Handle h, const char* uri)
{
    return static_cast<HoteLv2*>(h)->urid(uri);
}
} // namespace

LV2_URID HoteLv2::urid(const std::string& uri)
{
    // Hosts map from their audio thread and their state thread at once.
    const std::lock_guard<std::mutex> garde(verrouUrids);
    // A URI already seen keeps its number, so mapping the same URI twice gives the same URID.
    if (const auto it = urids.find(uri); it != urids.end()) return it->second;
    noms.push_back(uri);
    // IDs start at 1 and equal the name's position in noms plus one, which the unmap lambda relies
    // on; 0 stays unused, as LV2 reserves it for no URID. Example: the first URI gets 1 and is
    // stored as noms[0].
    return urids[uri] = (LV2_URID)noms.size();
}

HoteLv2::HoteLv2(const std::string& bundle, const std::string& uri)
{
    mapper = {this, carte};
    unmapper = {this,
                [](LV2_URID_Unmap_Handle h, LV2_URID u) -> const char*
                {
                    auto* moi = static_cast<HoteLv2*>(h);
                    const std::lock_guard<std::mutex> garde(moi->verrouUrids);
                    // Zero or unknown IDs unmap to nullptr; the returned pointer stays valid after
                    // the lock is released because a deque never moves its elements on push_back.
                    return u >= 1 && u <= moi->noms.size() ? moi->noms[u - 1].c_str() : nullptr;
                }};
    world = lilv_world_new();
    lilv_world_load_specifications(world);
    lilv_world_load_plugin_classes(world);
    // lilv takes a bundle as a directory URI ending in a slash, hence the appended '/'.
    auto* chemin = lilv_new_file_uri(world, nullptr, (bundle + "/").c_str());
    lilv_world_load_bundle(world, chemin);
    lilv_node_free(chemin);
    auto* u = lilv_new_uri(world, uri.c_str());
    // Stays nullptr when the bundle holds no plug-in with this URI; trouve() reports that.
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), u);
    lilv_node_free(u);
}

HoteLv2::~HoteLv2()
{
    // Freeing the world also invalidates plugin, so every Instance must be gone before this runs.
    lilv_world_free(world);
}

std::unique_ptr<HoteLv2::Instance> HoteLv2::instancie(double rate, int maxBloc)
{
    auto i = std::make_unique<Instance>();
    i->hote = this;
    i->rate = rate;
    i->maxBloc = maxBloc;
    // The option values and features are static, so the pointers handed to the plug-in outlive
    // this call; each instancie overwrites them with its own rate and block size.
    static int32_t maxi, mini = 0;
    static float taux;
    maxi = maxBloc;
    taux = (float)rate;
    const LV2_URID entier = urid(LV2_ATOM__Int), reel = urid(LV2_ATOM__Float);
    static LV2_Options_Option options[4];
    options[0] = {LV2_OPTIONS_INSTANCE, 0,      urid(LV2_BUF_SIZE__maxBlockLength),
                  sizeof(int32_t),      entier, &maxi};
    options[1] = {LV2_OPTIONS_INSTANCE, 0,      urid(LV2_BUF_SIZE__minBlockLength),
                  sizeof(int32_t),      entier, &mini};
    options[2] = {LV2_OPTIONS_INSTANCE, 0, urid(LV2_PARAMETERS__sampleRate), sizeof(float), reel, &taux};
    // A zeroed entry ends the options array.
    options[3] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    static LV2_Feature fMap, fUnmap, fOptions, fBorne;
    fMap = {LV2_URID__map, &mapper};
    fUnmap = {LV2_URID__unmap, &unmapper};
    fOptions = {LV2_OPTIONS__options, options};
    fBorne = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* features[] = {&fMap, &fUnmap, &fOptions, &fBorne, nullptr};
    i->instance = lilv_plugin_instantiate(plugin, rate, features);
    // On failure the Instance is dropped while instance is still null, which its destructor
    // checks.
    if (i->instance == nullptr) return nullptr;

    i->nbPorts = lilv_plugin_get_num_ports(plugin);
    auto* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    auto* atome = lilv_new_uri(world, LV2_ATOM__AtomPort);
    auto* entreeN = lilv_new_uri(world, LV2_CORE__InputPort);
    auto* controle = lilv_new_uri(world, LV2_CORE__ControlPort);
    // Sized to the port count up front and never resized, so &controles[p] stays valid and the
    // index matches the port index; each atom buffer holds 8192 × 8 = 65536 bytes.
    i->controles.assign(i->nbPorts, 0.0f);
    i->entree.assign(8192, 0);
    i->sortieAtome.assign(8192, 0);
    for (uint32_t p = 0; p < i->nbPorts; ++p)
    {
        const auto* port = lilv_plugin_get_port_by_index(plugin, p);
        if (lilv_port_is_a(plugin, port, audio))
        {
            // Every audio port is taken as an output; when sorties grows, the inner vectors are
            // moved with their buffers, so pointers already connected stay valid.
            i->sorties.emplace_back((size_t)maxBloc, 0.0f);
            lilv_instance_connect_port(i->instance, p, i->sorties.back().data());
        }
        else if (lilv_port_is_a(plugin, port, atome))
            lilv_instance_connect_port(i->instance, p,
                                       lilv_port_is_a(plugin, port, entreeN) ? i->entree.data()
                                                                             : i->sortieAtome.data());
        else if (lilv_port_is_a(plugin, port, controle))
        {
            // Every control port at its default, as a host leaves it (an "enabled" port is on).
            LilvNode* defaut = nullptr;
            lilv_port_get_range(plugin, port, &defaut, nullptr, nullptr);
            // A port with no default starts at 0.
            i->controles[p] = defaut != nullptr ? lilv_node_as_float(defaut) : 0.0f;
            lilv_node_free(defaut);
            lilv_instance_connect_port(i->instance, p, &i->controles[p]);
        }
    }
    for (auto* n : {audio, atome, entreeN, controle})
        lilv_node_free(n);
    // The returned instance is already active, so bloc can run at once.
    i->active(true);
    return i;
}

HoteLv2::Instance::~Instance()
{
    if (instance == nullptr) return;
    // Deactivates only if active, so a plug-in is never deactivated twice.
    active(false);
    lilv_instance_free(instance);
}

void HoteLv2::Instance::active(bool on)
{
    // A repeated call with the same value does nothing, which keeps activate and deactivate
    // paired.
    if (on == actif) return;
    actif = on;
    if (on)
        lilv_instance_activate(instance);
    else
        lilv_instance_deactivate(instance);
}

void HoteLv2::Instance::forgePosition(LV2_Atom_Forge& forge, const Transport& t)
{
    LV2_Atom_Forge_Frame objet;
    // An object with id 0 and type time:Position; key/value pairs follow until the pop closes it.
    lv2_atom_forge_object(&forge, &objet, 0, hote->urid(LV2_TIME__Position));
    lv2_atom_forge_key(&forge, hote->urid(LV2_TIME__frame));
    lv2_atom_forge_long(&forge, t.frame);
    lv2_atom_forge_key(&forge, hote->urid(LV2_TIME__speed));
    lv2_atom_forge_float(&forge, t.vitesse);
    lv2_atom_forge_key(&forge, hote->urid(LV2_TIME__barBeat));
    lv2_atom_forge_float(&forge, t.barBeat);
    lv2_atom_forge_key(&forge, hote->urid(LV2_TIME__bar));
    lv2_atom_forge_long(&forge, t.bar);
    // time:beat is written only when the Transport carries it, so a host that sends only bar and
    // barBeat can be mimicked.
    if (t.beat)
    {
        lv2_atom_forge_key(&forge, hote->urid(LV2_TIME__beat));
        lv2_atom_forge_double(&forge, *t.beat);
    }
    lv2_atom_forge_key(&forge, hote->urid(LV2_TIME__beatUnit));
    // The signature is always 4/4.
    lv2_atom_forge_int(&forge, 4);
    lv2_atom_forge_key(&forge, hote->urid(LV2_TIME__beatsPerBar));
    lv2_atom_forge_float(&forge, 4.0f);
    lv2_atom_forge_key(&forge, hote->urid(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&forge, t.bpm);
    lv2_atom_forge_pop(&forge, &objet);
}

void HoteLv2::Instance::bloc(int n, const std::vector<Evenement>& evenements)
{
    // The input sequence: MIDI events and parameter messages, in frame order.
    LV2_Atom_Forge forge;
    LV2_URID_Map* map = &hote->mapper;
    // The forge is rebuilt over entree's full byte size on every block, so each block's sequence
    // replaces the previous one.
    lv2_atom_forge_init(&forge, map);
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(entree.data()), entree.size() * 8);
    LV2_Atom_Forge_Frame sequence;
    // Unit 0 means event times are frames within this block; the caller must give the events in
    // frame order.
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    for (const auto& e : evenements)
    {
        lv2_atom_forge_frame_time(&forge, e.frame);
        // An event is MIDI when it has bytes, otherwise a position when transport is set,
        // otherwise a patch:Set of parametre to valeur.
        if (!e.midi.empty())
        {
            lv2_atom_forge_atom(&forge, (uint32_t)e.midi.size(), hote->urid(LV2_MIDI__MidiEvent));
            lv2_atom_forge_write(&forge, e.midi.data(), (uint32_t)e.midi.size());
            continue;
        }
        if (e.transport)
        {
            forgePosition(forge, *e.transport);
            continue;
        }
        LV2_Atom_Forge_Frame objet;
        lv2_atom_forge_object(&forge, &objet, 0, hote->urid(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge, hote->urid(LV2_PATCH__property));
        // parametre is mapped as a full URI, as the tests give it, e.g. the plug-in URI followed
        // by ":seq_bpm".
        lv2_atom_forge_urid(&forge, hote->urid(e.parametre));
        lv2_atom_forge_key(&forge, hote->urid(LV2_PATCH__value));
        lv2_atom_forge_float(&forge, e.valeur);
        lv2_atom_forge_pop(&forge, &objet);
    }
    lv2_atom_forge_pop(&forge, &sequence);
    auto* sortie = reinterpret_cast<LV2_Atom*>(sortieAtome.data());
    // Before each run, the output atom is reset to a Chunk whose size is the buffer's capacity,
    // which is how an LV2 host tells the plug-in how much it may write.
    sortie->size = (uint32_t)(sortieAtome.size() * 8 - sizeof(LV2_Atom));
    sortie->type = hote->urid(LV2_ATOM__Chunk);

    lilv_instance_run(instance, (uint32_t)n);
    // Only the first two audio ports are kept; n must not exceed maxBloc, the length of each
    // output buffer.
    gauche.insert(gauche.end(), sorties[0].begin(), sorties[0].begin() + n);
    droite.insert(droite.end(), sorties[1].begin(), sorties[1].begin() + n);
}

std::string HoteLv2::Instance::sauveEtat()
{
    // Asks for plain, portable data and gives no file directories, as for a session file that
    // moves between machines.
    auto* etat = lilv_state_new_from_instance(hote->plugin, instance, &hote->mapper, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr,
                                              LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    // An empty string means the state could not be captured.
    if (etat == nullptr) return {};
    // The subject URI is fixed, so two saves of the same state give the same text.
    char* texte =
        lilv_state_to_string(hote->world, &hote->mapper, &hote->unmapper, etat, "urn:ulvex:etat", nullptr);
    std::string out = texte != nullptr ? texte : "";
    lilv_free(texte);
    lilv_state_free(etat);
    return out;
}

bool HoteLv2::Instance::restaureEtat(const std::string& turtle)
{
    auto* etat = lilv_state_new_from_string(hote->world, &hote->mapper, turtle.c_str());
    if (etat == nullptr) return false;
    // No set-value callback is given, so port values are not taken from the state; true is
    // returned once the text parses, whatever the plug-in does with it.
    lilv_state_restore(etat, instance, nullptr, nullptr, 0, nullptr);
    lilv_state_free(etat);
    return true;
}

namespace
{
// Calls f(preset node, label) for every preset of the plug-in.
template <typename F> void pourChaquePreset(LilvWorld* world, const LilvPlugin* plugin, F&& f)
{
    // Presets are the resources related to the plug-in that have the presets#Preset class.
    auto* classe = lilv_new_uri(world, "http://lv2plug.in/ns/ext/presets#Preset");
    auto* etiquette = lilv_new_uri(world, "http://www.w3.org/2000/01/rdf-schema#label");
    auto* liste = lilv_plugin_get_related(plugin, classe);
    LILV_FOREACH(nodes, it, liste)
    {
        const auto* preset = lilv_nodes_get(liste, it);
        // Each preset's data is loaded before its label is read, since the bundle may describe it
        // in a separate file; a preset without a label is skipped.
        lilv_world_load_resource(world, preset);
        auto* label = lilv_world_get(world, preset, etiquette, nullptr);
        if (label != nullptr) f(preset, std::string(lilv_node_as_string(label)));
        lilv_node_free(label);
    }
    lilv_nodes_free(liste);
    lilv_node_free(etiquette);
    lilv_node_free(classe);
}
} // namespace

std::vector<std::string> HoteLv2::presets()
{
    std::vector<std::string> out;
    // Labels come in lilv's order, unsorted.
    pourChaquePreset(world, plugin, [&](const LilvNode*, const std::string& label) { out.push_back(label); });
    return out;
}

bool HoteLv2::Instance::chargePreset(const std::string& label)
{
    bool trouve = false;
    pourChaquePreset(hote->world, hote->plugin,
                     [&](const LilvNode* preset, const std::string& nom)
                     {
                         // Only the first preset with this label whose state loads is applied;
                         // later duplicates are ignored.
                         if (nom != label || trouve) return;
                         auto* etat = lilv_state_new_from_world(hote->world, &hote->mapper, preset);
                         if (etat == nullptr) return;
                         lilv_state_restore(etat, instance, nullptr, nullptr, 0, nullptr);
                         lilv_state_free(etat);
                         trouve = true;
                     });
    // False when no preset has the label or none of them could be loaded.
    return trouve;
}

} // namespace ulvex::test
