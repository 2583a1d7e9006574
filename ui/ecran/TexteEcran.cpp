/*
 * Text helpers for the screen: a filter reducing text to capitals, digits and a few signs, note
 * names, and zero padding.
 */
#include "TexteEcran.h"

#include "engine/machines/dp/DrumMachine.h"
#include "engine/machines/MachineRegistry.h"
#include "processor/InterfacePlaque.h"

namespace ulvex::ui
{

juce::String texteEcranSur(const juce::String& text)
{
    juce::String out;
    for (auto c : text.toUpperCase())
    {
        const bool keep =
            (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || juce::String("<>/-+:.%* ").containsChar(c);
        out += keep ? juce::String::charToString(c) : juce::String("-");
    }
    return out;
}

juce::String noteName(int note)
{
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    note = juce::jlimit(0, 127, note);
    // Notes are clamped to 0..127 and the octave is note/12 - 1, so 61 gives "C#4".
    return juce::String(names[note % 12]) + juce::String(note / 12 - 1);
}

juce::String noteLabel(const InterfacePlaque& p, int track, int note)
{
    // Only tracks whose effective machine is dp_bbox show a sound name from the track's bank.
    if (MachineRegistry::get(MachineRegistry::effective(p.machineChoice(track))).id == "dp_bbox")
    {
        const auto bank = p.banqueDe(track);
        return texteEcranSur(DpBbox::nomDuSon(note, bank.get()));
    }
    return noteName(note);
}

juce::String deuxChiffres(int v)
{
    return juce::String(v).paddedLeft('0', 2);
}

} // namespace ulvex::ui
