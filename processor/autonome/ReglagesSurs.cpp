/*
 * Keeps the standalone's settings file readable across crashes and damage. sauveReglages writes
 * the properties in the framework's PROPERTIES layout through the shared text writer.
 * assainitReglages checks the file and repairs it before the framework's reader opens it.
 * SauvegardeAuto polls a revision counter on a timer and calls its writer when the count has
 * moved. The application calls assainitReglages before getUserSettings, and the functions share no
 * state.
 */
#include "ReglagesSurs.h"

#include "pelmar/fichiers/DestinationSure.h"
#include "pelmar/fichiers/EcritureSure.h"
#include "pelmar/fichiers/LectureSure.h"
#include "processor/etat/LectureXml.h"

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
        // A value that parses as XML, such as a stored element, is nested as a child element; any
        // other value goes in the val attribute.
        if (auto enfant = juce::parseXML(valeurs.getAllValues()[i]))
            e->addChildElement(enfant.release());
        else
            e->setAttribute("val", valeurs.getAllValues()[i]);
    }
    const auto fichier = reglages.getFile();
    // setNeedsToBeSaved is cleared only after a successful write, so a failed write leaves the
    // settings marked for the save at shutdown.
    if (!fichier.getParentDirectory().createDirectory() || !pelmar::ecritTexte(fichier, doc.toString()))
        return false;
    reglages.setNeedsToBeSaved(false);
    return true;
}

namespace
{
// "<bytes>.<base64>" as the framework writes a block: the size must be what the characters hold,
// or the framework's reader allocates whatever the prefix says.
bool blocSain(const juce::String& texte)
{
    const int point = texte.indexOfChar('.');
    // The prefix must be one to ten digits, so getLargeIntValue cannot overflow a 64-bit value.
    if (point <= 0 || point > 10 || !texte.substring(0, point).containsOnly("0123456789")) return false;
    const auto octets = texte.substring(0, point).getLargeIntValue();
    const auto caracteres = (juce::int64)(texte.length() - point - 1);
    // Each byte holds 8 bits and each base64 character 6, so n bytes need (8n + 5) / 6 characters,
    // with one either way allowed. Example: "3.abcd" gives (24 + 5) / 6 = 4, which matches 4
    // characters; "900.abcd" fails.
    return octets > 0 && (octets * 8 + 5) / 6 <= caracteres + 1 && caracteres <= (octets * 8 + 5) / 6 + 1;
}

juce::File aCote(const juce::File& fichier)
{
    return fichier.getSiblingFile(fichier.getFileName() + ".unreadable");
}
} // namespace

juce::String assainitReglages(const juce::File& fichier)
{
    // When pelmar::occupe reports false, nothing is read or moved, and the empty result means
    // nothing was done.
    if (!pelmar::occupe(fichier)) return {};
    constexpr size_t kPlusGrand = 256 * 1024 * 1024;
    juce::MemoryBlock octets;
    const auto lu = pelmar::litFichier(fichier, kPlusGrand, octets);
    auto xml = lu == pelmar::Lecture::faite ? xmlDepuisTexte(octets.getData(), octets.getSize()) : nullptr;
    if (xml == nullptr || !xml->hasTagName("PROPERTIES"))
    {
        // Replaces any earlier .unreadable copy with this file.
        aCote(fichier).deleteFile();
        fichier.moveFileTo(aCote(fichier));
        return "the settings file could not be read; it was kept as " + aCote(fichier).getFileName() +
               " and the instrument starts with fresh settings";
    }
    bool retire = false;
    for (auto* valeur = xml->getFirstChildElement(); valeur != nullptr;)
    {
        // The next sibling is taken first, because removeChildElement with true deletes the
        // current element.
        auto* suivante = valeur->getNextElement();
        if (valeur->getStringAttribute("name") == "filterState" &&
            !blocSain(valeur->getStringAttribute("val")))
        {
            xml->removeChildElement(valeur, true);
            retire = true;
        }
        valeur = suivante;
    }
    // Runs only when a state was dropped. The original bytes are written beside the file before
    // the cleaned XML replaces it; if either write fails, a warning is returned, and with nothing
    // dropped the result is empty.
    if (!retire || !pelmar::ecritFichier(aCote(fichier), octets.getData(), octets.getSize()) ||
        !pelmar::ecritTexte(fichier, xml->toString()))
        return retire ? "the settings file's saved state is damaged and could not be set aside"
                      : juce::String();
    return "the saved state in the settings file was damaged; the file was kept as " +
           aCote(fichier).getFileName() + " and the instrument starts from its last preset";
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
    // ecrite moves only when ecris reports success, so a failed write is tried again on the next
    // tick, every kPeriodeMs.
    if (maintenant != ecrite && ecris()) ecrite = maintenant;
}

} // namespace ulvex
