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

} // namespace pelmar
