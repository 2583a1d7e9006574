#pragma once

#include "processor/motifs/SonCommun.h"
#include "sequencer/Pattern.h"

#include <deque>
#include <memory>

namespace ulvex
{

// One picture of what the user edits: the current pattern (runtime fields cleared, the values of
// its locked slots folded in), the song and the shared sound.
struct Instantane
{
    int index = 0;
    seq::Pattern pattern;
    seq::Song song;
    SonCommun shared;
};

// Same index, the same pattern and song field by field, every shared value equal as a float (a NaN
// never is) and the same six machines.
bool memeEtat(const Instantane& a, const Instantane& b);

// The undo and redo stacks and the reference the next step would restore (message thread).
struct Historique
{
    static constexpr int kEtapesMax = 100;
    static constexpr double kSilenceMs = 350.0; // a gesture quiet this long becomes a step
    static constexpr double kGesteRecentMs = 2000.0;

    std::deque<std::unique_ptr<Instantane>> annulations, retablissements;
    std::unique_ptr<Instantane> reference = std::make_unique<Instantane>();
    std::unique_ptr<Instantane> brouillon = std::make_unique<Instantane>();
    bool aReference = false;
    bool gesteEnAttente = false;
    double tempsGeste = 0.0; // milliseconds; 0 = none
    int dernierRestaure = -1;
};

} // namespace ulvex
