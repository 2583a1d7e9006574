#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ulvex::test
{

// A small LV2 host on lilv: the features the bundle requires, the atom input for MIDI and
// parameter messages, and every audio output connected.
class HoteLv2
{
public:
    // bundle: the ".lv2" folder; uri: the plug-in's URI.
    HoteLv2(const std::string& bundle, const std::string& uri);
    ~HoteLv2();
    bool trouve() const { return plugin != nullptr; }

    struct Instance;
    std::unique_ptr<Instance> instancie(double rate, int maxBloc);

    LV2_URID urid(const std::string& uri);
    // The presets the bundle describes, by label, as hosts list them.
    std::vector<std::string> presets();
    const LilvPlugin* plugin = nullptr;
    LilvWorld* world = nullptr;

private:
    std::mutex verrouUrids;
    std::map<std::string, LV2_URID> urids;
    std::deque<std::string> noms; // stable addresses: unmapped names are read after the lock
    LV2_URID_Map mapper{};
    LV2_URID_Unmap unmapper{};
    friend struct Instance;
};

struct HoteLv2::Instance
{
    // A time:Position message as jalv and Ardour send it (frame, speed, bar, barBeat, the
    // signature and the tempo), with time:beat only when `beat` is set.
    struct Transport
    {
        int64_t frame = 0; // the host's transport frame
        float vitesse = 1.0f;
        float bpm = 120.0f;
        int64_t bar = 0;
        float barBeat = 0.0f;
        std::optional<double> beat;
    };
    struct Evenement
    {
        int frame;
        std::vector<uint8_t> midi; // a MIDI message, or nothing for a parameter message
        std::string parametre;     // set a parameter (its symbol) to `valeur` instead
        float valeur = 0.0f;
        std::optional<Transport> transport; // a position message instead
    };
    // Runs one block of n frames (0..maxBloc) with these events; the main outputs gain n frames.
    void bloc(int n, const std::vector<Evenement>& evenements);
    void active(bool on);
    // The plug-in's state, saved as the host's own session file would hold it (Turtle text).
    std::string sauveEtat();
    bool restaureEtat(const std::string& turtle);
    // Chooses a preset of the bundle by its label, as a host's preset menu does.
    bool chargePreset(const std::string& label);

    std::vector<float> gauche, droite;
    LilvInstance* instance = nullptr;
    HoteLv2* hote = nullptr;
    double rate = 48000.0;
    int maxBloc = 0;
    std::vector<std::vector<float>> sorties;
    std::vector<uint64_t> entree, sortieAtome; // 8-byte aligned atom buffers
    std::vector<float> controles;              // one value per port; used by the control ports only
    uint32_t nbPorts = 0;
    bool actif = false;
    ~Instance();

private:
    void forgePosition(LV2_Atom_Forge& forge, const Transport& t);
};

} // namespace ulvex::test
