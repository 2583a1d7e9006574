#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ulvex::ui::plaque
{

// The standalone's notice while no audio output is open: it stays as long as the instrument is
// silent, says where a device is chosen, and a click opens the options menu there.
class AvisSansSon : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr const char* kTexte =
        "NO AUDIO OUTPUT  -  OPTIONS > Audio/MIDI Settings... chooses a device";

    AvisSansSon();
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;
};

} // namespace ulvex::ui::plaque
