/*
 * Writes and reads compact text forms that stand in for XML elements: the shortest exact text of a
 * float, and a step's locks as space-separated tokens. Each token's colon-separated fields follow
 * the order of seq::champsDuVerrou. The writer drops trailing fields that are at their default.
 * The reader fills fields in the same order, leaves missing trailing ones at their default, and
 * clamps each to its field's range.
 */
#include "processor/etat/TexteCompact.h"

#include "sequencer/Champs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

namespace ulvex
{

namespace
{
void ajouteReel(std::string& texte, float valeur)
{
    // to_chars without a format writes the shortest text that reads back as the same float, and 32
    // characters hold any float.
    char tampon[32];
    const auto fin = std::to_chars(tampon, tampon + sizeof(tampon), valeur).ptr;
    texte.append(tampon, fin);
}

// Reads one field of a token into its member, clamped; false when the text is no number.
template <typename T, typename M> bool litChamp(const seq::Champ<T>& c, std::string_view texte, M& valeur)
{
    const char* debut = texte.data();
    const char* fin = debut + texte.size();
    if constexpr (std::is_same_v<T, float>)
    {
        float v = 0.0f;
        const auto r = std::from_chars(debut, fin, v);
        if (r.ec != std::errc{} || r.ptr != fin || !std::isfinite(v)) return false;
        valeur = std::clamp(v, c.min, c.max);
    }
    else
    {
        long v = 0;
        const auto r = std::from_chars(debut, fin, v);
        if (r.ec != std::errc{} || r.ptr != fin) return false;
        valeur = (M)std::clamp<long>(v, c.min, c.max);
    }
    return true;
}
} // namespace

juce::String reelCourt(float valeur)
{
    char tampon[32];
    const auto fin = std::to_chars(tampon, tampon + sizeof(tampon), valeur).ptr;
    return juce::String(tampon, (size_t)(fin - tampon));
}

juce::String ecritVerrous(const seq::Step& pas)
{
    // Each field after the first is preceded by a colon. finUtile marks the end of the last field
    // that must stay, and cutting back to it removes trailing default fields with their colons. A
    // default field before a kept one stays, because the later field moves finUtile. Cible 5,
    // valeur 0.25 and a default ref give "5:0.25".
    std::string texte;
    texte.reserve((size_t)pas.lockCount * 16);
    for (int l = 0; l < std::min<int>(pas.lockCount, seq::kMaxLocks); ++l)
    {
        if (!texte.empty()) texte += ' ';
        const auto debutJeton = texte.size();
        auto finUtile = texte.size(); // trailing fields at their defaults are left out
        seq::champsDuVerrou(pas.locks[(size_t)l],
                            [&](const auto& c, const auto& valeur)
                            {
                                using T = std::decay_t<decltype(c.defaut)>;
                                if (texte.size() > debutJeton) texte += ':';
                                if constexpr (std::is_same_v<T, float>)
                                    ajouteReel(texte, valeur);
                                else
                                    texte += std::to_string((int)valeur);
                                const bool omissible =
                                    c.ecriture == seq::Ecriture::SiDifferent && (T)valeur == c.defaut;
                                if (!omissible) finUtile = texte.size();
                            });
        texte.resize(finUtile);
    }
    return juce::String(texte.data(), texte.size());
}

void litVerrous(const juce::String& texte, seq::Step& pas, const StateReport& report)
{
    // Tokens are split on single spaces, and the empty tokens from repeated spaces are skipped.
    const std::string_view tout(texte.toRawUTF8(), texte.getNumBytesAsUTF8());
    size_t debut = 0;
    while (debut < tout.size())
    {
        const auto fin = std::min(tout.find(' ', debut), tout.size());
        const auto jeton = tout.substr(debut, fin - debut);
        debut = fin + 1;
        if (jeton.empty()) continue;
        seq::Lock verrou;
        size_t place = 0;
        bool lu = true;
        int champs = 0;
        seq::champsDuVerrou(verrou,
                            [&](const auto& c, auto& valeur)
                            {
                                // place past the token's end means the text ran out, so the
                                // remaining fields keep their defaults.
                                if (!lu || place > jeton.size()) return; // a missing field keeps its default
                                const auto deux = std::min(jeton.find(':', place), jeton.size());
                                lu = litChamp(c, jeton.substr(place, deux - place), valeur);
                                place = deux + 1;
                                ++champs;
                            });
        // A token is rejected when a field fails to parse, when fewer than two fields were read,
        // or when text remains after the last field. "5:0.25" reads two fields and ends with place
        // 7 past size 6, so it is accepted with the default ref. "5" alone is rejected, and so is
        // "5:0.25:", whose empty third field fails.
        if (!lu || champs < 2 || place <= jeton.size())
        {
            if (report) report("PAS: lock '" + juce::String(std::string(jeton)) + "' ignored");
            continue;
        }
        if (!pas.setLock(verrou.cible, verrou.valeur, verrou.ref) && report)
            report("PAS: a 33rd lock on one step is dropped");
    }
}

} // namespace ulvex
