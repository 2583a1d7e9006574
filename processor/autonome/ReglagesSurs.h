#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ulvex
{

// Writes the settings file as the framework's XML properties file does, but beside the target and
// renamed into place: a crash or a full disk leaves the previous settings whole. True when written.
bool sauveReglages(juce::PropertiesFile& reglages);

// Makes the settings file safe for the framework's reader before anything reads it: a file our own
// reader refuses (not a regular file, too large, not well-formed, a DOCTYPE, nested too deep) is
// moved aside as "<name>.unreadable", and a saved state whose size prefix does not match its data
// is dropped after the file is kept the same way. Returns what was done, empty when nothing.
juce::String assainitReglages(const juce::File& fichier);

// The standalone's saver: the instrument's state goes to the settings whenever it changed, at most
// once per period, so a kill or a power cut loses seconds of work, not the session.
class SauvegardeAuto : private juce::Timer
{
public:
    static constexpr int kPeriodeMs = 2000;

    // revision: the state's change counter; ecris: stores the state, true when it reached the disk.
    SauvegardeAuto(std::function<uint64_t()> revision, std::function<bool()> ecris);
    ~SauvegardeAuto() override { stopTimer(); }
    // One look, as the timer takes it: writes when the revision moved since the last write.
    void regarde();

private:
    void timerCallback() override { regarde(); }
    std::function<uint64_t()> revision;
    std::function<bool()> ecris;
    uint64_t ecrite = 0;
};

} // namespace ulvex
