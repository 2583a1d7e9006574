// The standalone's audio through a running JACK server (a dummy one, started by the "jack.dummy"
// test); skipped when none was started for it.
#include "MaisonTemporaire.h"
#include "pelmar/autonome/HoteStandalone.h"
#include "processor/PluginProcessor.h"
#include "processor/autonome/ChoixSortie.h"
#include "processor/autonome/FenetreAutonome.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>

using namespace ulvex;

namespace
{
// Counts the device's calls on their way to the player.
struct Compteur : juce::AudioIODeviceCallback
{
    // The callback every call is forwarded to, held by reference, so it must outlive the counter.
    // In the test it does: the player is declared before the counter.
    juce::AudioIODeviceCallback& suite;
    // Atomic because the device's audio thread increments it while the test thread reads it.
    std::atomic<int> appels{0};
    explicit Compteur(juce::AudioIODeviceCallback& s) : suite(s) {}
    void audioDeviceIOCallbackWithContext(const float* const* in, int nIn, float* const* out, int nOut, int n,
                                          const juce::AudioIODeviceCallbackContext& c) override
    {
        // Counts first, then forwards every argument unchanged, so the player processes exactly as
        // it would if registered directly.
        ++appels;
        suite.audioDeviceIOCallbackWithContext(in, nIn, out, nOut, n, c);
    }
    // Start and stop are forwarded too, so the player prepares and releases its processor as it
    // would without the counter in between.
    void audioDeviceAboutToStart(juce::AudioIODevice* d) override { suite.audioDeviceAboutToStart(d); }
    void audioDeviceStopped() override { suite.audioDeviceStopped(); }
};
// Quotes the server name for failure messages: JACK_DEFAULT_SERVER, or "default" when unset,
// giving 'default'.
juce::String jackServeur()
{
    return "'" + juce::SystemStats::getEnvironmentVariable("JACK_DEFAULT_SERVER", "default") + "'";
}

// A JACK client of the test's that plays one MIDI message into a port once connected.
struct Emetteur
{
    // Stays null when jack_client_open fails; relie and the destructor check it before use.
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    // pret is set by relie once the port is connected; envoye is set by the process callback when
    // it writes the message. Nothing is written before pret is true.
    std::atomic<bool> envoye{false}, pret{false};
    // Room for one three-byte message such as a note-on; a shorter message leaves the trailing
    // bytes zero.
    uint8_t octets[3]{};

    explicit Emetteur(std::initializer_list<uint8_t> message)
    {
        std::copy(message.begin(), message.end(), octets);
        // JackNoStartServer makes the open fail instead of launching a server, so the test only
        // ever talks to the server already running.
        client = jack_client_open("ulvex-test-emetteur", JackNoStartServer, nullptr);
        if (client == nullptr) return;
        port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        // The callback gets this object as its argument, so the object must stay in place while
        // the client is active; closing the client in the destructor stops the callbacks.
        jack_set_process_callback(client, &Emetteur::process, this);
        jack_activate(client);
    }
    ~Emetteur()
    {
        if (client != nullptr) jack_client_close(client);
    }
    bool relie(const char* destination)
    {
        // jack_connect returns 0 on success; it links this client's output port to the named
        // destination.
        const bool ok = client != nullptr && jack_connect(client, jack_port_name(port), destination) == 0;
        // The message is written only after a successful connection, so it is not played into an
        // unconnected port.
        pret = ok;
        return ok;
    }
    static int process(jack_nframes_t n, void* arg)
    {
        auto& e = *static_cast<Emetteur*>(arg);
        void* tampon = jack_port_get_buffer(e.port, n);
        // Cleared every period, so the message occupies exactly one period's buffer.
        jack_midi_clear_buffer(tampon);
        // exchange(true) lets only the first ready period write: it returns false once and sets
        // the flag. The event sits at frame 0.
        if (e.pret.load() && !e.envoye.exchange(true)) jack_midi_event_write(tampon, 0, e.octets, 3);
        return 0;
    }
};

// True unless ULVEX_TEST_JACK is set to something non-empty.
bool sansServeurDeTest()
{
    return juce::SystemStats::getEnvironmentVariable("ULVEX_TEST_JACK", {}).isEmpty();
}
} // namespace

