#pragma once

#include <juce_core/juce_core.h>

namespace pelmar
{

// The desktop's file manager opens a folder (xdg-open, the path as its one argument, no shell);
// false when the folder is missing or the command cannot start.
bool reveleDossier(const juce::File& folder);

// Moves a file or folder to the user's trash as the freedesktop layout has it: the item under
// Trash/files with a unique name, its origin and date in Trash/info/<name>.trashinfo. The trash is
// $XDG_DATA_HOME/Trash, else ~/.local/share/Trash. False, with nothing moved, on any failure
// (another file system included: the item stays where it was).
bool metALaCorbeille(const juce::File& item);
juce::File dossierCorbeille();

} // namespace pelmar
