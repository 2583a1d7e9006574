/*
 * Gives the process one shared host object, created on first use, and lets a processor clear only
 * the Link callbacks it installed.
 */
#include "HoteStandalone.h"

namespace pelmar
{

HoteStandalone& hoteStandalone()
{
    static HoteStandalone hote;
    return hote;
}

void HoteStandalone::oublieProcesseur(const void* processeur)
{
    if (processeur == nullptr || processeur != proprietaire) return;
    linkDisponible = nullptr;
    linkActif = nullptr;
    basculerLink = nullptr;
    nombrePairs = nullptr;
    proprietaire = nullptr;
}

} // namespace pelmar
