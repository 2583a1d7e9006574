#pragma once

#include "ui/lcd/Ecran.h"
#include "ui/plaque/ModesEditeur.h"

#include "sequencer/Pattern.h"

namespace ulvex
{
class InterfacePlaque;
}

namespace ulvex::ui
{

// Everything a page reads: the processor, the faceplate's modes and the editor's copy of the
// current pattern (one snapshot per tick).
struct Contexte
{
    InterfacePlaque& p;
    const ModesEditeur& modes;
    const seq::Pattern& motif;
    int track;
    // The text size the screen will be painted with, so that texts placed after a vector text
    // clear it.
    float txt = 1.0f;
};

// Rebuilds the whole screen for this frame.
void construitEcran(lcd::Ecran& e, const Contexte& c);

// The status line's text and whether it is dim.
struct Statut
{
    juce::String texte;
    bool pale = false;
};
Statut texteStatut(const Contexte& c);
// The status text on at most two lines of `largeur` characters.
juce::StringArray lignesStatut(const juce::String& texte, int largeur);

void pagePrincipale(lcd::Ecran& e, const Contexte& c);
void pageChanson(lcd::Ecran& e, const Contexte& c);
void pageChansonExtra(lcd::Ecran& e, const Contexte& c);
void pageEchantillon(lcd::Ecran& e, const Contexte& c);
void pageSon(lcd::Ecran& e, const Contexte& c);
void pageGlobale(lcd::Ecran& e, const Contexte& c);
void pageEchelle(lcd::Ecran& e, const Contexte& c);
void pageTempo(lcd::Ecran& e, const Contexte& c);

// "03 A01 x02 +00 00 -- M-" and the other row kinds.
juce::String songRowText(const seq::Song& song, int row);

// The full-ink header bar with its title.
void entete(lcd::Ecran& e, const juce::String& titre);
// Text centred in [a, b) at y.
void centre(lcd::Ecran& e, const juce::String& text, int a, int b, int y, uint8_t ink, int size = 1);
// Text right-aligned to b at y.
void droite(lcd::Ecran& e, const juce::String& text, int b, int y, uint8_t ink);

} // namespace ulvex::ui
