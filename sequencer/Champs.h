#pragma once

#include "Pattern.h"

#include <cstring>
#include <type_traits>

namespace ulvex::seq
{

// The stored fields of each record, in document order. The clamp (Pattern.cpp), the state reader
// and writer (the processor's StateXml.cpp), the undo comparison and a test of the records'
// members all walk these lists.

// Each lister calls v(champ, member) for every stored field of the record, and
// v(champ, member, &flag) for a field whose presence a flag records. S may be const.
template <typename S, typename V> void champsDuVerrou(S& l, V&& v)
{
    v(kVerrouCible, l.cible);
    v(kVerrouValeur, l.valeur);
    v(kVerrouRef, l.ref);
}

template <typename S, typename V> void champsDuPas(S& s, V&& v)
{
    v(kPasNote, s.note);
    v(kPasLongueur, s.longueur);
    v(kPasVel, s.vel);
    v(kPasMicro, s.micro);
    v(kPasAmp, s.amp);
    v(kPasFiltre, s.filtre);
    v(kPasLfo, s.lfo);
    v(kPasProb, s.prob);
    v(kPasMute, s.mute);
    v(kPasAccent, s.accent);
    v(kPasSlide, s.slide);
    v(kPasRatch, s.ratch);
    v(kPasCond, s.cond);
    v(kPasTrn, s.trn, &s.trnOn);
}

template <typename S, typename V> void champsDeLArpege(S& a, V&& v)
{
    v(kArpArme, a.arme);
    v(kArpSpd, a.spd);
    v(kArpMode, a.mode);
    v(kArpSens, a.sens);
    v(kArpOctaves, a.octaves);
    v(kArpSaut, a.saut);
    v(kArpTamp, a.tamp);
    v(kArpTflt, a.tflt);
    v(kArpTlfo, a.tlfo);
    v(kArpRlen, a.rlen);
}

template <typename S, typename V> void champsDeLaPiste(S& t, V&& v)
{
    v(kPisteLongueur, t.longueur);
    v(kPisteVitesse, t.vitesse);
    v(kPisteSens, t.sens);
    v(kPisteTransp, t.transp);
}

template <typename S, typename V> void champsDuMotif(S& p, V&& v)
{
    v(kMotifSwing, p.swing);
    v(kMotifMutes, p.mutes);
    v(kMotifTransp, p.transp);
}

template <typename S, typename V> void champsDeLaLigne(S& r, V&& v)
{
    v(kLigneMotif, r.motif);
    v(kLigneTours, r.tours);
    v(kLigneTransp, r.transp);
    v(kLigneCible, r.cible);
    v(kLigneDepart, r.depart);
    v(kLigneLongueur, r.longueur);
    v(kLigneBpm, r.bpm);
    v(kLigneMutes, r.mutes);
}

// True when every field the lister visits holds the same value in a and b; floats compare as
// bits (a NaN equals itself). The lister walks a; b's member lies at the same place in b.
template <typename S, typename Lister> bool memesChamps(const S& a, const S& b, Lister&& lister)
{
    static_assert(std::is_standard_layout_v<S>, "members found by their place in the record");
    const auto* debutA = reinterpret_cast<const unsigned char*>(&a);
    const auto* debutB = reinterpret_cast<const unsigned char*>(&b);
    auto dansB = [&](const auto& membre) -> const auto&
    {
        using M = std::decay_t<decltype(membre)>;
        return *reinterpret_cast<const M*>(debutB +
                                           (reinterpret_cast<const unsigned char*>(&membre) - debutA));
    };
    auto meme = [](const auto& x, const auto& y)
    {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, float>)
            return std::memcmp(&x, &y, sizeof x) == 0;
        else
            return x == y;
    };
    bool memes = true;
    lister(a,
           [&](const auto&, const auto& valeur, const auto*... drapeau) {
               memes =
                   memes && meme(valeur, dansB(valeur)) && (true && ... && meme(*drapeau, dansB(*drapeau)));
           });
    return memes;
}

// Brings one field into its range.
template <typename T, typename M> void borneChamp(const Champ<T>& c, M& valeur)
{
    if constexpr (std::is_same_v<T, bool>)
        return;
    else if constexpr (std::is_same_v<T, float>)
        valeur = valeur < c.min ? c.min : (c.max < valeur ? c.max : valeur);
    else
    {
        const int v = (int)valeur;
        if (c.borne == Borne::Masque)
            valeur = (M)(v & c.max);
        else if (c.borne == Borne::ZeroOuPlage && v == 0)
            return;
        else
            valeur = (M)(v < c.min ? c.min : (c.max < v ? c.max : v));
    }
}

} // namespace ulvex::seq
