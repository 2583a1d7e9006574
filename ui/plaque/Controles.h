#pragma once

namespace ulvex::ui::plaque
{

// The front panel in its own units: 1702 x 837, x right, y down.
constexpr int kPanelW = 1702;
constexpr int kPanelH = 837;

enum GenreControle : int
{
    kKnob = 0,
    kKey = 1,
    kFlatKey = 2,
    kLed = 3,
    kScreen = 4
};

struct Control
{
    const char* name;
    const char* label;
    int kind;
    int x, y, w, h;
};

constexpr int kNumControls = 118;
extern const Control kControlsNeuf[kNumControls];

// The first control of that name, or nullptr.
const Control* trouveControle(const char* name);
// Its row in the table, or -1.
int indexControle(const char* name);

// The RELOAD hotspot of the panel, outside the table.
constexpr Control kReload{"reload", "RELOAD", kKey, 1194, 24, 70, 42};

// A key that MIDI can map as a button: every key, plus the six mute keys and SAMPLE.
bool estBouton(const Control& c);

} // namespace ulvex::ui::plaque
