#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace ulvex::dp
{

// One sound of a bank: mono float samples owned by the bank.
struct SonBanque
{
    juce::String name;
    const float* samples = nullptr;
    int length = 0;
    double sampleRate = 32000.0;
};

// Up to 24 sounds, immutable once built and shared read-only with the audio thread.
struct Banque
{
    static constexpr int kMaxSounds = 24;
    juce::String name;
    std::vector<SonBanque> sounds;
    std::vector<std::vector<float>> data; // owns what the sounds point at
};

using BanquePtr = std::shared_ptr<const Banque>;

// The built-in bank "ROM", from the embedded "drums.bin".
BanquePtr banqueRom();
// The user sample folder, created when missing.
juce::File dossierSamples();
// User banks from the sub-folders of a folder: natural order, 24 sounds a bank, 30 s at most each.
std::vector<BanquePtr> chargeBanques(const juce::File& folder);
// The cached user banks; the first call, and any call with reload, scans the sample folder.
std::vector<BanquePtr> banquesUtilisateur(bool reload);

// Natural, case-sensitive order: "kick2" before "kick10".
int compareNatural(const juce::String& a, const juce::String& b);

} // namespace ulvex::dp
