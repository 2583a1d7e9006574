#include "Commands.h"

#include <ostream>

namespace ulvex::cli
{

void printUsage(std::ostream& err)
{
    err << "usage: ulvex <command> [options]\n"
           "\n"
           "commands:\n"
           "  info params     list the 449 parameters: index, identifier, name, default\n"
           "  info machines   list the 27 machines: index, identifier, name, family, knob labels\n"
           "  render --midi FILE.mid --out FILE.wav [--rate 48000] [--block 512] [--tail SECONDS]\n"
           "         [--stems DIR] [--state FILE]\n"
           "                  play a MIDI file (channels 1-6 drive tracks 1-6) into a 24-bit WAV;\n"
           "                  --stems also writes T1.wav..T6.wav, and the main file is their sum\n"
           "  render --bars N --out FILE.wav [--pattern A1 | --chain A1,A2,...] [--bpm BPM]\n"
           "         [--state FILE] [--demo]\n"
           "                  play a pattern, or a chain of patterns in turn, on the local transport\n"
           "                  (--demo: the built-in groove) at the document's tempo (120 without one)\n"
           "                  unless --bpm; with --midi FILE.mid the file's notes\n"
           "                  play into the running pattern (arpeggiators, transposition, recording)\n"
           "  render --state FILE --song --out FILE.wav\n"
           "                  play the document's song from its first row to its end\n"
           "         any render also takes --float (a 32-bit float WAV that keeps peaks above full\n"
           "         scale; a 24-bit file clips them, and render says how many samples it clipped),\n"
           "         --machines NAME,NAME,... (tracks 1.., '-' keeps one)\n"
           "         and --set PARAMETER=VALUE (repeatable), applied over the state; e.g.\n"
           "         --machines SW-RAMP,VO-ROM --set t2_p2=116 puts VO-ROM's vocoder on track 2;\n"
           "         --max-length SECONDS (7200) refuses longer renders and ends a song there\n"
           "  presets list    the stored presets, favourites first (*), numbered as on the faceplate\n"
           "  presets import FILE.xml|PACK.zip\n"
           "                  copy a preset, or a pack's presets and Samples/ tree, into your folders\n"
           "                  (nothing stored is replaced: existing names are skipped)\n"
           "  presets save NAME --state FILE|--demo\n"
           "  presets rename OLD NEW | delete NAME | favourite NAME on|off\n"
           "                  deleted presets go to the presets folder's .corbeille\n"
           "  sounds list [--source my|presets|factory]\n"
           "                  the sounds of one source (default: my sounds), with their machines\n"
           "  sounds save NAME --track N --state FILE|--preset NAME|--demo\n"
           "                  save one track's whole setting as a sound\n"
           "  sounds load NAME --track N --preset NAME\n"
           "                  load a saved sound into a track of a stored preset and save it\n"
           "  render --preset NAME ...\n"
           "                  renders a stored preset as --state would\n"
           "  state check FILE\n"
           "                  read a state document or host state block and report what was\n"
           "                  clamped or ignored; exits 0 when readable, 2 when not\n"
           "  snapshot --out FILE.png [--state FILE] [--theme dark|grey] [--width 1412] [--page main]\n"
           "                  draw the faceplate without a display; pages: main, song, song-extra,\n"
           "                  sample, sound, global, scale, tempo, bank, arp, transp, assign, output\n";
}

} // namespace ulvex::cli
