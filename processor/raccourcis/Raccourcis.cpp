#include "processor/raccourcis/Raccourcis.h"

#include "pelmar/fichiers/EcritureSure.h"
#include "processor/etat/LectureXml.h"
#include "processor/presets/DossierPresets.h"

namespace ulvex
{

juce::File Raccourcis::fichier()
{
    return DossierPresets::dossierApplication().getChildFile("Shortcuts.xml");
}

void Raccourcis::charge()
{
    if (!disque || !fichier().existsAsFile())
    {
        liens.poseLiensUsine();
        return;
    }
    liens.videTout(); // a malformed file gives no links
    if (const auto xml = lisXml(fichier()); xml != nullptr && xml->hasTagName("SHORTCUTS"))
        liens.depuisXml(*xml);
}

void Raccourcis::ecrit()
{
    // Written whole beside the old file and moved into place: a crash never leaves half a table.
    // A failure stays silent, and the next change tries again.
    if (!disque) return;
    const auto file = fichier();
    if (file.getParentDirectory().createDirectory()) pelmar::ecritTexte(file, liens.versXml()->toString());
}

bool Raccourcis::pose(const juce::String& controle, int code)
{
    if (!liens.pose(controle, code)) return false;
    ecrit();
    return true;
}

void Raccourcis::oublie(const juce::String& controle)
{
    liens.oublie(controle);
    ecrit();
}

void Raccourcis::oublieTout()
{
    liens.videTout();
    ecrit();
}

void Raccourcis::retablitUsine()
{
    liens.poseLiensUsine();
    ecrit();
}

void Raccourcis::ecritDans(juce::XmlElement& document) const
{
    for (const auto& lien : liens.liens())
    {
        if (lien.code == 0 || lien.controle.isEmpty()) continue;
        auto* e = document.createNewChildElement("KEYLEARN");
        e->setAttribute("controle", lien.controle);
        e->setAttribute("key", lien.code);
    }
}

void Raccourcis::litDepuis(const juce::XmlElement& document, const StateReport& report)
{
    // The shortcut file, once there, holds the user's keys for every document.
    if (disque && fichier().existsAsFile())
    {
        if (report && document.getChildByName("KEYLEARN") != nullptr)
            report("KEYLEARN ignored: the shortcut file holds the keys");
        return;
    }
    if (disque)
        liens.poseLiensUsine();
    else
        liens.videTout();
    bool pose = false;
    for (const auto* e : document.getChildWithTagNameIterator("KEYLEARN"))
    {
        const bool ok = liens.pose(e->getStringAttribute("controle"), e->getIntAttribute("key", 0));
        pose = pose || ok;
        if (!ok && report) report("KEYLEARN " + e->getStringAttribute("controle") + " ignored");
    }
    if (pose) ecrit();
}

} // namespace ulvex
