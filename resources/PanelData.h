#pragma once

#include <cstddef>

// The front-panel pictures, drawn by tools/panelgen during the build and compiled in.
namespace ulvex::ressources
{
extern const unsigned char panelNeufNoirPng[];
extern const size_t panelNeufNoirPngSize;
extern const unsigned char panelNeufGrisPng[];
extern const size_t panelNeufGrisPngSize;
} // namespace ulvex::ressources
