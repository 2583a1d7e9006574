#include "LectureXml.h"

#include "pelmar/fichiers/LectureSure.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>
#include <unordered_set>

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

// Whether no element of an XML text lies deeper than `limite` and it uses few enough distinct
// attribute names: a linear pass over the bytes (comments, CDATA and quoted attribute values
// skipped), so a document nested beyond anything the format has never reaches the framework's
// recursive parser. A DOCTYPE (or any other declaration) is refused: no document of ours has one,
// and the parser skips it by balancing brackets, which would hide closing tags from this count.
bool structureSaine(const char* text, size_t size, int limite, size_t nomsMax)
{
    std::unordered_set<std::string_view> noms;
    auto commence = [&](size_t i, const char* s)
    {
        const size_t n = std::strlen(s);
        return i + n <= size && std::memcmp(text + i, s, n) == 0;
    };
    auto cherche = [&](size_t i, const char* s)
    {
        const size_t n = std::strlen(s);
        for (; i + n <= size; ++i)
            if (std::memcmp(text + i, s, n) == 0) return i + n;
        return size;
    };
    int profondeur = 0;
    for (size_t i = 0; i < size;)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        if (commence(i, "<!--"))
            i = cherche(i + 4, "-->");
        else if (commence(i, "<![CDATA["))
            i = cherche(i + 9, "]]>");
        else if (commence(i, "<!"))
            return false;
        else if (commence(i, "<?"))
            i = cherche(i + 2, ">");
        else if (commence(i, "</"))
        {
            --profondeur;
            i = cherche(i + 2, ">");
        }
        else
        {
            // An opening tag: to its '>', past quoted values; "/>" closes it at once.
            char quote = 0;
            size_t j = i + 1;
            for (; j < size; ++j)
            {
                const char c = text[j];
                if (quote != 0)
                {
                    if (c == quote) quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (j >= size || text[j - 1] != '/')
                if (++profondeur > limite) return false;
            const std::string_view tag(text + i + 1, std::min(j, size) - i - 1);
            const auto finNom = std::min(tag.size(), tag.find_first_of(" \t\r\n/"));
            if (!nomsAttributs(tag.substr(finNom), noms, nomsMax)) return false;
            i = j + 1;
        }
    }
    return true;
}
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
    if (!structureSaine(text, size, kProfondeurMax, kNomsMax)) return nullptr;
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

std::unique_ptr<juce::XmlElement> lisXml(const juce::File& file)
{
    constexpr size_t kLargest = 4 * 1024 * 1024;
    juce::MemoryBlock data;
    if (pelmar::litFichier(file, kLargest, data) != pelmar::Lecture::faite) return nullptr;
    return xmlDepuisTexte(data.getData(), data.getSize());
}

} // namespace ulvex
