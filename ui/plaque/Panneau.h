#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ulvex::ui::plaque
{

// The printed front panel drawn as vectors in panel units (plate, section wells, knobs, keys,
// legends, LED sockets), so that it is sharp at whatever size the editor shows it.
void dessinePanneau(juce::Graphics& g, bool sombre);

// The panel drawn into a picture of `pixelsParUnite` pixels per panel unit.
juce::Image imagePanneau(bool sombre, float pixelsParUnite);

// The height of the legends' type, in panel units: its capitals stay 7 px tall at the opening size.
constexpr float kHauteurLegende = 16.0f;

} // namespace ulvex::ui::plaque
