#include "EcritureSure.h"

#include "FichierOrdinaire.h"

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
    juce::MemoryInputStream in(data, bytes, false);
    return ecritFlux(target, in, (juce::int64)bytes);
}

bool ecritTexte(const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return ecritFichier(target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

bool ecritFlux(const juce::File& target, juce::InputStream& source, juce::int64 limit)
{
    juce::TemporaryFile temporary(target);
    auto echec = std::make_shared<bool>(false);
    juce::int64 total = 0;
    {
        SortieVerifiee out(temporary.getFile(), echec);
        juce::HeapBlock<char> buffer(16384);
        while (out.ouvert() && !*echec)
        {
            const int n = source.read(buffer.get(), 16384);
            if (n <= 0) break;
            total += n;
            if (total > limit)
                *echec = true;
            else
                out.write(buffer.get(), (size_t)n);
        }
    }
    const auto attendu = source.getTotalLength();
    if (attendu >= 0 && total != attendu) *echec = true;
    return !*echec && temporary.overwriteTargetFileWithTemporary();
}

bool copieFichier(const juce::File& source, const juce::File& target)
{
    if (!fichierOrdinaire(source)) return false;
    juce::FileInputStream in(source);
    return in.openedOk() && ecritFlux(target, in, std::numeric_limits<juce::int64>::max());
}

} // namespace pelmar