TEST(Jack, AFreshStandalonePlaysThroughTheRunningServer)
{
    if (sansServeurDeTest()) GTEST_SKIP() << "needs the dummy JACK server of the jack.dummy test";
    test::MaisonTemporaire maison;
    pelmar::hoteStandalone().vide();
    juce::PropertySet reglages; // fresh: no device chosen yet
    {
        // Scoped so the window and its device are destroyed before the host is emptied below.
        StandaloneFilterWindow fenetre("ULVEX", juce::Colours::black, &reglages, false, false);
        auto& appareils = fenetre.getPluginHolder()->deviceManager;
        // With nothing saved in the settings, the window picks the JACK device type on its own
        // when a server is up.
        EXPECT_EQ(appareils.getCurrentAudioDeviceType(), "JACK")
            << "with the server " << jackServeur() << " up";
        EXPECT_TRUE(sortieOuverte(appareils));
        fenetre.getPluginHolder()->stopPlaying();
    }
    pelmar::hoteStandalone().vide();
}

TEST(Jack, TheStandaloneJoinsARunningServer)
{
    if (sansServeurDeTest()) GTEST_SKIP() << "needs the dummy JACK server of the jack.dummy test";
    test::MaisonTemporaire maison;
    // The wrapper type is set only for this construction and reset right after, so only this
    // processor takes itself for a standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<UlvexAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    p->setAutoService(false);
    p->disableNonMainBuses();

    // The device types exist only once the manager is initialised: choose among them then (ALSA
    // lists devices too where its plug-ins are installed, and would be taken first).
    juce::AudioDeviceManager appareils;
    appareils.initialise(0, 2, nullptr, false); // its own default may be an ALSA device that fails
    // ASSERT ends the test here if the chosen output is not JACK's system device.
    ASSERT_EQ(choisitSortieAudio(appareils), "JACK: system")
        << "the instrument could not reach the JACK server " << jackServeur();
    auto* appareil = appareils.getCurrentAudioDevice();
    ASSERT_NE(appareil, nullptr);
    EXPECT_EQ(appareil->getTypeName(), "JACK");
    juce::AudioProcessorPlayer joueur;
    joueur.setProcessor(p.get());
    // Inserted between the device and the player, so device calls reach the processor and are
    // counted on the way.
    Compteur compteur(joueur);
    appareils.addAudioCallback(&compteur);
    p->transportLocal(true);
    // 1.5 s with more than 50 calls means the calls arrived, on average, at least every 30 ms.
    juce::Thread::sleep(1500);
    EXPECT_GT(compteur.appels.load(), 50) << "the server calls the instrument";
    EXPECT_FALSE(p->horlogeActive()) << "the silent clock stands aside";
    EXPECT_TRUE(p->getSequencer().running.load());
    p->timerCallback();
    int numero = 0;
    EXPECT_NE(p->statutProcesseur(numero), "NO AUDIO");
    // Removed before the player drops the processor and the device closes, so no late call reaches
    // a processor that has been released.
    appareils.removeAudioCallback(&compteur);
    joueur.setProcessor(nullptr);
    appareils.closeAudioDevice();
}

TEST(Jack, MidiThroughJackPlaysTheStandalone)
{
    if (sansServeurDeTest()) GTEST_SKIP() << "needs the dummy JACK server of the jack.dummy test";
    test::MaisonTemporaire maison;
    pelmar::hoteStandalone().vide();
    juce::PropertySet reglages;
    {
        StandaloneFilterWindow fenetre("ULVEX", juce::Colours::black, &reglages, false, false);
        auto* p = dynamic_cast<UlvexAudioProcessor*>(fenetre.getAudioProcessor());
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(fenetre.getPluginHolder()->deviceManager.getCurrentAudioDeviceType(), "JACK");
        Emetteur emetteur({0x90, 64, 100}); // note 64 on channel 1: track 1
        // Names the standalone's JACK MIDI input port; the connection fails if no such port
        // exists.
        ASSERT_TRUE(emetteur.relie("ULVEX MIDI:midi_in")) << "the standalone has a JACK MIDI input";
        // Pumps the message loop in 10 ms slices, at most 300 times, about 3 s in all, and stops
        // as soon as track 1's last note is 64.
        for (int i = 0; i < 300 && p->derniereNote(0) != 64; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        // Checks whether the emitter wrote the event, so a send failure can be told apart from a
        // delivery failure.
        EXPECT_TRUE(emetteur.envoye.load());
        EXPECT_EQ(p->derniereNote(0), 64) << "the note reached track 1";
        fenetre.getPluginHolder()->stopPlaying();
    }
    pelmar::hoteStandalone().vide();
}
