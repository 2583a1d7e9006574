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

// What the history needs from the instrument whose edits it keeps.
class SourceHistorique
{
public:
    virtual ~SourceHistorique() = default;
    // A pattern or song switch is under way: what is edited is about to change hands.
    virtual bool basculeEnCours() const = 0;
    // The picture of pattern `index` as the user edits it now.
    virtual void captureEtat(Instantane& picture, int index) = 0;
    virtual int motifCourant() const = 0;
    // Puts a picture back in place.
    virtual void restaure(const Instantane& picture) = 0;
    // Something changed the edited state, by hand or not.
    virtual void signaleModif() = 0;
};

// The undo and redo stacks (message thread): a marked gesture's changes to the pattern, the shared
// sound or the song become one step once quiet for 350 ms; 100 steps deep.
class Historique
{
public:
    static constexpr int kEtapesMax = 100;
    static constexpr double kSilenceMs = 350.0; // a gesture quiet this long becomes a step
    static constexpr double kGesteRecentMs = 2000.0;

    explicit Historique(SourceHistorique& source) : source(source) {}

    // A gesture by hand at timeMs (now when negative): what changes next may become a step.
    void marqueGeste(double timeMs);
    // The service tick: compares the state with the reference and makes steps.
    void service(double nowMs);
    bool annuler() { return deplace(true); }
    bool retablir() { return deplace(false); }
    // A loaded state is no edit to undo.
    void oublie();

    bool peutAnnuler() const { return !annulations.empty(); }
    bool peutRetablir() const { return !retablissements.empty(); }
    bool gesteEnAttente() const { return enAttente; }
    int dernierRestaure() const { return restaureEnDernier; }

private:
    void capture(Instantane& picture) { source.captureEtat(picture, source.motifCourant()); }
    void poseMarche();
    void soldeGesteEnCours();
    bool deplace(bool versLArriere);

    SourceHistorique& source;
    std::deque<std::unique_ptr<Instantane>> annulations, retablissements;
    std::unique_ptr<Instantane> reference = std::make_unique<Instantane>();
    std::unique_ptr<Instantane> brouillon = std::make_unique<Instantane>();
    bool aReference = false;
    bool enAttente = false;
    double tempsGeste = 0.0; // milliseconds; 0 = none
    int restaureEnDernier = -1;
};

} // namespace ulvex
