/*
 * Holds the panel's control table and the name lookups over it. Each of the 118 rows gives a
 * control's name, label, kind and rectangle in the panel units of Controles.h. The row index also
 * serves as the control's number, so arrays sized kNumControls, such as the LED and knob states
 * compared when repainting, line up with it, and reordering rows changes what each index names.
 * indexControle finds a row by exact name, trouveControle turns that row into a pointer, and
 * estBouton tells which rows MIDI may map as buttons.
 */
#include "Controles.h"

#include <cstring>

namespace ulvex::ui::plaque
{

// The fields are, in order, name, label, kind, x, y, w and h, with x and y the top-left corner in
// panel units (1702 x 837, y down). LEDs and the screen have empty labels. The 16 step keys share
// one row at y 711, spaced 92 or 93 units apart, and each step LED sits above its key at y 686 or
// 687. The six track keys stack down the right side at x 1575, about 77 units apart. The
// initializer fills exactly kNumControls rows.
const Control kControlsNeuf[kNumControls] = {
    {"level", "LEVEL", kKnob, 816, 93, 55, 55},
    {"data1", "A", kKnob, 814, 212, 55, 55},
    {"data2", "B", kKnob, 945, 212, 55, 55},
    {"data3", "C", kKnob, 1074, 212, 55, 55},
    {"data4", "D", kKnob, 1206, 212, 55, 55},
    {"data5", "E", kKnob, 814, 331, 55, 55},
    {"data6", "F", kKnob, 945, 331, 55, 55},
    {"data7", "G", kKnob, 1074, 331, 55, 55},
    {"data8", "H", kKnob, 1206, 331, 55, 55},
    {"master", "MASTER", kKnob, 31, 60, 65, 65},
    {"display", "", kScreen, 220, 144, 434, 214},
    {"ledTrack1", "", kLed, 1483, 92, 15, 15},
    {"ledTrack2", "", kLed, 1483, 168, 15, 15},
    {"ledTrack3", "", kLed, 1483, 245, 15, 15},
    {"ledTrack4", "", kLed, 1483, 322, 15, 15},
    {"ledTrack5", "", kLed, 1483, 400, 15, 15},
    {"ledTrack6", "", kLed, 1483, 475, 15, 15},
    {"track1", "TRACK 1", kKey, 1575, 79, 74, 42},
    {"track2", "TRACK 2", kKey, 1575, 155, 74, 42},
    {"track3", "TRACK 3", kKey, 1575, 233, 74, 42},
    {"track4", "TRACK 4", kKey, 1575, 310, 74, 42},
    {"track5", "TRACK 5", kKey, 1575, 387, 74, 42},
    {"track6", "TRACK 6", kKey, 1575, 464, 74, 42},
    {"mute1", "MUTE 1", kFlatKey, 1655, 74, 24, 46},
    {"mute2", "MUTE 2", kFlatKey, 1655, 152, 24, 46},
    {"mute3", "MUTE 3", kFlatKey, 1655, 230, 24, 46},
    {"mute4", "MUTE 4", kFlatKey, 1655, 307, 24, 46},
    {"mute5", "MUTE 5", kFlatKey, 1656, 386, 25, 47},
    {"mute6", "MUTE 6", kFlatKey, 1656, 465, 25, 47},
    {"pagePrev", "EDIT -", kKey, 1334, 75, 74, 42},
    {"pageNext", "EDIT +", kKey, 1334, 361, 74, 42},
    {"ledSynth", "", kLed, 1301, 171, 15, 15},
    {"ledAmp", "", kLed, 1301, 198, 15, 15},
    {"ledFltr", "", kLed, 1301, 225, 15, 15},
    {"ledFx", "", kLed, 1301, 253, 15, 15},
    {"ledLfo1", "", kLed, 1301, 280, 15, 15},
    {"ledLfo2", "", kLed, 1301, 307, 15, 15},
    {"ledLfo3", "", kLed, 1301, 334, 15, 15},
    {"pageSynth", "SYNTHESIS", kFlatKey, 1296, 165, 150, 26},
    {"pageAmp", "AMPLIFICATION", kFlatKey, 1296, 193, 150, 26},
    {"pageFltr", "FILTER", kFlatKey, 1296, 219, 150, 27},
    {"pageFx", "EFFECTS", kFlatKey, 1296, 247, 150, 26},
    {"pageLfo1", "LFO 1", kFlatKey, 1296, 275, 150, 26},
    {"pageLfo2", "LFO 2", kFlatKey, 1296, 301, 150, 26},
    {"pageLfo3", "LFO 3", kFlatKey, 1296, 329, 150, 26},
    {"ledTempo", "", kLed, 56, 176, 15, 15},
    {"tempo", "TEMPO", kKey, 26, 202, 74, 42},
    {"function", "FUNCTION", kKey, 26, 360, 74, 42},
    {"ledPattern", "", kLed, 1347, 507, 15, 15},
    {"ledSong", "", kLed, 1347, 534, 15, 15},
    {"global", "GLOBAL", kKey, 1249, 584, 74, 42},
    {"poly", "POLY", kKey, 1352, 584, 74, 42},
    {"enter", "ENTER", kKey, 836, 510, 74, 42},
    {"exit", "EXIT", kKey, 836, 584, 74, 42},
    {"up", "UP", kKey, 1036, 510, 74, 42},
    {"left", "LEFT", kKey, 943, 584, 74, 42},
    {"down", "DOWN", kKey, 1036, 584, 74, 42},
    {"right", "RIGHT", kKey, 1128, 584, 74, 42},
    {"bank", "BANK", kKey, 26, 510, 74, 42},
    {"muteMode", "MUTE MODE", kFlatKey, 26, 557, 74, 18},
    {"ledBankD", "", kLed, 469, 507, 15, 15},
    {"ledBankH", "", kLed, 469, 534, 15, 15},
    {"arp", "ARP", kKey, 131, 584, 74, 42},
    {"transp", "TRANSP", kKey, 224, 584, 74, 42},
    {"swing", "SWING", kKey, 318, 584, 74, 42},
    {"slide", "SLIDE", kKey, 410, 584, 74, 42},
    {"ledRec", "", kLed, 564, 545, 15, 15},
    {"rndSteps", "STEPS", kKey, 933, 100, 70, 42},
    {"rndNotes", "NOTES", kKey, 1020, 100, 70, 42},
    {"rndParams", "PARAMS", kKey, 1107, 100, 70, 42},
    {"rndSynth", "SYNTH", kKey, 1194, 100, 70, 42},
    {"copy", "COPY", kKey, 534, 584, 74, 42},
    {"clear", "CLEAR", kKey, 624, 584, 74, 42},
    {"paste", "PASTE", kKey, 717, 584, 74, 42},
    {"ledTrigAmp", "", kLed, 1500, 556, 15, 15},
    {"ledTrigFilter", "", kLed, 1500, 584, 15, 15},
    {"ledTrigLfo", "", kLed, 1500, 611, 15, 15},
    {"trigSelect", "TRIG SELECT", kKey, 1575, 584, 74, 42},
    {"midiSeq", "SAMPLE", kFlatKey, 1575, 640, 74, 18},
    {"ledStep1", "", kLed, 101, 686, 15, 15},
    {"ledStep2", "", kLed, 193, 686, 15, 15},
    {"ledStep3", "", kLed, 286, 686, 15, 15},
    {"ledStep4", "", kLed, 378, 686, 15, 15},
    {"ledStep5", "", kLed, 470, 686, 15, 15},
    {"ledStep6", "", kLed, 563, 686, 15, 15},
    {"ledStep7", "", kLed, 655, 686, 15, 15},
    {"ledStep8", "", kLed, 748, 686, 15, 15},
    {"ledStep9", "", kLed, 840, 687, 15, 15},
    {"ledStep10", "", kLed, 932, 687, 15, 15},
    {"ledStep11", "", kLed, 1024, 687, 15, 15},
    {"ledStep12", "", kLed, 1117, 687, 15, 15},
    {"ledStep13", "", kLed, 1209, 687, 15, 15},
    {"ledStep14", "", kLed, 1301, 687, 15, 15},
    {"ledStep15", "", kLed, 1394, 687, 15, 15},
    {"ledStep16", "", kLed, 1486, 687, 15, 15},
    {"step1", "1", kKey, 70, 711, 74, 66},
    {"step2", "2", kKey, 163, 711, 74, 66},
    {"step3", "3", kKey, 256, 711, 74, 66},
    {"step4", "4", kKey, 348, 711, 74, 66},
    {"step5", "5", kKey, 440, 711, 74, 66},
    {"step6", "6", kKey, 533, 711, 74, 66},
    {"step7", "7", kKey, 625, 711, 74, 66},
    {"step8", "8", kKey, 718, 711, 74, 66},
    {"step9", "9", kKey, 810, 711, 74, 66},
    {"step10", "10", kKey, 902, 711, 74, 66},
    {"step11", "11", kKey, 994, 711, 74, 66},
    {"step12", "12", kKey, 1086, 711, 74, 66},
    {"step13", "13", kKey, 1178, 711, 74, 66},
    {"step14", "14", kKey, 1271, 711, 74, 66},
    {"step15", "15", kKey, 1363, 711, 74, 66},
    {"step16", "16", kKey, 1456, 711, 74, 66},
    {"ledScale1", "", kLed, 1562, 710, 15, 15},
    {"ledScale2", "", kLed, 1590, 710, 15, 15},
    {"ledScale3", "", kLed, 1618, 710, 15, 15},
    {"ledScale4", "", kLed, 1646, 710, 15, 15},
    {"scaleSetup", "SCALE SETUP", kKey, 1575, 748, 74, 32},
    {"kit", "KIT", kKey, 1249, 506, 74, 42},
    {"fill", "FILL", kKey, 26, 584, 74, 42},
};

// Returns a pointer into the static table, valid for the whole run, or nullptr when the name is
// null or matches no row.
const Control* trouveControle(const char* name)
{
    const int i = indexControle(name);
    return i >= 0 ? &kControlsNeuf[i] : nullptr;
}

// A linear scan with exact, case-sensitive strcmp over every row, so each call costs up to 118
// comparisons, and a repeated name would return its first row. A null name returns -1 before any
// comparison.
int indexControle(const char* name)
{
    if (name == nullptr) return -1;
    for (int i = 0; i < kNumControls; ++i)
        if (std::strcmp(kControlsNeuf[i].name, name) == 0) return i;
    return -1;
}

// Every kKey counts. Among flat keys only mute1..mute6 and midiSeq count, so the page keys and
// MUTE MODE do not, and knobs, LEDs and the screen never do.
bool estBouton(const Control& c)
{
    if (c.kind == kKey) return true;
    if (c.kind != kFlatKey) return false;
    // name[4] is read only after the first four characters matched "mute", so it is at worst the
    // terminator. "muteMode" fails the digit test, falls through to the midiSeq comparison and
    // gives false.
    return std::strncmp(c.name, "mute", 4) == 0 && c.name[4] >= '1' && c.name[4] <= '6'
               ? true
               : std::strcmp(c.name, "midiSeq") == 0;
}

} // namespace ulvex::ui::plaque
