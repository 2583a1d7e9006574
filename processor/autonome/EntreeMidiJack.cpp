/*
 * Loads the JACK library at run time and runs a MIDI input client on it. Etat::ouvre opens the
 * client without starting a server, registers "midi_in", installs process, activates, starts the
 * delivery thread and connects the physical sources. On JACK's thread, process copies each event
 * of one to three bytes into the queue file and counts drops in perdus; run drains the queue about
 * every millisecond and hands complete messages to livraison. MidiJackSelonAppareil makes an input
 * while the current device type is JACK and drops it otherwise.
 */
#include "EntreeMidiJack.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace ulvex
{

namespace
{
// The few JACK calls used, looked up in the library loaded at run time.
struct Jack
{
    void* bibliotheque = nullptr;
    decltype(&jack_client_open) clientOpen = nullptr;
    decltype(&jack_client_close) clientClose = nullptr;
    decltype(&jack_port_register) portRegister = nullptr;
    decltype(&jack_port_name) portName = nullptr;
    decltype(&jack_set_process_callback) setProcess = nullptr;
    decltype(&jack_activate) activate = nullptr;
    decltype(&jack_deactivate) deactivate = nullptr;
    decltype(&jack_port_get_buffer) portBuffer = nullptr;
    decltype(&jack_midi_get_event_count) eventCount = nullptr;
    decltype(&jack_midi_event_get) eventGet = nullptr;
    decltype(&jack_get_ports) getPorts = nullptr;
    decltype(&jack_connect) connect = nullptr;
    decltype(&jack_free) free = nullptr;

    bool charge()
    {
        // The versioned name is tried before the plain one, and the first that loads is kept.
        for (const char* nom : {"libjack.so.0", "libjack.so"})
            if ((bibliotheque = dlopen(nom, RTLD_LAZY | RTLD_LOCAL)) != nullptr) break;
        if (bibliotheque == nullptr) return false;
        auto prends = [this](auto& f, const char* nom)
        {
            // Each symbol's address is cast to the member's own function-pointer type.
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(bibliotheque, nom));
            return f != nullptr;
        };
        // Lookup stops at the first missing symbol and reports failure. The library then stays
        // loaded until the destructor closes it.
        return prends(clientOpen, "jack_client_open") && prends(clientClose, "jack_client_close") &&
               prends(portRegister, "jack_port_register") && prends(portName, "jack_port_name") &&
               prends(setProcess, "jack_set_process_callback") && prends(activate, "jack_activate") &&
               prends(deactivate, "jack_deactivate") && prends(portBuffer, "jack_port_get_buffer") &&
               prends(eventCount, "jack_midi_get_event_count") && prends(eventGet, "jack_midi_event_get") &&
               prends(getPorts, "jack_get_ports") && prends(connect, "jack_connect") &&
               prends(free, "jack_free");
    }
    ~Jack()
    {
        if (bibliotheque != nullptr) dlclose(bibliotheque);
    }
};

// One short message as it crossed the JACK thread (system exclusive is left out).
struct Octets
{
    // Three bytes hold any short message; taille says how many are in use.
    std::array<uint8_t, 3> donnees{};
    uint8_t taille = 0;
};
} // namespace

struct EntreeMidiJack::Etat : private juce::Thread
{
    Jack jack;
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    SpscQueue<Octets, 1024> file;
    std::atomic<int> perdus{0};
    Livraison livraison;

    explicit Etat(Livraison l) : juce::Thread("ULVEX JACK MIDI"), livraison(std::move(l)) {}

