#include "ReglagesSurs.h"

#include "pelmar/fichiers/EcritureSure.h"

namespace ulvex
{

bool sauveReglages(juce::PropertiesFile& reglages)
{
    // The framework's own layout, so that it and older versions read the file as ever.
    juce::XmlElement doc("PROPERTIES");
    const auto& valeurs = reglages.getAllProperties();
    for (int i = 0; i < valeurs.size(); ++i)
    {
        auto* e = doc.createNewChildElement("VALUE");
        e->setAttribute("name", valeurs.getAllKeys()[i]);
        if (auto enfant = juce::parseXML(valeurs.getAllValues()[i]))
            e->addChildElement(enfant.release());
        else
            e->setAttribute("val", valeurs.getAllValues()[i]);
    }
    const auto fichier = reglages.getFile();
    if (!fichier.getParentDirectory().createDirectory() || !pelmar::ecritTexte(fichier, doc.toString()))
        return false;
    reglages.setNeedsToBeSaved(false);
    return true;
}

SauvegardeAuto::SauvegardeAuto(std::function<uint64_t()> r, std::function<bool()> e)
    : revision(std::move(r)), ecris(std::move(e)), ecrite(revision())
{
    // The state as restored at start is on disk already; an edit from here on is written.
    startTimer(kPeriodeMs);
}

void SauvegardeAuto::regarde()
{
    const auto maintenant = revision();
    if (maintenant != ecrite && ecris()) ecrite = maintenant;
}

} // namespace ulvex
