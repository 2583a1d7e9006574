/*
 * Writes and strictly parses the link's one-line text datagrams, and reads peers' port files. A
 * datagram is the magic, version 1, a kind name, a value and the sender's hex identity, separated
 * by single spaces. Parsing checks the bytes, the field count, the number syntax and each kind's
 * range before any value is used.
 */
#include "Datagramme.h"
#include "pelmar/fichiers/LectureSure.h"

#include <cmath>

namespace ulvex::lien
{

namespace
{
const char* nomGenre(Genre g)
{
    switch (g)
    {
    case Genre::lecture:
        return "PLAY";
    case Genre::arret:
        return "STOP";
    case Genre::tempo:
        return "BPM";
    case Genre::barre:
        return "BAR";
    default:
        // Genre::motif is the only kind that reaches the default.
        return "PAT";
    }
}

// A plain decimal number: an optional minus, digits, an optional point and digits; nothing else
// (no exponent, no "inf", no "nan", no blanks), at most 24 characters.
bool decimal(const juce::String& s, double& out)
{
    if (s.isEmpty() || s.length() > 24) return false;
    // Examples: "-12.5", "12." and ".5" pass; "-" and "." fail for lack of digits; "1.2.3" fails
    // at its second point.
    int i = s[0] == '-' ? 1 : 0, chiffres = 0, points = 0;
    for (; i < s.length(); ++i)
    {
        if (s[i] >= '0' && s[i] <= '9')
            ++chiffres;
        else if (s[i] == '.' && points == 0)
            ++points;
        else
            return false;
    }
    if (chiffres == 0) return false;
    out = s.getDoubleValue();
    return std::isfinite(out);
}

bool hexadecimal(const juce::String& s, uint64_t& out)
{
    // Lowercase only, which identiteHex produces; 16 digits fill the 64 bits.
    if (s.isEmpty() || s.length() > 16) return false;
    for (auto c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    out = (uint64_t)s.getHexValue64();
    return true;
}
} // namespace

juce::String identiteHex(uint64_t identite)
{
    return juce::String::toHexString((juce::int64)identite).toLowerCase();
}

juce::String composeDatagramme(Genre genre, double valeur, uint64_t expediteur)
{
    juce::String v;
    if (genre == Genre::tempo)
        v = juce::String(valeur, 2);
    else
        v = juce::String((juce::int64)std::llround(valeur));
    return juce::String(kMagie) + " 1 " + nomGenre(genre) + " " + v + " " + identiteHex(expediteur);
}

std::optional<Message> lisDatagramme(const void* data, size_t taille, uint64_t soi, double tempoMin,
                                     double tempoMax, int64_t maintenantNs)
{
    if (data == nullptr || taille == 0 || taille > (size_t)kTailleMax) return std::nullopt;
    const auto* octets = static_cast<const char*>(data);
    // Only printable ASCII 0x20 to 0x7e passes: no line ends, control bytes or multibyte UTF-8.
    for (size_t i = 0; i < taille; ++i)
        if ((unsigned char)octets[i] < 0x20 || (unsigned char)octets[i] > 0x7e)
            return std::nullopt; // ASCII only
    const juce::String texte(octets, taille);
    juce::StringArray champs;
    champs.addTokens(texte, " ", "");
    // Each single space separates tokens, so a double, leading or trailing space yields an empty
    // token and is refused.
    if (champs.size() != 5 || champs.contains("")) return std::nullopt; // single spaces, five fields
    if (champs[0] != kMagie || champs[1] != "1") return std::nullopt;
    Message m;
    double v = 0.0;
    // A datagram bearing our own identity is an echo of our own sending and is dropped.
    if (!decimal(champs[3], v) || !hexadecimal(champs[4], m.expediteur) || m.expediteur == soi)
        return std::nullopt;
    if (champs[2] == "PAT")
    {
        if (champs[3].containsChar('.') || v < 0.0 || v > 127.0) return std::nullopt;
        m.genre = Genre::motif;
    }
    else if (champs[2] == "PLAY")
    {
        if (champs[3].containsChar('.') || v < 0.0) return std::nullopt;
        // PLAY 0 means no start time. Otherwise the time must lie within 60 s of now: with now at
        // 5.00e12 ns, 5.07e12 is 70 s away and is refused.
        if (v != 0.0 && std::abs(v - (double)maintenantNs) > (double)kEcartDepartMaxNs) return std::nullopt;
        m.genre = Genre::lecture;
    }
    else if (champs[2] == "STOP")
    {
        if (v != 0.0) return std::nullopt;
        m.genre = Genre::arret;
    }
    else if (champs[2] == "BAR")
    {
        // Unlike PLAY, BAR has no zero exception.
        if (champs[3].containsChar('.') || std::abs(v - (double)maintenantNs) > (double)kEcartDepartMaxNs)
            return std::nullopt;
        m.genre = Genre::barre;
    }
    else if (champs[2] == "BPM")
    {
        // BPM alone may carry a fraction.
        if (v < tempoMin || v > tempoMax) return std::nullopt;
        m.genre = Genre::tempo;
    }
    else
        return std::nullopt;
    m.valeur = v;
    return m;
}

int lisFichierPort(const juce::File& fichier)
{
    // Someone else's file in the shared folder could be a FIFO, a device or a link: only a small
    // regular file of our own kind is read, without ever waiting on it.
    if (fichier.isSymbolicLink()) return 0;
    juce::MemoryBlock bloc;
    if (pelmar::litFichier(fichier, 16, bloc) != pelmar::Lecture::faite) return 0;
    auto texte = bloc.toString();
    // "8080\r\n" becomes "8080".
    if (texte.endsWith("\r\n"))
        texte = texte.dropLastCharacters(2);
    else if (texte.endsWith("\n"))
        texte = texte.dropLastCharacters(1);
    // Five digits pass the length test, but "99999" still fails the range below and gives 0.
    if (texte.isEmpty() || texte.length() > 5 || !texte.containsOnly("0123456789")) return 0;
    const int port = texte.getIntValue();
    return port >= 1 && port <= 65535 ? port : 0;
}

} // namespace ulvex::lien
