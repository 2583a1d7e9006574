/*
 * Supplies the drum sample banks: a built-in bank decoded once from embedded data, and user banks
 * read from one subfolder each of the samples folder. chargeBanques lists subfolders and audio
 * files in natural order, strips a name prefix shared by a folder's files, reads each file whole,
 * mixes it to mono through litEnMono and packs the results into banks of at most
 * Banque::kMaxSounds sounds. Each sound points into a float vector its bank owns, so it is valid
 * only while that bank is held.
 */
#include "engine/machines/Banques.h"

#include "pelmar/fichiers/LectureSure.h"

#include "BinaryData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <mutex>
#include <optional>

namespace ulvex::dp
{

namespace
{
struct RomSound
{
    const char* name;
    int start, length;
};

// Each entry gives a sound's first word and word count within the single decoded table, in bank
// order.
constexpr RomSound kRomSounds[Banque::kMaxSounds] = {
    {"BD1", 0, 12800},       {"SD1", 12800, 7040},   {"TOM1", 19840, 11200},  {"TOM2", 31040, 9600},
    {"BONG", 40640, 5760},   {"CLAP", 46400, 10240}, {"RIM", 56640, 2560},    {"COWB", 59200, 9600},
    {"CHH", 68800, 1600},    {"OHH", 70400, 11200},  {"RIDE", 81600, 28486},  {"CRSH", 110086, 34267},
    {"BD2", 144353, 11200},  {"SD2", 155553, 8000},  {"TIMB", 163553, 8000},  {"AGGO", 171553, 12800},
    {"TIMP", 184353, 25600}, {"SNAP", 209953, 3200}, {"WOOD", 213153, 1466},  {"TRIA", 214619, 31795},
    {"SHAK", 246414, 4480},  {"MARA", 250894, 3200}, {"WHIS", 254094, 14400}, {"BLIP", 268494, 3200}};
} // namespace

const char* romSoundName(int index)
{
    return kRomSounds[juce::jlimit(0, Banque::kMaxSounds - 1, index)].name;
}

BanquePtr banqueRom()
{
    // Built on the first call only, as a function-local static, and then the same bank is shared
    // by every caller.
    static const BanquePtr rom = []
    {
        auto bank = std::make_shared<Banque>();
        bank->name = "ROM";
        // Twelve-bit values stored as 16-bit little-endian words, converted to float once.
        const auto* bytes = reinterpret_cast<const unsigned char*>(BinaryData::drums_bin);
        // An odd trailing byte is ignored; fewer than two bytes give an empty table.
        const int words = BinaryData::drums_binSize >= 2 ? BinaryData::drums_binSize / 2 : 0;
        std::vector<float> table((size_t)words);
        for (int i = 0; i < words; ++i)
            table[(size_t)i] = (float)(int16_t)(bytes[2 * i] | (bytes[2 * i + 1] << 8)) * (1.0f / 2047.0f);
        bank->data.push_back(std::move(table));
        const auto& all = bank->data.front();
        for (const auto& s : kRomSounds)
        {
            SonBanque sound;
            sound.name = s.name;
            sound.sampleRate = 32000.0;
            // A sound that starts past the data keeps its default samples and length; one that
            // runs past is cut, e.g. a start at words − 100 with length 200 gives length 100.
            if (s.start < words)
            {
                sound.samples = all.data() + s.start;
                sound.length = std::min(s.length, words - s.start);
            }
            bank->sounds.push_back(sound);
        }
        return BanquePtr(std::move(bank));
    }();
    return rom;
}

juce::File dossierSamples()
{
    auto folder = juce::File::getSpecialLocation(juce::File::userMusicDirectory)
                      .getChildFile("Pelmar Audio")
                      .getChildFile("ULVEX")
                      .getChildFile("Samples");
    folder.createDirectory();
    return folder;
}

// Orders strings with runs of digits compared by value: "tom2" before "tom10", where plain
// comparison would put "1" first. Other characters compare by code, case counted; a string that is
// a prefix of the other comes first.
int compareNatural(const juce::String& a, const juce::String& b)
{
    auto pa = a.getCharPointer(), pb = b.getCharPointer();
    for (;;)
    {
        if (pa.isEmpty() || pb.isEmpty()) return pa.isEmpty() ? (pb.isEmpty() ? 0 : -1) : 1;
        if (juce::CharacterFunctions::isDigit(*pa) && juce::CharacterFunctions::isDigit(*pb))
        {
            auto ea = pa, eb = pb;
            juce::int64 va = 0, vb = 0;
            while (juce::CharacterFunctions::isDigit(*ea))
                va = va * 10 + (*ea++ - '0');
            while (juce::CharacterFunctions::isDigit(*eb))
                vb = vb * 10 + (*eb++ - '0');
            if (va != vb) return va < vb ? -1 : 1;
            pa = ea;
            pb = eb;
            continue;
        }
        if (*pa != *pb) return *pa < *pb ? -1 : 1;
        ++pa;
        ++pb;
    }
}

namespace
{
void sortNatural(juce::Array<juce::File>& files)
{
    std::sort(files.begin(), files.end(),
              [](const juce::File& x, const juce::File& y)
              { return compareNatural(x.getFileName(), y.getFileName()) < 0; });
}

// Shrinks the first name one character at a time until every name starts with it, e.g. "Kit Kick"
// and "Kit Snare" give "Kit ". Fewer than two names, or a prefix as long as some name, give an
// empty prefix.
juce::String commonPrefix(const juce::StringArray& names)
{
    if (names.size() < 2) return {};
    juce::String prefix = names[0];
    auto allStart = [&]
    {
        for (const auto& n : names)
            if (!n.startsWith(prefix)) return false;
        return true;
    };
    while (prefix.isNotEmpty() && !allStart())
        prefix = prefix.dropLastCharacters(1);
    for (const auto& n : names)
        if (prefix.length() >= n.length()) return {}; // the prefix would be a whole name
    return prefix;
}

constexpr double kLongest = 30.0; // seconds kept of any file
constexpr double kLowestRate = 1000.0, kHighestRate = 768000.0;
constexpr int kMostChannels = 32;
constexpr size_t kOctetsMax = 256 * 1024 * 1024; // a sample file read whole; only 30 s of it is kept

// A file's sound mixed to mono, at most 30 s of it. The header is believed only as far as the
// file's size bears it out: a file declaring more frames, channels or a stranger rate than it can
// hold is skipped (nullopt) before anything is allocated for it.
std::optional<std::vector<float>> litEnMono(juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    const double rate = reader.sampleRate;
    const int channels = (int)reader.numChannels;
    if (!(rate >= kLowestRate && rate <= kHighestRate) || channels < 1 || channels > kMostChannels ||
        reader.lengthInSamples <= 0)
        return std::nullopt;
    const int bits = std::max(8, (int)reader.bitsPerSample);
    // Frames the file could hold at most: 400000 bytes of 16-bit stereo allow 400000·8/32 =
    // 100000. Depths below 8 bits are counted as 8.
    const juce::int64 framesHeld = fileBytes * 8 / ((juce::int64)bits * channels);
    if (reader.lengthInSamples > framesHeld)
        return std::nullopt; // the header promises more than the file has
    // At 48000 Hz the cap is 1440000 frames; longer files are cut, not resampled.
    const auto length = (int)std::min<juce::int64>(reader.lengthInSamples, (juce::int64)(kLongest * rate));

    std::vector<float> mono((size_t)length + 1, 0.0f); // one zero past the end for interpolation
    constexpr int kChunk = 8192;
    juce::AudioBuffer<float> chunk(channels, kChunk);
    for (int start = 0; start < length; start += kChunk)
    {
        const int n = std::min(kChunk, length - start);
        // A failed read drops the whole file, not just this chunk.
        if (!reader.read(&chunk, 0, n, start, true, true)) return std::nullopt;
        for (int c = 0; c < channels; ++c)
        {
            const float* x = chunk.getReadPointer(c);
            for (int s = 0; s < n; ++s)
                mono[(size_t)(start + s)] += x[s] / (float)channels;
        }
    }
    return mono;
}
} // namespace

std::vector<BanquePtr> chargeBanques(const juce::File& folder)
{
    std::vector<BanquePtr> banks;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto folders = folder.findChildFiles(juce::File::findDirectories, false);
    folders.removeIf([](const juce::File& f) { return f.getFileName().startsWithChar('.'); });
    sortNatural(folders);
    for (const auto& dir : folders)
    {
        auto files = dir.findChildFiles(juce::File::findFiles, false, "*");
        files.removeIf(
            [](const juce::File& f)
            { return f.getFileName().startsWithChar('.') || !f.hasFileExtension("wav;aif;aiff"); });
        sortNatural(files);
        juce::StringArray stems;
        for (const auto& f : files)
            stems.add(f.getFileNameWithoutExtension());
        const auto prefix = commonPrefix(stems);
        const int count = files.size();
        // Ceiling division: with N sounds per bank, 2N + 1 files make three banks, the last
        // holding one.
        const int numBanks = (count + Banque::kMaxSounds - 1) / Banque::kMaxSounds;
        for (int b = 0; b < numBanks; ++b)
        {
            auto bank = std::make_shared<Banque>();
            // A folder that fits in one bank keeps its plain name; a split folder's banks get "
            // 1", " 2" and so on.
            bank->name = count <= Banque::kMaxSounds ? dir.getFileName()
                                                     : dir.getFileName() + " " + juce::String(b + 1);
            for (int i = b * Banque::kMaxSounds; i < std::min(count, (b + 1) * Banque::kMaxSounds); ++i)
            {
                // Read whole from the user's folder without ever waiting on a FIFO or a device;
                // unreadable files are skipped.
                juce::MemoryBlock octets;
                // Files that fail anywhere below are skipped without leaving a gap, so a bank can
                // hold fewer sounds than files.
                if (pelmar::litFichier(files[i], kOctetsMax, octets) != pelmar::Lecture::faite) continue;
                std::unique_ptr<juce::AudioFormatReader> reader(
                    formats.createReaderFor(std::make_unique<juce::MemoryInputStream>(octets, false)));
                if (reader == nullptr) continue;
                auto mono = litEnMono(*reader, (juce::int64)octets.getSize());
                if (!mono) continue;
                const int length = (int)mono->size() - 1;
                SonBanque sound;
                // Only the shared prefix is cut; a stem that would become empty keeps its full
                // name.
                const auto trimmed = stems[i].substring(prefix.length()).trim();
                sound.name = trimmed.isNotEmpty() ? trimmed : stems[i];
                sound.sampleRate = reader->sampleRate;
                sound.length = length + 1;
                bank->data.push_back(std::move(*mono));
                bank->sounds.push_back(sound);
            }
            // Pointers are taken once the vectors have stopped moving.
            for (size_t s = 0; s < bank->sounds.size(); ++s)
                bank->sounds[s].samples = bank->data[s].data();
            // A bank whose files all failed is dropped, so the numbered names can skip a number.
            if (!bank->sounds.empty()) banks.push_back(std::move(bank));
        }
    }
    return banks;
}

std::vector<BanquePtr> banquesUtilisateur(bool reload)
{
    static std::mutex guard; // message-thread callers only; the lock keeps the one-time scan safe
    static std::vector<BanquePtr> cache;
    static bool scanned = false;
    std::lock_guard<std::mutex> lock(guard);
    // The first call or a reload rescans the disk under the lock; other calls reuse the cache. The
    // caller gets a copy of the shared pointers, so banks it already holds survive a reload.
    if (!scanned || reload)
    {
        cache = chargeBanques(dossierSamples());
        scanned = true;
    }
    return cache;
}

} // namespace ulvex::dp