    bool ouvre(const char* nomClient)
    {
        if (!jack.charge()) return false;
        jack_status_t statut{};
        // JackNoStartServer makes this fail rather than launch a server when none runs.
        client = jack.clientOpen(nomClient, JackNoStartServer, &statut);
        if (client == nullptr) return false;
        port = jack.portRegister(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        // Any failure after the client opened closes it again and leaves client null, which is
        // what ouverte() reports.
        if (port == nullptr || jack.setProcess(client, &Etat::process, this) != 0 ||
            jack.activate(client) != 0)
        {
            jack.clientClose(client);
            client = nullptr;
            return false;
        }
        startThread();
        relieSources();
        return true;
    }

    // The server's physical MIDI sources, as a musician plugging a controller expects.
    void relieSources()
    {
        const char** sources =
            jack.getPorts(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsPhysical | JackPortIsOutput);
        if (sources == nullptr) return;
        // The list ends with a null entry and is released with the library's own jack_free.
        for (int i = 0; sources[i] != nullptr; ++i)
            jack.connect(client, sources[i], jack.portName(port));
        jack.free(sources);
    }

    void ferme()
    {
        if (client != nullptr)
        {
            // Deactivating first stops the process callbacks before the client closes. The
            // delivery thread is then asked to stop, waiting up to 1000 ms; this also runs when
            // the client never opened.
            jack.deactivate(client);
            jack.clientClose(client);
            client = nullptr;
        }
        stopThread(1000);
    }

    // JACK's thread: queue, nothing else.
    static int process(jack_nframes_t n, void* arg)
    {
        auto& e = *static_cast<Etat*>(arg);
        void* tampon = e.jack.portBuffer(e.port, n);
        const auto compte = e.jack.eventCount(tampon);
        for (uint32_t i = 0; i < compte; ++i)
        {
            jack_midi_event_t ev{};
            // Events that fail to read, are empty or are longer than three bytes (system
            // exclusive) are skipped.
            if (e.jack.eventGet(&ev, tampon, i) != 0 || ev.size == 0 || ev.size > 3) continue;
            Octets o;
            std::memcpy(o.donnees.data(), ev.buffer, ev.size);
            o.taille = (uint8_t)ev.size;
            // A full queue drops the message and counts it, so process never waits.
            if (!e.file.push(o)) e.perdus.fetch_add(1, std::memory_order_relaxed);
        }
        return 0;
    }

    // Ours: hands each message on about every millisecond, stamped with its arrival.
    void run() override
    {
        while (!threadShouldExit())
        {
            file.drain(
                [this](const Octets& o)
                {
                    // A message whose length differs from what its first byte calls for is
                    // dropped. For example, a note on needs 3 bytes, so a 2-byte one sent with
                    // running status is skipped.
                    const int attendus = juce::MidiMessage::getMessageLengthFromFirstByte(o.donnees[0]);
                    if (attendus != o.taille) return; // a running status or a stray byte
                    auto message = juce::MidiMessage(o.donnees.data(), o.taille,
                                                     juce::Time::getMillisecondCounterHiRes() * 0.001);
                    livraison(message);
                });
            // Sleeps about 1 ms between drains.
            wait(1);
        }
    }
};

EntreeMidiJack::EntreeMidiJack(Livraison livraison, const char* nomClient)
    : etat(std::make_unique<Etat>(std::move(livraison)))
{
    // A failed open leaves the object in place, closed.
    etat->ouvre(nomClient);
}

EntreeMidiJack::~EntreeMidiJack()
{
    etat->ferme();
}

bool EntreeMidiJack::ouverte() const
{
    return etat->client != nullptr;
}

juce::String EntreeMidiJack::nomDuPort() const
{
    return ouverte() ? juce::String(etat->jack.portName(etat->port)) : juce::String();
}

int EntreeMidiJack::perdus() const
{
    return etat->perdus.load();
}

MidiJackSelonAppareil::MidiJackSelonAppareil(juce::AudioDeviceManager& a, EntreeMidiJack::Livraison l)
    : appareils(a), livraison(std::move(l))
{
    appareils.addChangeListener(this);
    suit();
}

MidiJackSelonAppareil::~MidiJackSelonAppareil()
{
    appareils.removeChangeListener(this);
}

void MidiJackSelonAppareil::suit()
{
    // JACK counts only when a device is actually current and its type is "JACK".
    const bool jack =
        appareils.getCurrentAudioDevice() != nullptr && appareils.getCurrentAudioDeviceType() == "JACK";
    // An existing input is kept while JACK stays. A new one that fails to open is discarded, so
    // the next change notification tries again.
    if (jack && midi == nullptr)
    {
        midi = std::make_unique<EntreeMidiJack>(livraison);
        if (!midi->ouverte()) midi = nullptr;
    }
    else if (!jack)
        midi = nullptr;
}

} // namespace ulvex
