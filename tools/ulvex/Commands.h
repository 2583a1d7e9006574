#pragma once

#include <juce_core/juce_core.h>

#include <iosfwd>
#include <memory>

namespace ulvex
{
class UlvexAudioProcessor;
}

namespace ulvex::cli
{

// Each command gets its arguments after its own name and returns the process exit code.
int runInfo(const juce::StringArray& args, std::ostream& out, std::ostream& err);
int runRender(const juce::StringArray& args, std::ostream& out, std::ostream& err);
int runState(const juce::StringArray& args, std::ostream& out, std::ostream& err);
int runSnapshot(const juce::StringArray& args, std::ostream& out, std::ostream& err);
int runPresets(const juce::StringArray& args, std::ostream& out, std::ostream& err);
int runSounds(const juce::StringArray& args, std::ostream& out, std::ostream& err);

// The usage of every command, or of one.
void printUsage(std::ostream& out, const juce::String& commande = {});
bool commandeConnue(const juce::String& commande);

// The whole command line after the program's name: help, version, the command. "--option=value"
// is read as "--option value" everywhere.
int lance(juce::StringArray args, std::ostream& out, std::ostream& err);
// Options written "--option=value" as two arguments.
juce::StringArray separeOptions(const juce::StringArray& args);
// A one-line error of a command ("ulvex presets: ..."), exit status 2. Control characters from
// what the user typed are shown as "?", so a name cannot break the line or drive the terminal.
int echecCommande(std::ostream& err, const char* commande, const juce::String& message);

// A processor for a command: it reads no banks, shortcuts or last preset from disk and runs no
// service timer. (The pattern bank makes it too large for the stack.)
std::unique_ptr<UlvexAudioProcessor> processeurHorsLigne();
// Reads the user sample banks when the document the processor holds names one of them.
void litBanquesNommees(UlvexAudioProcessor& processor);

// Loads the built-in demonstration into pattern A1 and the six tracks' sounds.
void chargeDemo(UlvexAudioProcessor& processor);
// A parameter set to a plain value (as the parameter shows it), with host notification.
void setPlain(UlvexAudioProcessor& processor, const juce::String& id, float value);
// A machine (by identifier) put on a track, with its own knob defaults.
void poseMachine(UlvexAudioProcessor& processor, int track, const char* id);

} // namespace ulvex::cli
