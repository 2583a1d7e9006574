#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ulvex::ui
{

// The faceplate widgets' colours; the same in both panel themes.
inline const juce::Colour kAccent{0xFFFD4633};
inline const juce::Colour kBeige{0xFFD8D4CB};
inline const juce::Colour kCreme{0xFFFFFBD8};
inline const juce::Colour kFondMenu{0xFF050505};
inline const juce::Colour kFondControle{0xFF2E3034};
inline const juce::Colour kBandeauHaut{0xFF26282D};
inline const juce::Colour kBandeauBas{0xFF121316};
inline const juce::Colour kFiletOr{0xFF8A7A52};
inline const juce::Colour kTitreBarre{0xFFE0402F};
inline const juce::Colour kGrisVersion{0xFF8D979F};
inline const juce::Colour kFondLegende{0xFFD8D4CB};
inline const juce::Colour kTexteLegende{0xFF17181A};

// The panel caption above the random keys. Debian has no Helvetica Neue: the embedded Liberation
// Sans Bold has the same metrics family and reads the same at this size.
juce::Font fonteTitreBaie();

} // namespace ulvex::ui
