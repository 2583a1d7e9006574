/*
 * Turns a control's identifier into the short upper-case name shown for MIDI and key links. A
 * fixed table names the transport, mode, page and bar controls. Identifiers of the form "track"
 * plus one character become "TRK" plus that character. Anything else falls back to the control's
 * label from trouveControle, or to the identifier itself, squeezed to at most seven characters.
 */
#include "NomsLearn.h"

#include "Controles.h"

#include <map>

namespace ulvex::ui::plaque
{

juce::String nomLearn(const juce::String& control)
{
    // The table is built once, on the first call. Keys are exact identifiers, so lookups are
    // case-sensitive. The keys "copy", "clear" and "paste" get the REC, PLAY and STOP names
    // printed on those keys, not their function names. Both "reload" and "barReload" map to
    // RELOAD.
    static const std::map<juce::String, juce::String> noms = {{"copy", "REC"},
                                                              {"clear", "PLAY"},
                                                              {"paste", "STOP"},
                                                              {"function", "FUNC"},
                                                              {"global", "KIT"},
                                                              {"poly", "SONG"},
                                                              {"trigSelect", "TRIG"},
                                                              {"scaleSetup", "SCALE"},
                                                              {"muteMode", "MUTE"},
                                                              {"pagePrev", "EDIT-"},
                                                              {"pageNext", "EDIT+"},
                                                              {"pageSynth", "SYNTH"},
                                                              {"pageAmp", "AMP"},
                                                              {"pageFltr", "FLTR"},
                                                              {"pageFx", "FX"},
                                                              {"pageLfo1", "LFO1"},
                                                              {"pageLfo2", "LFO2"},
                                                              {"pageLfo3", "LFO3"},
                                                              {"level", "LEVEL"},
                                                              {"master", "MASTER"},
                                                              {"reload", "RELOAD"},
                                                              {"barPresetPrev", "PRST<"},
                                                              {"barPresetNext", "PRST>"},
                                                              {"barSave", "SAVE"},
                                                              {"barSaveAs", "SAVEAS"},
                                                              {"barPatPrev", "PREV"},
                                                              {"barPatNext", "NEXT"},
                                                              {"barChange", "SEQJMP"},
                                                              {"barLink", "LINK"},
                                                              {"barFill", "FILL"},
                                                              {"barReload", "RELOAD"},
                                                              {"barMode", "RNDCLR"},
                                                              {"barEtendue", "PGTRK"},
                                                              {"barSteps", "STEPS"},
                                                              {"barNotes", "NOTES"},
                                                              {"barParams", "PARAMS"},
                                                              {"barSynth", "RSYNTH"},
                                                              {"barUndo", "UNDO"},
                                                              {"barRedo", "REDO"},
                                                              {"barTheme", "THEME"}};
    // The table is checked first, so an entry here overrides both the track rule and the control's
    // own label.
    if (const auto it = noms.find(control); it != noms.end()) return it->second;
    // Only six-character identifiers match: "track3" gives "TRK3", while the seven-character
    // "track12" falls through to the label lookup.
    if (control.startsWith("track") && control.length() == 6) return "TRK" + control.substring(5);
    // A control that is not found, or one with an empty label, falls back to the identifier as
    // passed.
    const auto* c = trouveControle(control.toRawUTF8());
    const juce::String base =
        c != nullptr && juce::String(c->label).isNotEmpty() ? juce::String(c->label) : control;
    // Spaces are removed before the cut, then the name is capped at seven characters: the label
    // "Filter Env" becomes "FILTERENV" and then "FILTERE".
    return base.toUpperCase().removeCharacters(" ").substring(0, 7);
}

} // namespace ulvex::ui::plaque
