#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pelmar
{

// What the standalone application's window and its processor offer each other and the editor,
// through one object for the process. Any callback may be empty (not installed). Message thread.
struct HoteStandalone
{
    // Installed by the main window.
    std::function<void(juce::Component* anchor)> ouvrirOptions;
    std::function<void()> reduireFenetre;
    std::function<void()> fermerFenetre;
    // The open audio device's output latency in samples; -1 without a device.
    std::function<int()> latenceSortie;
    // Installed by the processor when it is prepared; `proprietaire` names it, so that a processor
    // going away takes only its own callbacks with it.
    std::function<bool()> linkDisponible;
    std::function<bool()> linkActif;
    std::function<void(bool on)> basculerLink;
    std::function<int()> nombrePairs;
    const void* proprietaire = nullptr;

    void vide() { *this = HoteStandalone(); }
    void oublieProcesseur(const void* processeur);
};

HoteStandalone& hoteStandalone();

} // namespace pelmar
