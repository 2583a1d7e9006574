#include "LectureXml.h"

#include "pelmar/fichiers/LectureSure.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ulvex
{

namespace
{
// The attribute names of one opening tag (from after its name to its end) go into `noms`; false
// once there are more than `limite` distinct ones. The framework keeps every attribute name it
// ever meets in a global pool that grows slower with each new one: a document of ours uses a few
// dozen names, a hostile one millions.
bool nomsAttributs(std::string_view tag, std::unordered_set<std::string_view>& noms, size_t limite)
{
    size_t i = 0;
    while (i < tag.size())
    {
        while (i < tag.size() && (std::isspace((unsigned char)tag[i]) != 0 || tag[i] == '/'))
            ++i;
        const size_t debut = i;
        while (i < tag.size() && tag[i] != '=' && std::isspace((unsigned char)tag[i]) == 0)
            ++i;
        if (i > debut) noms.insert(tag.substr(debut, i - debut));
        if (noms.size() > limite) return false;
        while (i < tag.size() && tag[i] != '"' && tag[i] != '\'')
            ++i;
        if (i >= tag.size()) break;
        const auto fin = tag.find(tag[i], i + 1);
        i = fin == std::string_view::npos ? tag.size() : fin + 1;
    }
    return true;
}

// A linear pass over an XML text that accepts only what is whole and bounded: one root element,
// every tag terminated and closed by its own name, nothing but blanks and comments outside the
// root, no element deeper than `limite`, at most `nomsMax` distinct attribute names. The
// framework's parser recurses once per level and quietly accepts a text cut short (a sound file
// truncated by a crash would load half its values); a DOCTYPE, which no document of ours has and
// which that parser skips by balancing brackets, is refused.
struct Balayage
{
    std::string_view t;
    int limite;
    size_t nomsMax;
    std::unordered_set<std::string_view> noms;
    std::vector<std::string_view> pile;
    int racines = 0;

    bool commence(size_t i, std::string_view s) const { return t.compare(i, s.size(), s) == 0; }
    // Past the end of `s` from i, or npos when the text ends first.
    size_t apres(size_t i, std::string_view s) const
    {
        const auto at = t.find(s, i);
        return at == std::string_view::npos ? at : at + s.size();
    }
    // A closing tag from i: it must close the innermost open element.
    size_t fermante(size_t i)
    {
        const auto fin = t.find('>', i);
        if (fin == std::string_view::npos || pile.empty()) return std::string_view::npos;
        auto nom = t.substr(i + 2, fin - i - 2);
        nom = nom.substr(0, std::min(nom.size(), nom.find_first_of(" \t\r\n")));
        if (nom != pile.back()) return std::string_view::npos;
        pile.pop_back();
        return fin + 1;
    }
    // An opening tag from i, to its '>' past quoted values; "/>" closes it at once.
    size_t ouvrante(size_t i)
    {
        char quote = 0;
        size_t j = i + 1;
        for (; j < t.size(); ++j)
        {
            const char c = t[j];
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
        }
        if (j >= t.size()) return std::string_view::npos;
        const bool vide = t[j - 1] == '/';
        const auto tag = t.substr(i + 1, j - i - 1 - (vide ? 1 : 0));
        const auto finNom = std::min(tag.size(), tag.find_first_of(" \t\r\n"));
        if (finNom == 0 || !nomsAttributs(tag.substr(finNom), noms, nomsMax)) return std::string_view::npos;
        if (pile.empty()) ++racines;
        if (!vide) pile.push_back(tag.substr(0, finNom));
        return (int)pile.size() > limite ? std::string_view::npos : j + 1;
    }
    size_t balise(size_t i)
    {
        if (commence(i, "<!--")) return apres(i + 4, "-->");
        if (commence(i, "<![CDATA[")) return pile.empty() ? std::string_view::npos : apres(i + 9, "]]>");
        if (commence(i, "<!")) return std::string_view::npos;
        if (commence(i, "<?")) return apres(i + 2, "?>");
        if (commence(i, "</")) return fermante(i);
        return racines > 0 && pile.empty() ? std::string_view::npos : ouvrante(i);
    }
    bool sain()
    {
        for (size_t i = 0; i < t.size();)
        {
            if (t[i] != '<')
            {
                // Outside the root only blanks (and the byte order mark at the very start).
                if (pile.empty() && std::isspace((unsigned char)t[i]) == 0 &&
                    !(i == 0 && commence(0, "\xEF\xBB\xBF")))
                    return false;
                i += i == 0 && commence(0, "\xEF\xBB\xBF") ? 3 : 1;
                continue;
            }
            i = balise(i);
            if (i == std::string_view::npos) return false;
        }
        return racines == 1 && pile.empty();
    }
};
} // namespace

namespace
{
bool entiteBienFormee(std::string_view t, size_t at)
{
    // "&name;", "&#digits;" or "&#xhex;", as the writer escapes: the parser reads past the end of
    // anything else.
    size_t i = at + 1;
    const bool numerique = i < t.size() && t[i] == '#';
    const bool hexa = numerique && i + 1 < t.size() && (t[i + 1] == 'x' || t[i + 1] == 'X');
    i += numerique ? (hexa ? 2 : 1) : 0;
    const size_t debut = i;
    for (; i < t.size() && i - debut < 32; ++i)
    {
        const auto c = (unsigned char)t[i];
        const bool ok = hexa        ? std::isxdigit(c) != 0
                        : numerique ? std::isdigit(c) != 0
                                    : std::isalnum(c) != 0;
        if (!ok) break;
    }
    return i > debut && i < t.size() && t[i] == ';';
}

// What the framework's parser cannot be trusted with, though a well-formed XML text never holds
// it: control characters, a processing instruction after the leading declaration (it loops
// forever on one followed by text), an ampersand that starts no entity (it reads past the end).
bool texteSain(std::string_view t)
{
    size_t from = t.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    from = std::min(t.size(), t.find_first_not_of(" \t\r\n", from));
    if (t.compare(from, 2, "<?") == 0)
    {
        const auto fin = t.find("?>", from + 2);
        if (fin == std::string_view::npos) return false;
        from = fin + 2;
    }
    if (t.find("<?", from) != std::string_view::npos) return false;
    for (size_t i = 0; i < t.size(); ++i)
    {
        const auto c = (unsigned char)t[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        if (c == '&' && !entiteBienFormee(t, i)) return false;
    }
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> xmlDepuisTexte(const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > (size_t)std::numeric_limits<int>::max()) return nullptr;
    const auto* text = static_cast<const char*>(data);
    // Text ends at its first NUL: the checks below would stop there and the parser not.
    size = (size_t)(std::find(text, text + size, '\0') - text);
    // The XML parser walks past the end of malformed UTF-8: only well-formed text reaches it.
    if (size == 0 || !juce::CharPointer_UTF8::isValidString(text, (int)size) || !texteSain({text, size}))
        return nullptr;
    // The deepest document the program writes has five levels; the framework's parser recurses
    // once per level and would run out of stack on a hostile one. Our documents use under a
    // hundred attribute names; unknown ones are ignored, so a few hundred leave room to grow.
    constexpr int kProfondeurMax = 32;
    constexpr size_t kNomsMax = 512;
    if (!Balayage{{text, size}, kProfondeurMax, kNomsMax, {}, {}}.sain()) return nullptr;
    return juce::XmlDocument::parse(juce::String::fromUTF8(text, (int)size));
}

std::unique_ptr<juce::XmlElement> xmlDepuisBinaire(const void* data, int size)
{
    // The framework's envelope: a magic number, the text length, then the text.
    constexpr juce::uint32 kMagic = 0x21324356;
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt(data) != kMagic) return nullptr;
    const auto length = (int)juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    if (length <= 0) return nullptr;
    return xmlDepuisTexte(juce::addBytesToPointer(data, 8), (size_t)std::min(size - 8, length));
}

juce::String documentTropGrand(size_t octets)
{
    if (octets <= pelmar::kTailleMaxDocument) return {};
    constexpr double kMo = 1024.0 * 1024.0;
    return "it would be " + juce::String((double)octets / kMo, 1) + " MB, more than the " +
           juce::String((int)(pelmar::kTailleMaxDocument / (1024 * 1024))) +
           " MB a document may hold to be read back";
}

std::unique_ptr<juce::XmlElement> lisXml(const juce::File& file)
{
    constexpr size_t kLargest = 4 * 1024 * 1024;
    juce::MemoryBlock data;
    if (pelmar::litFichier(file, kLargest, data) != pelmar::Lecture::faite) return nullptr;
    return xmlDepuisTexte(data.getData(), data.getSize());
}

} // namespace ulvex
