#include "EcritureSure.h"

namespace pelmar
{

SortieVerifiee::SortieVerifiee(const juce::File& file, std::shared_ptr<bool> e)
    : fichier(std::make_unique<juce::FileOutputStream>(file)), echec(std::move(e))
{
    if (!fichier->openedOk()) *echec = true;
}

SortieVerifiee::~SortieVerifiee()
{
    flush();
}

void SortieVerifiee::verifie()
{
    if (fichier->getStatus().failed()) *echec = true;
}

void SortieVerifiee::flush()
{
    fichier->flush();
    verifie();
}

bool SortieVerifiee::setPosition(juce::int64 position)
{
    const bool ok = fichier->setPosition(position);
    if (!ok) *echec = true;
    verifie();
    return ok;
}

juce::int64 SortieVerifiee::getPosition()
{
    return fichier->getPosition();
}

bool SortieVerifiee::write(const void* data, size_t bytes)
{
    const bool ok = fichier->write(data, bytes);
    if (!ok) *echec = true;
    verifie();
    return ok;
}

bool ecritFichier(const juce::File& target, const void* data, size_t bytes)
{
    juce::TemporaryFile temporary(target);
    auto echec = std::make_shared<bool>(false);
    {
        SortieVerifiee out(temporary.getFile(), echec);
        if (out.ouvert()) out.write(data, bytes);
    }
    return !*echec && temporary.overwriteTargetFileWithTemporary();
}

bool ecritTexte(const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return ecritFichier(target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

} // namespace pelmar
