/*
 * Tests the link datagram text format and the port-file reader. Composed datagrams must parse
 * back. lisDatagramme must reject anything malformed, out of range, from another version, or
 * carrying our own sender id, and a flood of random bytes must never produce a message. Port files
 * must yield only small positive numbers read from a real file, never through a symbolic link.
 */
#include "processor/lien/Datagramme.h"

#include <gtest/gtest.h>

using namespace ulvex::lien;

namespace
{
// Passed as our own sender id: a datagram whose sender field reads 3fa9 is dropped, as the "our
// own" case shows.
constexpr uint64_t kSoi = 0x3fa9;
// Fixed "now" handed to every read. The BAR cases are measured against it: 5000500000000 is 500e6
// past it and passes, while 5100000000000 is 100e9 past it and fails.
constexpr int64_t kMaintenant = 5'000'000'000'000LL;

std::optional<Message> lis(const juce::String& texte)
{
    const auto utf8 = texte.toStdString();
    // Sends the string's UTF-8 bytes with an explicit length. The BPM cases show 20.0 and 300.0
    // act as the accepted tempo range: 97.5 passes, while 0 and 301 fail.
    return lisDatagramme(utf8.data(), utf8.size(), kSoi, 20.0, 300.0, kMaintenant);
}
} // namespace

TEST(LienDatagrammes, WrittenAsThePeersReadThem)
{
    // The sender goes out as bare lowercase hexadecimal and the tempo with two decimals, so 97.5
    // is written 97.50.
    EXPECT_EQ(composeDatagramme(Genre::motif, 17, 0x3fa9c2e0b1d4), "PELMARLINK 1 PAT 17 3fa9c2e0b1d4");
    EXPECT_EQ(composeDatagramme(Genre::tempo, 97.5, 1), "PELMARLINK 1 BPM 97.50 1");
    EXPECT_EQ(composeDatagramme(Genre::arret, 0, 0xff), "PELMARLINK 1 STOP 0 ff");
    // The play time is put 80e6 after kMaintenant, so the round trip is checked with a value close
    // to the reader's "now".
    const auto m = lis(composeDatagramme(Genre::lecture, (double)kMaintenant + 80e6, 0xbeef));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->genre, Genre::lecture);
    EXPECT_EQ(m->expediteur, 0xbeefu);
}

TEST(LienDatagrammes, OnlyWellFormedValuesInRangePass)
{
    struct Case
    {
        juce::String texte;
        bool lu;
    } cases[] = {
        {"PELMARLINK 1 PAT 17 ab", true},
        {"PELMARLINK 1 PAT 127 ab", true},
        {"PELMARLINK 1 PAT 128 ab", false},
        {"PELMARLINK 1 PAT -1 ab", false},
        {"PELMARLINK 1 PAT 1.5 ab", false},
        {"PELMARLINK 1 BPM 97.5 ab", true},
        {"PELMARLINK 1 BPM 0 ab", false},
        {"PELMARLINK 1 BPM 1e3 ab", false},
        {"PELMARLINK 1 BPM inf ab", false},
        {"PELMARLINK 1 BPM nan ab", false},
        {"PELMARLINK 1 BPM 301 ab", false},
        {"PELMARLINK 1 STOP 0 ab", true},
        {"PELMARLINK 1 STOP 5 ab", false},
        {"PELMARLINK 1 PLAY 0 ab", true},
        {"PELMARLINK 1 PLAY 99999999999999999999 ab", false},
        {"PELMARLINK 1 BAR 5000500000000 ab", true},
        {"PELMARLINK 1 BAR 0 ab", false},             // a bar line is never "none"
        {"PELMARLINK 1 BAR 5100000000000 ab", false}, // 100 s away
        {"PELMARLINK 1 BAR 5000500000000.5 ab", false},
        {"PELMARLINK 1 PAT 17 3fa9", false}, // our own
        {"PELMARLINK 1 PAT 17 XYZ", false},  // not hexadecimal
        {"PELMARLINK 2 PAT 17 ab", false},   // another version
        {"PELMARLINK 1 JUMP 17 ab", false},  // unknown kind
        {"PELMARLINK 1 PAT 17", false},      // four fields
        {"PELMARLINK 1 PAT 17 ab extra", false},
        {"PELMARLINK  1 PAT 17 ab", false}, // a double space
        {"pelmarlink 1 PAT 17 ab", false},
        {"PELMARLINK 1 PAT 17 ab\n", false}, // control characters
        {"", false},
        {juce::String::repeatedString("A", 300), false},
    };
    // On failure the offending text is streamed with the expectation so the case can be
    // identified.
    for (const auto& c : cases)
        EXPECT_EQ(lis(c.texte).has_value(), c.lu) << c.texte;
    // Holds an embedded NUL and a 0xff byte; the explicit size makes the reader see all five bytes
    // rather than stopping at the NUL.
    const char binaire[] = {'P', 0, 'E', '\xff', ' '};
    EXPECT_FALSE(lisDatagramme(binaire, sizeof(binaire), kSoi, 20.0, 300.0, kMaintenant).has_value());
    // A null buffer with a non-zero length must still give no message.
    EXPECT_FALSE(lisDatagramme(nullptr, 10, kSoi, 20.0, 300.0, kMaintenant).has_value());
}

TEST(LienDatagrammes, AFloodOfRandomBytesNeverPasses)
{
    // A fixed seed makes the same 100000 inputs repeat on every run.
    juce::Random r(7);
    int lus = 0;
    for (int i = 0; i < 100000; ++i)
    {
        char octets[kTailleMax + 8];
        // nextInt gives 0 to kTailleMax + 7, so empty inputs and inputs longer than the limit are
        // both covered.
        const int n = r.nextInt(kTailleMax + 8);
        for (int k = 0; k < n; ++k)
            octets[k] = (char)r.nextInt(256);
        lus += lisDatagramme(octets, (size_t)n, kSoi, 20.0, 300.0, kMaintenant).has_value() ? 1 : 0;
    }
    EXPECT_EQ(lus, 0);
}

TEST(LienDatagrammes, PortFilesAreSmallNumbersOnly)
{
    // The temporary file only provides a unique path, which is then made into a directory.
    juce::TemporaryFile dossierTemp;
    const auto dossier = dossierTemp.getFile();
    ASSERT_TRUE(dossier.createDirectory());
    struct Case
    {
        const char* contenu;
        int port;
    } cases[] = {{"50123\r\n", 50123}, {"80", 80},    {"", 0},      {"abc\r\n", 0},
                 {"70000\r\n", 0},     {"-5\r\n", 0}, {"0\r\n", 0}, {"123456789012345678", 0},
                 {" 80\r\n", 0}};
    int n = 0;
    for (const auto& c : cases)
    {
        // Files are numbered from 1, so "1-a.port" is the first case, holding the valid 50123.
        const auto f = dossier.getChildFile(juce::String(++n) + "-a.port");
        ASSERT_TRUE(f.replaceWithText(c.contenu));
        EXPECT_EQ(lisFichierPort(f), c.port) << c.contenu;
    }
    const auto cible = dossier.getChildFile("1-a.port");
    const auto lienSymbolique = dossier.getChildFile("99-b.port");
    // The link points at the file holding 50123, so the 0 read through it comes from the link
    // itself and not from the content.
    ASSERT_TRUE(cible.createSymbolicLink(lienSymbolique, true));
    EXPECT_EQ(lisFichierPort(lienSymbolique), 0) << "a symbolic link";
    EXPECT_EQ(lisFichierPort(dossier.getChildFile("missing.port")), 0);
    dossier.deleteRecursively();
}
