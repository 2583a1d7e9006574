/*
 * Tests the processor's XML state document from both ends: what buildStateXml writes for a fresh
 * or sparse instrument, and how applyStateXml reads, clamps, reports and migrates older content.
 * The guarded readers xmlDepuisTexte and xmlDepuisBinaire are tested for refusing bad text before
 * it reaches the framework's parser. documentWith imitates older documents: it takes a fresh
 * instrument's own document, strips chosen marker attributes and appends extra children, so each
 * test writes only the part it is about. Later tests check an exact round trip of random state,
 * broken and oversized blocks leaving state unchanged, concurrent save and restore, and machines
 * being in place at the first block after a restore.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/etat/TexteCompact.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

using namespace ulvex;

namespace
{
// The framework's own parser, used on documents the tests build themselves; the guarded readers
// are tested separately below.
std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
{
    return juce::XmlDocument::parse(text);
}

// A fresh document with the given children added to a fresh instrument's own document.
std::unique_ptr<juce::XmlElement> documentWith(const juce::String& children,
                                               const juce::String& rootAttributes = {})
{
    // A throwaway instrument: only its document outlives this call.
    test::Rig rig;
    auto xml = rig.processor->buildStateXml();
    // "legacy" strips all five markers. Any other text is a space-separated list of attributes to
    // strip, and an empty one strips nothing.
    if (rootAttributes == "legacy")
        for (const char* m : {"bboxFx", "holdPas", "holdCrans", "learnSain", "refVerrous"})
            xml->removeAttribute(m);
    else if (rootAttributes.isNotEmpty())
        for (const auto& m : juce::StringArray::fromTokens(rootAttributes, " ", ""))
            xml->removeAttribute(m);
    // Wrapping the children in X lets several siblings parse as one tree; if the text does not
    // parse, nothing is added.
    if (auto extra = parse("<X>" + children + "</X>"))
        while (auto* c = extra->getFirstChildElement())
        {
            // Detaching without deleting hands each child over to the document, which then owns
            // it.
            extra->removeChildElement(c, false);
            xml->addChildElement(c);
        }
    return xml;
}
} // namespace

TEST(StateDocument, FreshInstrument)
{
    test::Rig rig;
    auto xml = rig.processor->buildStateXml();
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("ULVEX"));
    // Each marker is 1 in a current document; the migration tests remove them to pose as older
    // ones.
    for (const char* m : {"bboxFx", "holdPas", "holdCrans", "learnSain", "refVerrous"})
        EXPECT_EQ(xml->getIntAttribute(m), 1) << m;
    int params = 0, keys = 0;
    for (const auto* c : xml->getChildIterator())
    {
        if (c->hasTagName("PARAM"))
            ++params;
        else if (c->hasTagName("KEYLEARN"))
            ++keys;
        else
            ADD_FAILURE() << c->getTagName();
    }
    // Exactly one PARAM per parameter, and no element other than PARAM and KEYLEARN.
    EXPECT_EQ(params, kNumParameters);
    EXPECT_EQ(keys, 6) << "the six factory keys, and nothing else";
    // An empty song, banks, patterns and learn table are left out entirely.
    for (const char* absent : {"SONG", "BANQUES", "MOTIF", "MIDILEARN"})
        EXPECT_EQ(xml->getChildByName(absent), nullptr) << absent;
}

TEST(StateDocument, APatternWithOnlySwingIsOneBareMotif)
{
    test::Rig rig;
    seq::Pattern p;
    p.swing = 60;
    rig.processor->setPatternAt(7, p);
    auto xml = rig.processor->buildStateXml();
    const auto* motif = xml->getChildByName("MOTIF");
    ASSERT_NE(motif, nullptr);
    // The pattern's slot is written as banque.
    EXPECT_EQ(motif->getIntAttribute("banque"), 7);
    EXPECT_EQ(motif->getIntAttribute("swing"), 60);
    EXPECT_EQ(motif->getNumChildElements(), 0) << "tracks as they were made are left out";
}

TEST(StateDocument, StepsAreWrittenWhereTheyDifferAndLocksAsOneList)
{
    test::Rig rig;
    seq::Pattern p;
    auto& plain = p.tracks[2].steps[3];
    plain.on = true;
    auto& locked = p.tracks[2].steps[5];
    locked.on = true;
    locked.vel = 0.1f;
    locked.setLock(13, 0.5f);
    locked.setLock(2, 1.0f / 127.0f, 40);
    // A non-default length alone is enough to write track 4's element.
    p.tracks[4].longueur = 32;
    rig.processor->setPatternAt(0, p);
    auto xml = rig.processor->buildStateXml();
    const auto* motif = xml->getChildByName("MOTIF");
    ASSERT_NE(motif, nullptr);
    ASSERT_EQ(motif->getNumChildElements(), 2) << "tracks 3 and 5 only";
    const auto* piste = motif->getChildByAttribute("i", "2");
    ASSERT_NE(piste, nullptr);
    // Track 2 keeps its default length, so its element carries only its index.
    EXPECT_EQ(piste->getNumAttributes(), 1);
    // Untouched steps are left out. Step 5 writes its velocity and one lock list, each lock as
    // target:value, with :ref only where the reference is not 255, as 13:0.5 shows.
    EXPECT_EQ(piste->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              R"(<PISTE i="2"><PAS i="3"/><PAS i="5" vel="0.1" verrous="13:0.5 2:0.007874016:40"/></PISTE>)");
    EXPECT_EQ(motif->getChildByAttribute("i", "4")->getIntAttribute("longueur"), 32);
}

TEST(StateDocument, ALockListReadsWhatItCanAndReportsTheRest)
{
    struct Cas
    {
        const char* texte;
        int cible; // -1: no lock
        float valeur;
        // Expected reference; 255 when the text gives none.
        int ref;
        // Whether the reader must call its report callback.
        bool signale;
    };
    // Malformed entries are dropped and reported: an exponent or non-numeric target, a missing or
    // non-numeric value, four fields, NaN, trailing characters. Out-of-range numbers are clamped
    // silently: target 99 becomes 55, value 3 becomes 1, reference 300 becomes 255 and negatives
    // become 0.
    const Cas cas[] = {
        {"13:0.5", 13, 0.5f, 255, false},
        {"2:0.007874016:40", 2, 1.0f / 127.0f, 40, false},
        {"1e1:0.25", -1, 0, 0, true},
        {"x:0.5", -1, 0, 0, true},
        {"7", -1, 0, 0, true},
        {"7:", -1, 0, 0, true},
        {"7:0.5:1:2", -1, 0, 0, true},
        {"7:nan", -1, 0, 0, true},
        {"7:0.5x", -1, 0, 0, true},
        {"99:0.5", 55, 0.5f, 255, false},
        {"7:3", 7, 1.0f, 255, false},
        {"7:0.5:300", 7, 0.5f, 255, false},
        {"7:-0.5:-3", 7, 0.0f, 0, false},
    };
    for (const auto& c : cas)
    {
        seq::Step pas;
        bool signale = false;
        // Leading and trailing spaces around the entry must not matter.
        litVerrous(juce::String("  ") + c.texte + " ", pas, [&](const juce::String&) { signale = true; });
        EXPECT_EQ(signale, c.signale) << c.texte;
        if (c.cible < 0)
        {
            EXPECT_EQ(pas.lockCount, 0) << c.texte;
            continue;
        }
        ASSERT_EQ(pas.lockCount, 1) << c.texte;
        EXPECT_EQ(pas.locks[0].cible, c.cible) << c.texte;
        // An exact comparison: the parsed value must be the very float the case names.
        EXPECT_EQ(pas.locks[0].valeur, c.valeur) << c.texte;
        EXPECT_EQ(pas.locks[0].ref, c.ref) << c.texte;
    }
}

TEST(StateDocument, ReadersClampAndIgnore)
{
    // Every attribute below is out of range, repeated or unknown; the expectations show what each
    // becomes.
    auto xml = documentWith(R"(
        <MOTIF banque="300" swing="95" transp="-50">
          <VERROUS son="342:0.5 5:0.25 999:0.1 junk" machines="2:18 9:3"/>
          <PISTE i="0" longueur="80" vitesse="9">
            <PAS i="2" note="200" vel="nan" ratch="0" cond="20" micro="-40">
              <VERROU cible="3" valeur="0.2"/><VERROU cible="3" valeur="0.7" ref="40"/><VERROU cible="4" valeur="3"/>
            </PAS>
            <PAS i="64"/>
          </PISTE>
          <PISTE i="9" longueur="4"/>
        </MOTIF>
        <SONG lignes="500"><LIGNE i="250" motif="3"/><LIGNE i="1" motif="-9" bpm="12" tours="150"/></SONG>)");
    test::Rig rig;
    std::vector<juce::String> reported;
    // The callback collects every report instead of stopping at the first.
    rig.processor->applyStateXml(*xml, false, [&](const juce::String& s) { reported.push_back(s); });
    // banque 300 is clamped to the last slot, 127.
    const auto& p = rig.processor->storedPattern(127);
    // swing 95 becomes 80 and transp -50 becomes -36.
    EXPECT_EQ(p.swing, 80);
    EXPECT_EQ(p.transp, -36);
    EXPECT_TRUE(p.lockMask.test(5));
    // The entries for slots 342 and 999 and the word junk are dropped, while slot 5 keeps 0.25.
    EXPECT_FALSE(p.lockMask.test(342));
    EXPECT_FLOAT_EQ(p.lockValues[5], 0.25f);
    // Of the machines list only track 2 is kept; there is no track 9.
    EXPECT_EQ(p.machineMask, 1 << 2);
    EXPECT_EQ(p.machines[2], 18);
    // Length 80 becomes 64 and speed 9 becomes 6; the step at index 64 and the track at index 9
    // are dropped.
    EXPECT_EQ(p.tracks[0].longueur, 64);
    EXPECT_EQ(p.tracks[0].vitesse, 6);
    const auto& s = p.tracks[0].steps[2];
    EXPECT_TRUE(s.on);
    // note 200 becomes 127, the NaN velocity 0.8, ratchet 0 becomes 1, condition 20 becomes 15 and
    // micro -40 becomes -23.
    EXPECT_EQ(s.note, 127);
    EXPECT_FLOAT_EQ(s.vel, 0.8f);
    EXPECT_EQ(s.ratch, 1);
    EXPECT_EQ(s.cond, 15);
    EXPECT_EQ(s.micro, -23);
    // Two VERROU elements name target 3 and the later one wins, so there are two locks in all; the
    // value 3 for target 4 is clamped to 1.
    ASSERT_EQ(s.lockCount, 2);
    EXPECT_FLOAT_EQ(s.lockFor(3)->valeur, 0.7f);
    EXPECT_EQ(s.lockFor(3)->ref, 40);
    EXPECT_FLOAT_EQ(s.lockFor(4)->valeur, 1.0f);

    const auto& song = rig.processor->getSong();
    // 500 rows become 200, so row 250 lies past the end and is skipped.
    EXPECT_EQ(song.count, 200);
    EXPECT_EQ(song.rows[1].motif, -2);
    // motif -9 becomes -2, bpm 12 becomes 30 and tours 150 becomes 99.
    EXPECT_EQ(song.rows[1].bpm, 30);
    EXPECT_EQ(song.rows[1].tours, 99);
    EXPECT_EQ(song.rows[199].motif, -2) << "row 250 is skipped";
    // At least eight reports, so each clamp and dropped entry must be reported on its own.
    EXPECT_GE(reported.size(), 8u) << "every clamp and ignored entry is reported";
}

TEST(StateDocument, HoldMigrationsByStepsAndByTime)
{
    // HOLD 12 counted in steps becomes detent 9 (twelve sixteenths).
    auto steps = documentWith("", "holdCrans");
    steps->getChildByAttribute("id", "t1_hold")->setAttribute("value", 12);
    test::Rig a;
    a.processor->applyStateXml(*steps, false);
    const float detent = a.processor->parameters().getRawParameterValue("t1_hold")->load();
    // The value read back lies within 0.6 of 86 and lands on detent 9 of 14.
    EXPECT_NEAR(detent, 86.0f, 0.6f);
    EXPECT_EQ(choiceIndexOf(detent, 14), 9);

    // Without both markers the old value was a time: 64 ≈ 0.07 s ≈ one sixteenth at 200 BPM.
    auto time = documentWith("", "holdCrans holdPas");
    time->getChildByAttribute("id", "t2_hold")->setAttribute("value", 64);
    time->getChildByAttribute("id", "seq_bpm")->setAttribute("value", 200);
    test::Rig b;
    b.processor->applyStateXml(*time, false);
    EXPECT_EQ(choiceIndexOf(b.processor->parameters().getRawParameterValue("t2_hold")->load(), 14), 1);
    // t3_hold keeps 0 through the conversion.
    EXPECT_FLOAT_EQ(b.processor->parameters().getRawParameterValue("t3_hold")->load(), 0.0f);
}

TEST(StateDocument, LegacyCompleteSoundsBecomePatternLocks)
{
    juce::String cases;
    // 336 values, all 0 except T1's VOL cell.
    for (int i = 0; i < 336; ++i)
        cases << (i == kCellVol ? "0.25" : "0") << " "; // T1 VOL at 0.25 differs from the shared 100
    auto xml = documentWith(
        "<MOTIF banque=\"4\"><KIT cases=\"" + cases + "\" machines=\"18 0 0 0 0 0\"/></MOTIF>", "legacy");
    test::Rig rig;
    rig.processor->applyStateXml(*xml, false);
    const auto& p = rig.processor->storedPattern(4);
    EXPECT_TRUE(p.lockMask.test(kCellVol));
    EXPECT_FLOAT_EQ(p.lockValues[kCellVol], 0.25f);
    EXPECT_EQ(p.machineMask, 1) << "T1's machine differs from the shared one";
    EXPECT_EQ(p.machines[0], 18);
}

TEST(StateDocument, OldAbsoluteLocksGetReferences)
{
    auto xml = documentWith(
        R"(<MOTIF banque="0"><PISTE i="1"><PAS i="0"><VERROU cible="13" valeur="0.1"/></PAS></PISTE></MOTIF>)",
        "refVerrous");
    // The expectation below shows the lock taking 127, the value given to t2_vol here.
    xml->getChildByAttribute("id", "t2_vol")->setAttribute("value", 127);
    test::Rig rig;
    rig.processor->applyStateXml(*xml, false);
    EXPECT_EQ(rig.processor->storedPattern(0).tracks[1].steps[0].lockFor(13)->ref, 127);
}

TEST(StateDocument, LearnEntries)
{
    // cc 0, a plain cc, a switch slot without and with its control name, and slot 500.
    auto xml = documentWith(R"(<MIDILEARN encodeur="9" cc="0"/><MIDILEARN encodeur="3" cc="74"/>
                               <MIDILEARN encodeur="20" cc="30"/><MIDILEARN encodeur="21" cc="31" controle="step5"/>
                               <MIDILEARN encodeur="500" cc="1"/>)",
                            "learnSain");
    test::Rig rig;
    rig.processor->applyStateXml(*xml, false);
    auto& p = *rig.processor;
    EXPECT_EQ(p.vue.learnControllers[9].load(), UlvexAudioProcessor::kNoCc)
        << "controller 0 was 'none' in older documents";
    EXPECT_EQ(p.vue.learnControllers[3].load(), 74);
    EXPECT_EQ(p.vue.learnControllers[20].load(), UlvexAudioProcessor::kNoCc)
        << "a switch slot needs its control name";
    EXPECT_EQ(p.vue.learnControllers[21].load(), 31);
    // Control names are stored from slot 16 on, so slot 21 is name index 5.
    EXPECT_EQ(p.vue.learnControlNames[21 - 16], "step5");
}

namespace
{
seq::Pattern randomPattern(std::mt19937& r)
{
    // Inclusive bounds, like every range below.
    auto u = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); };
    auto f = [&] { return (float)u(0, 127) / 127.0f; }; // values a knob can hold
    // and any value a step may hold besides
    auto g = [&] { return u(0, 3) != 0 ? f() : std::uniform_real_distribution<float>(0.0f, 1.0f)(r); };
    seq::Pattern p;
    // Each field stays within the ranges the reader test above keeps, so the round trip exercises
    // writing and reading, not clamping.
    p.swing = u(50, 80);
    p.transp = (int8_t)u(-36, 36);
    p.mutes = (uint8_t)u(0, 63);
    for (int k = 0; k < u(0, 20); ++k)
    {
        const int slot = u(0, kNumParamSlots - 1);
        // The kit level slot is never locked here.
        if (slot == kSlotKitLev) continue;
        p.lockMask.set(slot);
        p.lockValues[(size_t)slot] = f();
    }
    p.machineMask = (uint8_t)u(0, 63);
    for (auto& m : p.machines)
        m = (uint8_t)u(0, 26);
    for (auto& t : p.tracks)
    {
        t.longueur = u(1, 64);
        t.vitesse = (uint8_t)u(0, 6);
        t.sens = (uint8_t)u(0, 3);
        t.transp = (int8_t)u(-36, 36);
        t.swingpas[(size_t)u(0, 63)] = u(0, 1) == 1;
        if (u(0, 3) == 0)
        {
            t.arp.mode = (uint8_t)u(0, 3);
            t.arp.arme =
                t.arp.mode != 0 ? t.arp.mode : (uint8_t)u(1, 3); // switching on selects the mode in use
            t.arp.spd = (uint8_t)u(1, 127);
            t.arp.rlen = (uint8_t)u(1, 16);
            t.arp.coupes[(size_t)u(0, 15)] = false;
            t.arp.decal[(size_t)u(0, 15)] = (int8_t)u(-24, 24);
        }
        for (int s = 0; s < 64; ++s)
        {
            // About one step in three is switched on.
            if (u(0, 2) != 0) continue;
            auto& st = t.steps[(size_t)s];
            st.on = true;
            st.note = (uint8_t)u(0, 127);
            st.longueur = (uint8_t)u(0, 64);
            st.vel = g();
            st.micro = (int8_t)u(-23, 23);
            st.amp = u(0, 1) == 1;
            st.prob = (uint8_t)u(0, 100);
            st.mute = u(0, 5) == 0;
            st.slide = u(0, 5) == 0;
            st.ratch = (uint8_t)u(1, 8);
            st.cond = (uint8_t)u(0, 15);
            st.trnOn = u(0, 4) == 0;
            st.trn = st.trnOn ? (int8_t)u(-36, 36) : 0;
            // Up to five locks on targets 0 to 55, half of them with a reference.
            for (int l = 0; l < u(0, 5); ++l)
                st.setLock(u(0, 55), g(), (uint8_t)(u(0, 1) ? 255 : u(0, 127)));
        }
    }
    return p;
}
} // namespace

TEST(StateDocument, AFullRandomStateRoundTripsExactly)
{
    // A fixed seed keeps the random state the same on every run.
    std::mt19937 r(2026);
    test::Rig a;
    auto& p = *a.processor;
    for (int i = 0; i < seq::kNumPatterns; ++i)
        p.setPatternAt(i, randomPattern(r));
    // 37 rows whose fields cycle through their ranges: row 3 gets tours 3, transp -15 and bpm 0,
    // and row 4 gets bpm 34.
    p.getSong().count = 37;
    for (int i = 0; i < 37; ++i)
    {
        auto& row = p.getSong().rows[(size_t)i];
        row.motif = (int16_t)std::uniform_int_distribution<int>(-2, 127)(r);
        row.tours = (uint8_t)(i % 10);
        row.transp = (int8_t)(i - 18);
        row.cible = (uint8_t)(i % 37);
        row.depart = (uint8_t)(i % 64);
        row.longueur = (uint8_t)(i % 65);
        row.bpm = (int16_t)(i % 3 == 0 ? 0 : 30 + i);
        row.mutes = (uint8_t)(i % 64);
    }
    p.vue.learnControllers[2] = 14;
    p.vue.learnControllers[40] = 99;
    p.vue.learnControlNames[40 - 16] = "data3";
    p.setBanquePiste(3, "My Kit");
    a.setParam("t2_atk", 33);
    a.setParam("kit_lev", 90);
    a.setParam("pattern_select", 5);

    // Text comparison first: b's document must equal a's character for character.
    const auto first = p.buildStateXml()->toString();
    test::Rig b;
    b.processor->applyStateXml(*parse(first), false);
    const auto second = b.processor->buildStateXml()->toString();
    EXPECT_EQ(first, second);
    // A document that rounds its values reads back the same text: the values themselves must match.
    for (int i = 0; i < seq::kNumPatterns; ++i)
    {
        const auto& avant = p.storedPattern(i);
        const auto& apres = b.processor->storedPattern(i);
        for (int s = 0; s < kNumParamSlots; ++s)
            if (avant.lockMask.test((size_t)s))
                ASSERT_EQ(avant.lockValues[(size_t)s], apres.lockValues[(size_t)s]) << i << " slot " << s;
        for (int t = 0; t < kNumTracks; ++t)
            for (int s = 0; s < seq::kMaxSteps; ++s)
            {
                const auto& x = avant.tracks[(size_t)t].steps[(size_t)s];
                const auto& y = apres.tracks[(size_t)t].steps[(size_t)s];
                ASSERT_EQ(x.vel, y.vel) << i << " " << t << " " << s;
                ASSERT_EQ(x.lockCount, y.lockCount);
                for (int l = 0; l < x.lockCount; ++l)
                {
                    ASSERT_EQ(x.locks[(size_t)l].valeur, y.locks[(size_t)l].valeur)
                        << i << " " << t << " " << s;
                    ASSERT_EQ(x.locks[(size_t)l].ref, y.locks[(size_t)l].ref);
                }
            }
    }
    // pattern_select 5 came through as the current pattern.
    EXPECT_EQ(b.processor->vue.currentPattern.load(), 5);
    EXPECT_EQ(b.processor->requestedBankName(3), "My Kit");

    // The host's state block carries the same document.
    juce::MemoryBlock block;
    // Set on b so the test can see it cross the host's block into c.
    b.processor->vue.facadeCreee = true;
    b.processor->getStateInformation(block);
    test::Rig c;
    c.processor->setStateInformation(block.getData(), (int)block.getSize());
    // A third instrument restored from the host block builds the same document.
    EXPECT_EQ(c.processor->buildStateXml()->toString(), second);
    EXPECT_TRUE(c.processor->vue.facadeCreee.load());
}

TEST(StateDocument, BrokenBlocksChangeNothing)
{
    test::Rig rig;
    // A non-default value, so a reset to defaults would also show.
    rig.setParam("t1_atk", 40);
    const auto before = rig.processor->buildStateXml()->toString();
    const char junk[] = "definitely not a state";
    // A non-state block, a null empty block and a document with another root must each leave the
    // document as it was.
    rig.processor->setStateInformation(junk, (int)sizeof(junk));
    rig.processor->setStateInformation(nullptr, 0);
    rig.processor->applyStateXml(*parse("<OTHER/>"), false);
    EXPECT_EQ(rig.processor->buildStateXml()->toString(), before);
}

TEST(StateDocument, WhatADocumentLeavesOutKeepsItsValueOrTheNamedMachinesDefaults)
{
    test::Rig rig;
    auto& p = *rig.processor;
    rig.setParam("t2_vol", 50.0f);
    rig.setParam("t3_vol", 77.0f);
    rig.setParam("t4_p1", 3.0f);
    // The catalogue index of vo_vo6, checked to exist before it is written as t1_machine.
    const int vox = MachineRegistry::indexOfId("vo_vo6");
    ASSERT_GE(vox, 0);
    std::vector<juce::String> reported;
    // Only two PARAM entries: track 1's machine and a volume whose value is text.
    p.applyStateXml(*parse("<ULVEX><PARAM id=\"t1_machine\" value=\"" + juce::String(vox) +
                           "\"/><PARAM id=\"t3_vol\" value=\"gnd_sin\"/></ULVEX>"),
                    false, [&](const juce::String& s) { reported.push_back(s); });
    auto plain = [&](const juce::String& id) { return p.parameters().getRawParameterValue(id)->load(); };
    EXPECT_FLOAT_EQ(plain("t2_vol"), 50.0f) << "a parameter the document leaves out keeps its value";
    EXPECT_FLOAT_EQ(plain("t3_vol"), 77.0f) << "a value that is not a number is ignored";
    EXPECT_FLOAT_EQ(plain("t4_p1"), 3.0f) << "the knobs of a track whose machine is not named stay";
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(plain(ParamIds::machineParam(0, k)), MachineRegistry::cellDefault(vox, k))
            << "knob " << k + 1 << " of the named machine takes its catalogue default";
    // Exactly one report, for the non-numeric value; the parameters the document leaves out are
    // not reported.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].indexOf("not a number"), -1) << reported[0];
}

// A document nested far deeper than the format goes is refused before the framework's
// recursive parser sees it, and changes nothing; a shallow one with the same text decodes.
TEST(StateDocument, ADeeplyNestedDocumentIsRefused)
{
    auto nested = [](int levels)
    {
        juce::MemoryOutputStream text;
        // The PARAM gives the shallow case something real to decode.
        text << "<ULVEX><PARAM id=\"t1_atk\" value=\"90\"/>";
        for (int i = 0; i < levels; ++i)
            text << "<X a=\"<not a tag>\"><!-- <Y> -->";
        for (int i = 0; i < levels; ++i)
            text << "</X>";
        text << "</ULVEX>";
        return text.toString();
    };
    // 20 levels decode; 30000 are refused.
    EXPECT_NE(xmlDepuisTexte(nested(20).toRawUTF8(), nested(20).getNumBytesAsUTF8()), nullptr);
    const auto deep = nested(30000);
    EXPECT_EQ(xmlDepuisTexte(deep.toRawUTF8(), deep.getNumBytesAsUTF8()), nullptr);
    // Closing tags hidden in a DOCTYPE, which the parser skips, do not cancel the real nesting.
    juce::String cache = "<!DOCTYPE U [";
    for (int i = 0; i < 30000; ++i)
        cache << "</z>";
    // 30000 closing tags inside the DOCTYPE, then the deep document.
    cache << "]>" << deep;
    EXPECT_EQ(xmlDepuisTexte(cache.toRawUTF8(), cache.getNumBytesAsUTF8()), nullptr);

    test::Rig rig;
    const auto before = rig.processor->buildStateXml()->toString();
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("ULVEX"), block); // the framework's envelope
    // Keeps the first 8 bytes the framework wrote and drops its text. The deep text is then
    // appended and its length written as a 32-bit value at byte 4.
    block.removeSection(8, block.getSize() - 8);
    block.append(deep.toRawUTF8(), deep.getNumBytesAsUTF8());
    const auto length = (juce::uint32)deep.getNumBytesAsUTF8();
    std::memcpy((char*)block.getData() + 4, &length, 4);
    // A well-formed envelope around too deep a text must still change nothing.
    rig.processor->setStateInformation(block.getData(), (int)block.getSize());
    EXPECT_EQ(rig.processor->buildStateXml()->toString(), before);
}

// A wide document (every parameter given many times over, a crowd of unknown elements, a
// pattern given twice) reads as its first values: the tree only ever sees one PARAM a parameter.
TEST(StateDocument, AWideDocumentKeepsTheFirstOfEach)
{
    juce::MemoryOutputStream text;
    text << "<ULVEX>";
    // The first t1_atk is 77 and the 19999 repeats are 5, each followed by an unknown element.
    for (int i = 0; i < 20000; ++i)
        text << "<PARAM id=\"t1_atk\" value=\"" << (i == 0 ? 77 : 5) << "\"/><JUNK n=\"" << i << "\"/>";
    text << "<MOTIF banque=\"3\"/><MOTIF banque=\"3\"/></ULVEX>";
    auto xml = parse(text.toString());
    ASSERT_NE(xml, nullptr);
    test::Rig rig;
    int reports = 0;
    rig.processor->applyStateXml(*xml, false, [&](const juce::String&) { ++reports; });
    // 77, not 5: the first value wins.
    EXPECT_FLOAT_EQ(rig.processor->parameters().getRawParameterValue("t1_atk")->load(), 77.0f);
    EXPECT_EQ(rig.processor->parameters().state.getNumChildren() <= 449, true) << "no junk in the tree";
    EXPECT_GE(reports, 20000) << "each ignored repeat is reported";
}

// A host saving from one thread while it restores from another, with the service tick running:
// the calls take turns, and every saved block is whole.
TEST(StateThreads, GetAndSetFromTwoThreadsTakeTurns)
{
    test::Rig rig;
    auto& p = *rig.processor;
    rig.setParam("t1_atk", 40);
    juce::MemoryBlock original;
    // The block restored over and over below.
    p.getStateInformation(original);
    std::atomic<bool> stop{false};
    std::atomic<int> broken{0};
    std::thread saver(
        [&]
        {
            while (!stop.load())
            {
                juce::MemoryBlock block;
                p.getStateInformation(block);
                // Each saved block must decode whole through the guarded binary reader.
                if (xmlDepuisBinaire(block.getData(), (int)block.getSize()) == nullptr) ++broken;
            }
        });
    std::thread loader(
        [&]
        {
            // At most 20 restores, cut short if stop is set early.
            for (int i = 0; i < 20 && !stop.load(); ++i)
                p.setStateInformation(original.getData(), (int)original.getSize());
        });
    // The service tick runs on this thread alongside the other two.
    for (int i = 0; i < 50; ++i)
        p.timerCallback();
    loader.join();
    // The saver runs until the restores are done.
    stop.store(true);
    saver.join();
    EXPECT_EQ(broken.load(), 0);
    // The restored original leaves t1_atk at 40.
    EXPECT_FLOAT_EQ(p.parameters().getRawParameterValue("t1_atk")->load(), 40.0f);
}

// Texts that are not well-formed XML in ways the framework's parser mishandles (it loops forever
// or reads past the end) never reach it; well-formed ones with a declaration, comments and entities
// still read.
TEST(StateDocument, TextsTheParserCannotBeTrustedWithAreRefused)
{
    // Refused: processing instructions inside content, unfinished character references, a bare
    // ampersand, bytes that are not UTF-8, an empty text and any DOCTYPE.
    const std::string refused[] = {
        "<A><K\x02<?x?>\n'</A>",
        "<A><?x?>hello</A>",
        "<M><K\" \t\tU\t\t,?&#x",
        "<A b=\"&#x\"/>",
        "<A>fish & chips</A>",
        "<A>\xff\xfe</A>",
        "",
        "<!DOCTYPE ULVEX><ULVEX/>",
        "<!DOCTYPE ULVEX [<!ENTITY a \"b\">]><ULVEX>&a;</ULVEX>",
    };
    for (const auto& text : refused)
        EXPECT_EQ(xmlDepuisTexte(text.data(), text.size()), nullptr) << text;
    // 18 bytes, with a NUL right after <A/>.
    const std::string nul("<A/>\0<B><?x?>y</B>", 18);
    const auto avantNul = xmlDepuisTexte(nul.data(), nul.size());
    ASSERT_NE(avantNul, nullptr) << "the text ends at its NUL";
    // What follows the NUL is not read, so <A/> has no children.
    EXPECT_EQ(avantNul->getNumChildElements(), 0);
    // Distinct attribute names, which the framework pools for the whole run: as many as a document
    // of ours could hold read, a crowd is refused.
    auto noms = [](int n)
    {
        // Each X adds one new attribute name, n0, n1 and so on; id is shared by all.
        std::string t = "<ULVEX>";
        for (int i = 0; i < n; ++i)
            t += "<X n" + std::to_string(i) + "='1' id=\"a\"/>";
        return t + "</ULVEX>";
    };
    // 200 distinct names read; 100000 are refused.
    EXPECT_NE(xmlDepuisTexte(noms(200).data(), noms(200).size()), nullptr);
    EXPECT_EQ(xmlDepuisTexte(noms(100000).data(), noms(100000).size()), nullptr);
    // A document cut short (a crash during a copy, a truncated download) is refused at every
    // length, where the framework's parser took about two in five of them.
    test::Rig rig;
    // A real sound document, cut at every length below.
    const auto son = rig.processor->soundXml(0)->toString().toStdString();
    const auto fin = son.rfind('>');
    int acceptes = 0;
    // Every prefix that stops short of the final '>' is refused.
    for (size_t n = 1; n <= fin; ++n)
        acceptes += xmlDepuisTexte(son.data(), n) != nullptr ? 1 : 0;
    EXPECT_EQ(acceptes, 0);
    // The whole text is accepted.
    EXPECT_NE(xmlDepuisTexte(son.data(), son.size()), nullptr);
    // Two roots, text outside the root, crossed tags, an unclosed element and an unfinished tag.
    for (const std::string texte : {"<A/><B/>", "text<A/>", "<A/>text", "<A><B></A></B>", "<A>", "<A b='1'"})
        EXPECT_EQ(xmlDepuisTexte(texte.data(), texte.size()), nullptr) << texte;
    // A declaration, a comment, a named entity and decimal and hex character references all read.
    const std::string accepted = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!-- a note --><ULVEX name=\"R&amp;B &#233; &#xE9;\"><X/></ULVEX>";
    const auto xml = xmlDepuisTexte(accepted.data(), accepted.size());
    ASSERT_NE(xml, nullptr);
    // &amp; becomes & and both character references give the same character.
    EXPECT_EQ(xml->getStringAttribute("name"), juce::String(juce::CharPointer_UTF8("R&B \xc3\xa9 \xc3\xa9")));
}

// A host that restores a state and renders at once hears the state's machines from the first
// block, whether it restores on the message thread or on a thread of its own.
TEST(StateDocument, ARestoredStatePlaysItsMachinesAtTheNextBlock)
{
    test::Rig source;
    // Two machines chosen by id, on tracks 0 and 3.
    source.setParam(ParamIds::machine(0), (float)MachineRegistry::indexOfId("fm_stat"));
    source.setParam(ParamIds::machine(3), (float)MachineRegistry::indexOfId("dr_metal"));
    juce::MemoryBlock etat;
    source.processor->getStateInformation(etat);
    // The same block is restored on this thread and on another.
    for (const bool autreFil : {false, true})
    {
        test::Rig hote;
        if (autreFil)
        {
            std::atomic<bool> fini{false};
            std::thread fil(
                [&]
                {
                    hote.processor->setStateInformation(etat.getData(), (int)etat.getSize());
                    fini = true;
                });
            // The message thread turns meanwhile, as a host's does.
            while (!fini)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
            // Joined only after fini, while the message loop kept turning.
            fil.join();
        }
        else
            hote.processor->setStateInformation(etat.getData(), (int)etat.getSize());
        // The first audio block after the restore, with no serviceMachineChanges call in between.
        hote.block();
        EXPECT_EQ(hote.processor->getKit().tracks[0].machineIndex(), MachineRegistry::indexOfId("fm_stat"))
            << (autreFil ? "restored on a thread of the host's" : "restored on the message thread");
        EXPECT_EQ(hote.processor->getKit().tracks[3].machineIndex(), MachineRegistry::indexOfId("dr_metal"));
    }
}
