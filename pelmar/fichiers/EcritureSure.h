#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace pelmar
{

// A file output that remembers whether any write, seek or flush failed, including the last
// flush when it is destroyed: a full disk can no longer pass for a finished file.
class SortieVerifiee : public juce::OutputStream
{
public:
    SortieVerifiee(const juce::File& file, std::shared_ptr<bool> echec);
    ~SortieVerifiee() override;

    bool ouvert() const { return fichier != nullptr && fichier->openedOk(); }
    void flush() override;
    bool setPosition(juce::int64 position) override;
    juce::int64 getPosition() override;
    bool write(const void* data, size_t bytes) override;

private:
    void verifie();
    std::unique_ptr<juce::FileOutputStream> fichier;
    std::shared_ptr<bool> echec;
};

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
