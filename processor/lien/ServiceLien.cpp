#include "processor/PluginProcessor.h"

namespace ulvex
{

namespace
{
void poseParametre(juce::AudioProcessorValueTreeState& tree, const char* id, float plain)
{
    if (auto* p = tree.getParameter(id)) p->setValueNotifyingHost(p->convertTo0to1(plain));
}
} // namespace

bool UlvexAudioProcessor::estHeberge() const
{
    return wrapperType != wrapperType_Undefined && wrapperType != wrapperType_Standalone;
}

void UlvexAudioProcessor::installeRappelLien()
{
    // Link thread: only the sequencer's atomics change here. A peer's start lands at its wall-clock
    // time, so instances started together play their first step together.
    patternLink.rappelTransport = [this](bool play, int64_t depart)
    {
        if (vue.songMode.load() || estHeberge()) return;
        if (play && sequencer.running.load())
        {
            // A member starting while we play joins us: it is told our tempo and bar line.
            patternLink.reponseDemandee.store(true);
            return;
        }
        sequencer.scheduledStart.store(play && depart > 0 ? depart : 0);
        sequencer.localPlay.store(play);
    };
    const auto& range = tree->getParameterRange(ParamIds::seqBpm);
    patternLink.tempoMin = range.start;
    patternLink.tempoMax = range.end;
}

bool UlvexAudioProcessor::setLink(bool on)
{
    const juce::ScopedLock etat(verrouEtat);
    if (!on)
    {
        patternLink.arreter();
        return false;
    }
    // What plays now counts as sent: switching on broadcasts nothing.
    dernierMotifEnvoye = juce::jlimit(0, seq::kNumPatterns - 1, juce::roundToInt(patternSelectRaw->load()));
    dernierTempoEnvoye = seqBpmRaw->load();
    return patternLink.demarrer();
}

int UlvexAudioProcessor::motifLocalPourLien() const
{
    if (vue.songMode.load())
        return banqueMotifs.currentSongPattern >= 0 ? banqueMotifs.currentSongPattern
                                                    : vue.currentPattern.load();
    return juce::jlimit(0, seq::kNumPatterns - 1, juce::roundToInt(patternSelectRaw->load()));
}

void UlvexAudioProcessor::serviceLink()
{
    servirAblLink();
    if (!patternLink.actif()) return;
    const bool chanson = vue.songMode.load();
    const int local = motifLocalPourLien();
    bool recu = false;
    prendMotifRecu(chanson, local, recu);
    prendTempoRecu(recu);
    prendBarreRecue(recu);
    prendTransportRecu(chanson, recu);
    if (patternLink.reponseDemandee.exchange(false)) envoieTempoEtBarre();
    if (recu) return;

    if (local != dernierMotifEnvoye)
    {
        patternLink.envoyer(local);
        dernierMotifEnvoye = local;
        ++lienEnvoyes;
    }
    const float bpm = seqBpmRaw->load();
    if (std::abs(bpm - dernierTempoEnvoye) > 0.005f)
    {
        patternLink.envoyerTempo(bpm);
        dernierTempoEnvoye = bpm;
        barreAEnvoyerA = sequencer.running.load() ? bpm : 0.0f;
        ++lienEnvoyes;
    }
    // Our tempo change is followed by our bar line once our sequencer plays it: members keep our
    // phase through a ramp.
    const auto phase = sequencer.phaseGroupe.derniere();
    if (barreAEnvoyerA > 0.0f && phase && sequencer.running.load() &&
        std::abs(phase->bpm - barreAEnvoyerA) < 0.005)
    {
        patternLink.envoyerBarre(seq::PhaseGroupe::barreDe(*phase));
        barreAEnvoyerA = 0.0f;
        ++lienEnvoyes;
    }
}

void UlvexAudioProcessor::envoieTempoEtBarre()
{
    const auto phase = sequencer.phaseGroupe.derniere();
    if (!phase || !sequencer.running.load()) return;
    patternLink.envoyerTempo(phase->bpm);
    patternLink.envoyerBarre(seq::PhaseGroupe::barreDe(*phase));
    lienEnvoyes += 2;
}

void UlvexAudioProcessor::prendBarreRecue(bool& recu)
{
    const int64_t barre = patternLink.barreRecue.exchange(0);
    if (barre == 0) return;
    recu = true;
    if (vue.songMode.load() || estHeberge()) return;
    const double dit = patternLink.tempoDeLaBarre.load();
    const double tempo = dit > 0.0 ? dit : (double)seqBpmRaw->load();
    if (sequencer.running.load())
    {
        sequencer.phaseGroupe.rejoins(barre, tempo);
        return;
    }
    // A start still waiting moves to the member's first bar line far enough ahead to be met.
    int64_t attendu = sequencer.scheduledStart.load();
    if (attendu == 0) return;
    sequencer.scheduledStart.compare_exchange_strong(
        attendu, seq::PhaseGroupe::barreSuivante(barre, tempo, maintenantNs() + 20'000'000));
}

void UlvexAudioProcessor::prendMotifRecu(bool chanson, int local, bool& recu)
{
    const int motif = patternLink.motifRecu.exchange(-1);
    if (motif < 0) return;
    recu = true;
    if (chanson) return; // the song decides what plays
    // Through the parameter a user would move: this instance switches by its own rules.
    dernierMotifEnvoye = motif;
    if (motif != local) poseParametre(*tree, ParamIds::patternSelect, (float)motif);
}

void UlvexAudioProcessor::prendTempoRecu(bool& recu)
{
    const double tempo = patternLink.tempoRecu.exchange(-1.0);
    if (tempo <= 0.0) return;
    recu = true;
    poseParametre(*tree, ParamIds::seqBpm, (float)tempo);
    dernierTempoEnvoye = seqBpmRaw->load(); // as the parameter holds it, so it never echoes
}

void UlvexAudioProcessor::prendTransportRecu(bool chanson, bool& recu)
{
    const int transport = patternLink.transportRecu.exchange(-1);
    if (transport < 0) return;
    recu = true;
    if (!chanson || estHeberge()) return; // outside the song the link thread started it already
    if (transport == 1)
    {
        sequencer.scheduledStart.store(std::max<int64_t>(0, patternLink.departRecu.load()));
        vue.songPlaying.store(true);
        sequencer.localPlay.store(true);
    }
    else
        setSongPlaying(false);
}

} // namespace ulvex
