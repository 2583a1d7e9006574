#pragma once

#include <juce_core/juce_core.h>

namespace ulvex::cli
{

// Files and folders a command is writing, removed if it is interrupted (SIGINT, SIGTERM, SIGHUP)
// before it finishes: an interrupted render leaves nothing behind. The handler only unlinks and
// removes empty folders, which is all a signal handler may safely do.
void installeNettoyageSurInterruption();

// Registers a path (a temporary file, or a folder the command created); false when full.
bool retiensAEffacer(const juce::File& path, bool dossier);
// Forgets a path once it has been moved into place or removed.
void oublieAEffacer(const juce::File& path);

} // namespace ulvex::cli
