/*
 * Switches Ableton Link on and off in the standalone application, exposes that switch through the
 * standalone host's callbacks, and on each service tick hands the tempo parameter, the audio
 * thread's last Link tempo and the peer count to EchangeTempo, then applies its push or its set.
 */
#include "processor/PluginProcessor.h"

#include "pelmar/autonome/HoteStandalone.h"

namespace ulvex
{

void UlvexAudioProcessor::setAblLink(bool on)
{
    if (!synchro.autonome) return; // a plug-in follows its host's transport
    synchro.ablActif.store(on);
    // The exchange is reset before Link joins the group, so its grace period counts from the
    // switch.
    if (on)
        echangeTempo.commence();
    else
        echangeTempo.arrete();
    synchro.linkSync.setEnabled(on);
}

void UlvexAudioProcessor::prepareHoteStandalone()
{
    if (!synchro.autonome) return;
    auto& hote = pelmar::hoteStandalone();
    hote.proprietaire = this;
    hote.linkDisponible = [] { return true; };
    hote.linkActif = [this] { return ablActif(); };
    hote.basculerLink = [this](bool on) { setAblLink(on); };
    hote.nombrePairs = [this] { return nombrePairs(); };
}

void UlvexAudioProcessor::servirAblLink()
{
    if (!synchro.autonome || !synchro.ablActif.load()) return;
    if (const auto& latence = pelmar::hoteStandalone().latenceSortie)
        synchro.linkSync.setLatenceSortie(latence()); // JACK's can change as ports connect
    const auto action =
        echangeTempo.pas(seqBpmRaw->load(), synchro.dernierTempoLink.load(), synchro.linkSync.numPeers());
    if (action.pousse) synchro.linkSync.setTempo(*action.pousse);
    if (action.pose)
        if (auto* p = tree->getParameter(ParamIds::seqBpm))
            p->setValueNotifyingHost(p->convertTo0to1((float)*action.pose));
    // Rereading the parameter means a value it stores differently from what was set is not taken,
    // on the next tick, for a user move and pushed back to the group.
    if (echangeTempo.dernierPousse)
        echangeTempo.dernierPousse = seqBpmRaw->load(); // as the parameter holds it
}

} // namespace ulvex
