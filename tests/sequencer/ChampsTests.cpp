/*
 * Checks that the field lists describing the stored records agree with the records themselves.
 * Each list function calls a visitor once per field with its descriptor, the value and any
 * presence-flag pointers. The tests pass visitors that compare defaults with ranges, count fields,
 * or change one field at a time and expect memesChamps to notice. A member count worked out at
 * compile time is checked against the listed count plus the members named as kept elsewhere.
 * Separate tests cover the clamp functions and the per-row-kind ranges of champChanson and
 * poseChampChanson.
 */
#include "sequencer/Champs.h"
#include "sequencer/edition/EditionsMotif.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace ulvex;
using namespace ulvex::seq;

namespace
{
// Collects, for one record, the fields whose default-constructed value differs from the
// default its list gives, and the fields whose default lies outside their own range.
struct Verifie
{
    std::vector<std::string> defautsDifferents, horsPlage;

    auto visiteur()
    {
        // The trailing pack takes zero or more flag pointers, so one visitor fits fields listed
        // with or without a presence flag; the fold expression only consumes it.
        return [this](const auto& c, const auto& valeur, const auto*... drapeau)
        {
            using T = std::decay_t<decltype(c.defaut)>;
            // bool and float values are compared as they are, while any other value is cast to int
            // first so members of any integer type compare against the int default.
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, float>)
            {
                if (valeur != c.defaut) defautsDifferents.push_back(c.nom);
            }
            else if ((int)valeur != c.defaut)
                defautsDifferents.push_back(c.nom);
            // A ZeroOuPlage field whose default is zero skips the range check, since its zero may
            // lie outside min..max; any other default must lie between min and max.
            const bool zeroLibre = c.borne == Borne::ZeroOuPlage && c.defaut == T{};
            if (!zeroLibre && (c.defaut < c.min || c.max < c.defaut)) horsPlage.push_back(c.nom);
            ((void)drapeau, ...);
        };
    }
};
} // namespace

TEST(StoredFields, ListsAgreeWithTheRecordsDefaults)
{
    Verifie pas, verrou, arpege, piste, motif, ligne;
    const Step step;
    const Lock lock;
    const ArpSettings arp;
    const Track track;
    const auto pattern = std::make_unique<Pattern>();
    const SongRow row;
    champsDuPas(step, pas.visiteur());
    champsDuVerrou(lock, verrou.visiteur());
    champsDeLArpege(arp, arpege.visiteur());
    champsDeLaPiste(track, piste.visiteur());
    champsDuMotif(std::as_const(*pattern), motif.visiteur());
    champsDeLaLigne(row, ligne.visiteur());
    for (auto* v : {&pas, &verrou, &arpege, &piste, &motif, &ligne})
    {
        // The streamed front() is only evaluated when the expectation fails, so it is never
        // reached on an empty vector.
        EXPECT_TRUE(v->defautsDifferents.empty()) << v->defautsDifferents.front();
        EXPECT_TRUE(v->horsPlage.empty()) << v->horsPlage.front();
    }
    // decal is not visited by the arpeggio list, so the default of its first element is checked
    // against kChampDecal here.
    EXPECT_EQ(ArpSettings{}.decal[0], kChampDecal.defaut);
}

TEST(StoredFields, ClampUsesEachFieldsOwnRule)
{
    Step s;
    s.note = 200;
    s.micro = -100;
    s.ratch = 0;
    s.trn = 90;
    s.vel = 3.0f;
    s.locks[5].cible = 99;
    // Each field is brought back by its own bound: note 200 to 127, micro -100 to -23, ratch 0 to
    // 1, trn 90 to 36 and vel 3 to 1. Lock slot 5 is clamped too, though no lock was added.
    clampStep(s);
    EXPECT_EQ(s.note, 127);
    EXPECT_EQ(s.micro, -23);
    EXPECT_EQ(s.ratch, 1);
    EXPECT_EQ(s.trn, 36);
    EXPECT_EQ(s.vel, 1.0f);
    EXPECT_EQ(s.locks[5].cible, kNumCells - 1) << "every lock slot, used or not";

    SongRow r;
    r.bpm = 0;
    r.mutes = 0x47;
    r.motif = -9;
    clampSongRow(r);
    EXPECT_EQ(r.bpm, 0) << "0 stays: no tempo of its own";
    // 0x47 has bit 6 set; keeping the low six bits leaves 0x07.
    EXPECT_EQ(r.mutes, 0x07) << "mutes are six bits";
    // -9 rises to -2, the lowest row value, which the row-kind test uses as an end row.
    EXPECT_EQ(r.motif, -2);
    r.bpm = 900;
    clampSongRow(r);
    EXPECT_EQ(r.bpm, 300);
}

