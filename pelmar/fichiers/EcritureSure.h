#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace pelmar
{

// A file output that remembers whether any write, seek, flush, sync or the close failed: every
// byte is written whatever the system takes at a time, and a full disk met by the last buffer or
// reported only at the close can no longer pass for a finished file.
class SortieVerifiee : public juce::OutputStream
{
public:
    SortieVerifiee(const juce::File& file, std::shared_ptr<bool> echec);
    ~SortieVerifiee() override;

    bool ouvert() const { return fd >= 0; }
    void flush() override;
    bool setPosition(juce::int64 position) override;
    juce::int64 getPosition() override;
    bool write(const void* data, size_t bytes) override;

private:
    bool ecritTout(const char* data, size_t bytes);
    int fd = -1;
    juce::HeapBlock<char> tampon;
    size_t remplis = 0;
    juce::int64 position = 0;
    std::shared_ptr<bool> echec;
};

// A hidden file beside a target (".<name>.<random>.ulvex-tmp"), which no listing shows, moved onto
// the target once complete; removed when it never was.
class FichierTemporaire
{
public:
    explicit FichierTemporaire(const juce::File& cible);
    ~FichierTemporaire();
    const juce::File& fichier() const { return temporaire; }
    // Renames it over the target; false leaves the target as it was.
    bool remplaceCible();

private:
    juce::File cible, temporaire;
    bool place = false;
};

// Removes the temporaries a killed writer left in a folder (older than ten minutes, so another
// instance's write in progress is left alone).
void balaieTemporaires(const juce::File& dossier);

// Writes a whole file beside the target and moves it into place only when every byte is down: a
// crash or a full disk leaves the old file as it was.
bool ecritFichier(const juce::File& target, const void* data, size_t bytes);
bool ecritTexte(const juce::File& target, const juce::String& text);
// The same from a stream read to its end in 16384-byte pieces; a stream longer than limit bytes
// writes nothing, and so does one whose length is known and not reached (a truncated source).
bool ecritFlux(const juce::File& target, juce::InputStream& source, juce::int64 limit);
// Copies a regular file; anything else (a device, a FIFO, a folder) is refused.
bool copieFichier(const juce::File& source, const juce::File& target);

} // namespace pelmar
