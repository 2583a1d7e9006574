/*
 * Holds the command-line help as a fixed table of command words and their help paragraphs, and
 * answers two questions from it: whether a word names a known command, and what to print as usage.
 * commandeConnue scans the table for an exact match. printUsage always prints the two-line
 * synopsis, then either every paragraph under a "commands:" heading when no command is given, or
 * only the paragraph of the matching command after a blank line. Both walk the same table, so an
 * entry added to kAides is at once known and documented.
 */
#include "Commands.h"

#include <ostream>

namespace ulvex::cli
{

namespace
{
// One table entry: the command word matched against the command line, and the help paragraph
// printed for it, which already carries its own indentation and trailing newlines.
struct Aide
{
    const char* commande;
    const char* texte;
};

// The order of entries is the order of the full help listing. Names should stay unique, because
// printUsage prints every entry whose name matches the requested command.
const Aide kAides[] = {
    {"info", "  info params     list the 449 parameters: index, identifier, name, default\n"
             "  info machines   list the 27 machines: index, identifier, name, family, knob labels\n"},
    {"render", "  render --midi FILE.mid --out FILE.wav [--rate 48000] [--block 512] [--tail SECONDS]\n"
               "         [--stems DIR] [--state FILE]\n"
               "                  play a MIDI file (channels 1-6 drive tracks 1-6) into a 24-bit WAV;\n"
               "                  --stems also writes T1.wav..T6.wav, and the main file is their sum\n"
               "  render --bars N --out FILE.wav [--pattern A1 | --chain A1,A2,...] [--bpm BPM]\n"
               "         [--state FILE | --preset NAME | --demo]\n"
               "                  play a pattern, or a chain of patterns in turn, on the local transport\n"
               "                  (--demo: the built-in groove) at the document's tempo (120 without one)\n"
               "                  unless --bpm; with --midi FILE.mid the file's notes\n"
               "                  play into the running pattern (arpeggiators, transposition, recording)\n"
               "  render --state FILE --song --out FILE.wav\n"
               "                  play the document's song from its first row to its end\n"
               "         any render also takes --float (a 32-bit float WAV that keeps peaks above full\n"
               "         scale; a 24-bit file clips them, and render says how many samples it clipped),\n"
               "         --machines NAME,NAME,... (tracks 1.., '-' keeps one)\n"
               "         and --set PARAMETER=VALUE (repeatable), applied over the state;\n"
               "         --max-length SECONDS (7200) refuses longer renders and ends a song there;\n"
               "         --out - writes the WAV to standard output and --midi - reads standard input;\n"
               "         -q/--quiet prints nothing but errors\n"},
    {"state", "  state check FILE\n"
              "                  read a state document or host state block and report what was\n"
              "                  clamped or ignored; exits 0 when readable, 2 when not\n"
              "  state save FILE --demo|--preset NAME|--state FILE [--machines ...] [--set ...]\n"
              "                  write a state document (the demo, a stored preset or a document,\n"
              "                  with machines and values set as render sets them)\n"},
    {"snapshot",
     "  snapshot --out FILE.png [--state FILE | --preset NAME] [--theme dark|light] [--width 1412]\n"
     "           [--page main]\n"
     "                  draw the faceplate without a display; pages: main, song, song-extra,\n"
     "                  sample, sound, global, scale, tempo, bank, arp, transp, assign, output\n"},
    {"presets", "  presets list    the stored presets, favourites first (*), numbered as on the faceplate\n"
                "  presets import FILE.xml|PACK.zip\n"
                "                  copy a preset, or a pack's presets and Samples/ tree, into your folders\n"
                "                  (nothing stored is replaced: existing names are skipped)\n"
                "  presets export PACK.zip [NAME...]\n"
                "                  the stored presets (or the ones named) as a pack import reads\n"
                "  presets save NAME --state FILE|--demo\n"
                "  presets rename OLD NEW | delete NAME | favourite NAME on|off\n"
                "                  deleted presets go to the presets folder's .corbeille\n"},
    {"sounds", "  sounds list [--source my|presets|factory]\n"
               "                  the sounds of one source (default: my sounds), with their machines\n"
               "  sounds save NAME --track N --state FILE|--preset NAME|--demo\n"
               "                  save one track's whole setting as a sound\n"
               "  sounds load NAME --track N --preset NAME\n"
               "                  load a saved sound into a track of a stored preset and save it\n"
               "  sounds rename OLD NEW | delete NAME\n"
               "                  deleted sounds go to the desktop's trash\n"},
};
} // namespace

// Exact, case-sensitive comparison with each table name. An empty string matches none, since no
// entry name is empty.
bool commandeConnue(const juce::String& commande)
{
    for (const auto& a : kAides)
        if (commande == a.commande) return true;
    return false;
}

// With an empty command it prints the synopsis, the heading and all paragraphs back to back. With
// "render" it prints the synopsis, a blank line and the render paragraph alone. An unknown
// non-empty command gets only the synopsis, because no entry matches it.
void printUsage(std::ostream& out, const juce::String& commande)
{
    out << "usage: ulvex <command> [options]     (ulvex <command> --help: that command alone)\n"
           "       ulvex --version\n";
    if (commande.isEmpty()) out << "\ncommands:\n";
    for (const auto& a : kAides)
        if (commande.isEmpty() || commande == a.commande) out << (commande.isEmpty() ? "" : "\n") << a.texte;
}

} // namespace ulvex::cli