TEST(SongFields, RangesFollowTheRowKind)
{
    Song song;
    song.count = 3;
    song.rows[0].motif = 4;
    song.rows[1].motif = -1; // a LOOP back to row 0
    song.rows[1].cible = 0;
    song.rows[2].motif = -2;
    // Row kinds follow motif: 4 is a pattern row, -1 a loop and -2 an end. Each case gives whether
    // a column exists for that row and its bounds; row 3 lies past count.
    ChampChanson champ;
    struct Case
    {
        int row, column;
        bool exists;
        int low, high;
    } cases[] = {{0, 0, true, 0, 129}, {0, 1, true, 1, 99}, {0, 2, true, -36, 36}, {0, 4, true, 0, 64},
                 {0, 5, false, 0, 0},  {1, 1, true, 0, 2},  {1, 2, true, 0, 99},   {1, 3, false, 0, 0},
                 {2, 0, true, 0, 129}, {2, 1, false, 0, 0}, {3, 0, false, 0, 0}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(champChanson(song, c.row, c.column, champ), c.exists) << c.row << "," << c.column;
        if (!c.exists) continue;
        EXPECT_EQ(champ.bas, c.low) << c.row << "," << c.column;
        EXPECT_EQ(champ.haut, c.high) << c.row << "," << c.column;
    }
    EXPECT_TRUE(poseChampChanson(song, 0, 1, 500));
    EXPECT_EQ(song.rows[0].tours, 99) << "clamped";
    EXPECT_FALSE(poseChampChanson(song, 0, 1, 99)) << "unchanged";
    // Column 0 holds motif plus 2, so 19 sets motif 17 and makes the end row a pattern row, which
    // then gets at least one tour. The range 0..129 of that column thus covers motif -2 to 127.
    EXPECT_TRUE(poseChampChanson(song, 2, 0, 2 + 17)); // END becomes pattern B2
    EXPECT_EQ(song.rows[2].motif, 17);
    EXPECT_GE(song.rows[2].tours, 1);
}

namespace
{
// Counts an aggregate's members: the most braces T{x, x, ...} accepts, x converting to anything.
struct NImporteQuoi
{
    // Declared only: it is used inside decltype, where the conversion to any member type is never
    // called.
    template <typename T> operator T() const;
};

template <typename T, typename Indices, typename = void> struct SeConstruit : std::false_type
{
};
// Chosen when T{x, x, ...} with one NImporteQuoi per index is well formed; otherwise the primary
// template gives false.
template <typename T, size_t... I>
struct SeConstruit<T, std::index_sequence<I...>, std::void_t<decltype(T{((void)I, NImporteQuoi{})...})>>
    : std::true_type
{
};

// Tries one more initializer at each step and stops at the first count that fails. For an
// aggregate of three members, 1, 2 and 3 succeed and 4 fails, so 3 is returned.
template <typename T, size_t N = 0> constexpr size_t nombreDeMembres()
{
    if constexpr (SeConstruit<T, std::make_index_sequence<N + 1>>::value)
        return nombreDeMembres<T, N + 1>();
    else
        return N;
}

// The members a lister visits, presence flags included.
template <typename S, typename Lister> size_t nombreListes(Lister&& lister)
{
    S s{};
    size_t n = 0;
    // A visited field counts one plus one per flag pointer, so flags are counted alongside the
    // record's own members.
    lister(s, [&n](const auto&, const auto&, const auto*... drapeau) { n += 1 + sizeof...(drapeau); });
    return n;
}

// Gives the k-th listed field of a record another value in range.
template <typename S, typename Lister> bool changeLeChamp(S& s, int k, Lister&& lister)
{
    int i = 0;
    bool fait = false;
    lister(s,
           [&](const auto& c, auto& valeur, auto*...)
           {
               // Fields before k are skipped. With k past the end of the list nothing is changed
               // and false is returned, which ends the loop in the comparison test.
               if (i++ != k) return;
               using T = std::decay_t<decltype(c.defaut)>;
               using M = std::decay_t<decltype(valeur)>;
               // bool flips; numbers move to max, or to min when already at max, so the value
               // stays in range and differs whenever min and max differ.
               if constexpr (std::is_same_v<T, bool>)
                   valeur = !valeur;
               else if constexpr (std::is_same_v<T, float>)
                   valeur = valeur == c.max ? c.min : c.max;
               else
                   valeur = (M)((int)valeur == c.max ? c.min : c.max);
               fait = true;
           });
    return fait;
}
} // namespace

