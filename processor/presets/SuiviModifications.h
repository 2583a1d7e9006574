#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace ulvex
{

// Whether the instrument still holds what its preset file holds (message thread). Every change
// raises the revision: the service tick reports the parameters' fingerprint and the undo
// comparison, edits of stored patterns report themselves. A load or a save makes the current
// revision the clean one; the standalone's saver follows the revision too. The state calls of a
// host may come from another thread: they and the service tick take turns under the state lock,
// and the faceplate only reads.
class SuiviModifications
{
public:
    // The parameters as the service tick sees them; a different fingerprint is a change.
    void releve(const juce::Array<juce::AudioProcessorParameter*>& parametres)
    {
        const auto e = empreinte(parametres);
        if (aEmpreinte && e != derniere) ++rev;
        derniere = e;
        aEmpreinte = true;
    }
    void signale() { ++rev; }
    // The state now is the preset's: a load, a save, a new document.
    void propre(const juce::Array<juce::AudioProcessorParameter*>& parametres)
    {
        derniere = empreinte(parametres);
        aEmpreinte = true;
        revPropre.store(rev.load());
        force = false;
    }
    // Restored as changed (a saved state that had unsaved edits).
    void forceModifie()
    {
        force = true;
        ++rev;
    }
    bool modifie() const { return force.load() || rev.load() != revPropre.load(); }
    uint64_t revision() const { return rev.load(); }

    // Every parameter's value but the transport's (playing, the pattern that plays and its
    // switch, which are no edits), hashed.
    static uint64_t empreinte(const juce::Array<juce::AudioProcessorParameter*>& parametres);

private:
    std::atomic<uint64_t> rev{0}, revPropre{0};
    std::atomic<bool> force{false};
    uint64_t derniere = 0;
    bool aEmpreinte = false;
};

} // namespace ulvex
