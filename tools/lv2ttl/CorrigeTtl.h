#pragma once

#include <string>

namespace ulvex::lv2ttl
{

// The LV2 wrapper's generated descriptions, corrected so that validators and generic host UIs
// read them right. Each takes a whole file's text and returns it corrected; unknown text passes.

// dsp.ttl: parameters lose port properties (they are no ports), scale points carry plain values in
// the parameter's own range, the plugin is also a doap:Project, empty IRIs go, and the audio
// outputs and the main group are named as the faceplate names them.
std::string corrigeDsp(const std::string& texte);
// ui.ttl: ui:noUserResize is no extension data, opts:interface no feature.
std::string corrigeUi(const std::string& texte);
// manifest.ttl: the preset gets a name, and the property its state uses is described.
std::string corrigeManifeste(const std::string& texte);

} // namespace ulvex::lv2ttl