// A member added to a stored record must be listed with its field, or named here with where it is
// kept: otherwise the document and the undo comparison would silently leave it out.
TEST(StoredFields, EveryMemberOfAStoredRecordIsListedOrNamed)
{
    auto verrou = [](auto& s, auto&& v) { champsDuVerrou(s, v); };
    auto pas = [](auto& s, auto&& v) { champsDuPas(s, v); };
    auto arpege = [](auto& s, auto&& v) { champsDeLArpege(s, v); };
    auto piste = [](auto& s, auto&& v) { champsDeLaPiste(s, v); };
    auto motif = [](auto& s, auto&& v) { champsDuMotif(s, v); };
    auto ligne = [](auto& s, auto&& v) { champsDeLaLigne(s, v); };
    struct Cas
    {
        const char* record;
        size_t membres, listes;
        std::vector<const char*> ailleurs;
    };
    const Cas cas[] = {
        {"Lock", nombreDeMembres<Lock>(), nombreListes<Lock>(verrou), {}},
        {"Step",
         nombreDeMembres<Step>(),
         nombreListes<Step>(pas),
         {"on: the element", "lockCount, locks: the list"}},
        {"ArpSettings",
         nombreDeMembres<ArpSettings>(),
         nombreListes<ArpSettings>(arpege),
         {"coupes", "decal"}},
        {"Track",
         nombreDeMembres<Track>(),
         nombreListes<Track>(piste),
         {"arp: its element", "swingpas: one attribute", "steps: their elements"}},
        {"Pattern",
         nombreDeMembres<Pattern>(),
         nombreListes<Pattern>(motif),
         {"tracks", "lockMask, lockValues, machineMask, machines: VERROUS",
          "isPatternChange, sceneMask, sceneValues, cutHolds, clearHolds: never stored"}},
        {"SongRow", nombreDeMembres<SongRow>(), nombreListes<SongRow>(ligne), {}},
    };
    // How many members each named entry stands for.
    auto compte = [](const char* nom)
    {
        // Counts the names before the first ':' by their commas: "lockCount, locks: the list"
        // stands for 2 members and the Pattern entry with five names for 5. Text after ':' is
        // ignored.
        size_t n = 1;
        for (const char* c = nom; *c != '\0' && *c != ':'; ++c)
            n += *c == ',';
        return n;
    };
    for (const auto& c : cas)
    {
        size_t nommes = 0;
        for (const char* nom : c.ailleurs)
            nommes += compte(nom);
        // Each record's aggregate member count must equal its listed fields, flags included, plus
        // the members named as kept elsewhere.
        EXPECT_EQ(c.membres, c.listes + nommes) << c.record;
    }
}

TEST(StoredFields, TheComparisonSeesEveryListedField)
{
    // original is taken by value so each round can copy it and change one field; the loop runs
    // until changeLeChamp finds no k-th field.
    auto verifie = [](auto original, auto&& lister, const char* record)
    {
        EXPECT_TRUE(memesChamps(original, original, lister)) << record;
        int champs = 0;
        for (int k = 0;; ++k)
        {
            auto copie = original;
            if (!changeLeChamp(copie, k, lister)) break;
            ++champs;
            EXPECT_FALSE(memesChamps(original, copie, lister)) << record << " field " << k;
        }
        EXPECT_GT(champs, 0) << record;
    };
    Step pas;
    pas.trnOn = true; // the flag is compared too
    verifie(
        Lock{}, [](auto& s, auto&& v) { champsDuVerrou(s, v); }, "Lock");
    verifie(
        pas, [](auto& s, auto&& v) { champsDuPas(s, v); }, "Step");
    verifie(
        ArpSettings{}, [](auto& s, auto&& v) { champsDeLArpege(s, v); }, "ArpSettings");
    verifie(
        SongRow{}, [](auto& s, auto&& v) { champsDeLaLigne(s, v); }, "SongRow");
    // Only the flag differs here, every value being equal, and that alone must make the records
    // unequal.
    Step sansDrapeau, avecDrapeau;
    avecDrapeau.trnOn = true;
    EXPECT_FALSE(memesChamps(sansDrapeau, avecDrapeau, [](auto& s, auto&& v) { champsDuPas(s, v); }));
}
