#include "Commands.h"

#include "processor/presets/DossierPresets.h"

#include <ostream>

namespace ulvex::cli
{

// "presets list": the stored presets, favourites first and starred, one a line, numbered as the
// faceplate numbers them.
int runPresets(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 1 || args[0] != "list")
    {
        err << "ulvex presets: usage: ulvex presets list\n";
        return 2;
    }
    DossierPresets dossier(DossierPresets::parDefaut());
    const auto names = dossier.nomsFavorisDabord();
    const auto favourites = dossier.favoris();
    for (int i = 0; i < names.size(); ++i)
        out << juce::String(i + 1).paddedLeft('0', 2) << (favourites.contains(names[i]) ? " * " : "   ")
            << names[i].toStdString() << "\n";
    if (names.isEmpty()) out << "no presets in " << dossier.racine().getFullPathName().toStdString() << "\n";
    return 0;
}

} // namespace ulvex::cli
