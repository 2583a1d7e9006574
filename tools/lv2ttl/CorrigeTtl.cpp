/*
 * Rewrites Turtle text one line at a time. Each function splits the text on newlines and keeps a
 * little context as it goes: whether it is inside a parameter, the current predicate, or the
 * program's IRI. It drops or replaces the lines it recognises and passes every other line through,
 * then joins them with a newline after each. Matching is done on the trimmed line, so the rules
 * depend on the generator's exact spelling and on one statement per line. A replaced line keeps
 * its original indentation.
 */
#include "CorrigeTtl.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace ulvex::lv2ttl
{

namespace
{
std::vector<std::string> lignes(const std::string& texte)
{
    // A last line without a newline is still kept; empty text gives no lines.
    std::vector<std::string> out;
    std::istringstream flux(texte);
    for (std::string l; std::getline(flux, l);)
        out.push_back(l);
    return out;
}

std::string joint(const std::vector<std::string>& ls)
{
    // Every line, the last included, gets its own newline, so non-empty output always ends with
    // one.
    std::string out;
    for (const auto& l : ls)
        out += l + "\n";
    return out;
}

std::string sansBlancs(const std::string& s)
{
    // Only spaces and tabs are trimmed; an all-blank line becomes empty.
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool commencePar(const std::string& s, const std::string& debut)
{
    // A string shorter than debut compares unequal, so the result is false.
    return s.compare(0, debut.size(), debut) == 0;
}

// "lv2:minimum 0 ;" -> 0
bool valeurApres(const std::string& ligne, const std::string& cle, double& v)
{
    const auto s = sansBlancs(ligne);
    // The key must be followed by a space, so a longer key sharing the prefix does not match; on a
    // failed read v keeps its value.
    if (!commencePar(s, cle + " ")) return false;
    return std::sscanf(s.c_str() + cle.size(), "%lf", &v) == 1;
}

std::string nombre(double v)
{
    // Values within 1e-4 of an integer print as that integer (2.00003 as 2); any other value goes
    // through %g (0.25 as 0.25).
    if (std::abs(v - std::round(v)) < 1e-4) return std::to_string((long long)std::llround(v));
    char tampon[32];
    std::snprintf(tampon, sizeof(tampon), "%g", v);
    return tampon;
}
// Audio port n (from 1) as the faceplate names the outputs: the main pair, then each track's pair.
std::string nomDeSortie(int n)
{
    const std::string cote = n % 2 == 1 ? "Left" : "Right";
    // n 1 and 2 are Main Left and Right, n 3 is Track 1 Left and n 14 is Track 6 Right.
    const int paire = (n - 1) / 2;
    return paire == 0 ? "Main " + cote : "Track " + std::to_string(paire) + " " + cote;
}
} // namespace

std::string corrigeDsp(const std::string& texte)
{
    std::vector<std::string> out;
    bool parametre = false;
    double minimum = 0.0, maximum = 1.0;
    for (const auto& l : lignes(texte))
    {
        const auto s = sansBlancs(l);
        // A line starting with anything but a blank opens a new subject and ends the parameter;
        // blank lines do not.
        if (!l.empty() && l[0] != '\t' && l[0] != ' ') parametre = false; // a new subject
        if (s == "a lv2:Parameter ;")
        {
            parametre = true;
            // Each parameter starts from the 0 to 1 range until its own bounds are read.
            minimum = 0.0;
            maximum = 1.0;
        }
        if (parametre)
        {
            // The bounds update as they appear, so an rdf:value is scaled with the bounds read
            // above it in the same block: minimum 20, maximum 20000 and value 0.5 give 10010.
            valeurApres(l, "lv2:minimum", minimum);
            valeurApres(l, "lv2:maximum", maximum);
            if (commencePar(s, "lv2:portProperty")) continue;
            double v = 0.0;
            if (valeurApres(l, "rdf:value", v))
            {
                out.push_back(l.substr(0, l.find("rdf:value")) + "rdf:value " +
                              nombre(minimum + v * (maximum - minimum)) + " ;");
                continue;
            }
        }
        if (s == "a lv2:InstrumentPlugin ;")
        {
            // The indentation is whatever comes before the first 'a', since the trimmed line
            // starts with it.
            out.push_back(l.substr(0, l.find('a')) + "a lv2:InstrumentPlugin , doap:Project ;");
            continue;
        }
        if (s == "foaf:homepage <> ;" || s == "foaf:mbox <> ;") continue;
        // An address is a mailto: IRI; bare, it would resolve inside the bundle.
        if (commencePar(s, "foaf:mbox <") && !commencePar(s, "foaf:mbox <mailto:"))
        {
            // mailto: goes right after the '<', and the rest of the IRI is kept.
            out.push_back(l.substr(0, l.find('<') + 1) + "mailto:" + l.substr(l.find('<') + 1));
            continue;
        }
        int port = 0;
        // Only ports 1 to 14 are renamed; Audio Out 3 becomes Track 1 Left.
        if (std::sscanf(s.c_str(), "lv2:name \"Audio Out %d\" ;", &port) == 1 && port >= 1 && port <= 14)
        {
            out.push_back(l.substr(0, l.find("lv2:name")) + "lv2:name \"" + nomDeSortie(port) + "\" ;");
            continue;
        }
        if (s == "lv2:name \"Output\" ;")
        {
            out.push_back(l.substr(0, l.find("lv2:name")) + "lv2:name \"Main\" ;");
            continue;
        }
        out.push_back(l);
    }
    return joint(out);
}

std::string corrigeUi(const std::string& texte)
{
    // A predicate sits one tab in, its list items two tabs in.
    auto predicatLigne = [](const std::string& l) { return l.size() > 1 && l[0] == '\t' && l[1] != '\t'; };
    auto item = [](const std::string& l) { return l.size() > 2 && l[0] == '\t' && l[1] == '\t'; };
    std::vector<std::string> out;
    std::string predicat;
    for (const auto& l : lignes(texte))
    {
        const auto s = sansBlancs(l);
        // The predicate is remembered as the whole trimmed line, so a match needs the predicate
        // alone on its line with its items below it.
        if (predicatLigne(l)) predicat = s;
        if (item(l) && predicat == "lv2:extensionData" && commencePar(s, "ui:noUserResize")) continue;
        if (item(l) && predicat == "lv2:optionalFeature" && commencePar(s, "opts:interface")) continue;
        out.push_back(l);
    }
    // A list whose last item went ends with the item before it.
    for (size_t i = 0; i < out.size(); ++i)
        if (item(out[i]) && out[i].back() == ',' && (i + 1 == out.size() || !item(out[i + 1])))
            out[i].back() = ';';
    return joint(out);
}

std::string corrigeManifeste(const std::string& texte)
{
    std::vector<std::string> out;
    std::string programme;
    for (const auto& l : lignes(texte))
    {
        const auto s = sansBlancs(l);
        if (s == "rdfs:label \"\" ;")
        {
            out.push_back(l.substr(0, l.find("rdfs:label")) + "rdfs:label \"Default\" ;");
            continue;
        }
        // state:state [ <...:Program> "0"^^xsd:int ; ] .
        if (commencePar(s, "state:state [ <"))
        {
            // The IRI runs from the first '<' to the first '>'; when there are several state
            // lines, the last one wins.
            const auto a = s.find('<'), b = s.find('>');
            if (b != std::string::npos) programme = s.substr(a, b - a + 1);
        }
        out.push_back(l);
    }
    auto resultat = joint(out);
    // The description is added only once: a manifest that already holds the IRI followed by a
    // property line is left as it is, and the rdf prefix is declared first when missing.
    if (!programme.empty() && resultat.find(programme + "\n\ta rdf:Property") == std::string::npos)
    {
        if (resultat.find("@prefix rdf:") == std::string::npos)
            resultat = "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n" + resultat;
        resultat +=
            "\n" + programme + "\n\ta rdf:Property ;\n\trdfs:label \"Program\" ;\n\trdfs:range xsd:int .\n";
    }
    return resultat;
}

} // namespace ulvex::lv2ttl
