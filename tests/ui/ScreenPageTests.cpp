/*
 * Checks the faceplate screen's pages by drawing each one into an lcd::Ecran and reading back the
 * texts and pixels it recorded. The drawing uses a test rig's processor, a ModesEditeur and a
 * pattern. Each test first sets processor parameters or mode fields, then calls build(), which
 * passes the current state to construitEcran. Scene bundles that state. texts() keeps only kTexte
 * traces, in drawing order, so a test can look at neighbouring texts such as a message's two
 * lines.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/ecran/Pages.h"
#include "ui/ecran/TexteEcran.h"

#include <gtest/gtest.h>

using namespace ulvex;
using namespace ulvex::ui;

namespace
{
// A processor, the faceplate's modes and a pattern copy, drawn into a screen.
struct Scene
{
    test::Rig rig;
    ModesEditeur modes;
    std::unique_ptr<seq::Pattern> motif = std::make_unique<seq::Pattern>();
    lcd::Ecran e;

    // Builds the context afresh on each call, so changes made after the Scene was built are seen;
    // a test that needs another text size copies this context and sets txt.
    Contexte contexte() { return {*rig.processor, modes, *motif, 0}; }
    void build() { construitEcran(e, contexte()); }
    // The texts the screen recorded, in order.
    juce::StringArray texts() const
    {
        juce::StringArray t;
        // The recording order is kept, which StatusLinePrecedenceAndLength relies on when it reads
        // the entry after a message's first line.
        for (const auto& tr : e.traces)
            if (tr.type == lcd::Trace::kTexte) t.add(tr.text);
        return t;
    }
    // A whole-string match: a text counts only if one trace holds exactly it.
    bool says(const juce::String& text) const { return texts().contains(text); }
};
} // namespace

TEST(ScreenPages, TempoDigits)
{
    struct Case
    {
        float bpm;
        const char *whole, *decimal;
    } cases[] = {{120.0f, "120", ".0"}, {99.96f, "99", ".9"}, {87.25f, "87", ".3"}};
    // The cases pin how the tenth is formed: 99.96 stays in 99 with .9 rather than rolling over to
    // 100, while 87.25 shows .3; the whole part and the tenth are the first two texts recorded.
    for (const auto& c : cases)
    {
        Scene s;
        s.rig.setParam(ParamIds::seqBpm, c.bpm);
        s.build();
        const auto t = s.texts();
        ASSERT_GE(t.size(), 2);
        EXPECT_EQ(t[0], c.whole) << c.bpm;
        EXPECT_EQ(t[1], c.decimal) << c.bpm;
    }
}

// At every text size the tempo stays left of the level column (x 30) and clear of the transport
// boxes (y 15); the tenth gives way first.
TEST(ScreenPages, TempoFitsItsCorner)
{
    for (float txt : {1.0f, 1.5f, 2.0f})
    {
        Scene s;
        s.rig.setParam(ParamIds::seqBpm, 188.5f);
        auto c = s.contexte();
        c.txt = txt;
        construitEcran(s.e, c);
        int tempoTexts = 0;
        for (const auto& tr : s.e.traces)
        {
            // Only texts in the top-left corner count as the tempo; anything at x 30 or beyond, or
            // at y 15 or below, belongs to other parts of the screen.
            if (tr.type != lcd::Trace::kTexte || tr.y >= 15.0f || tr.x >= 30.0f) continue;
            ++tempoTexts;
            // The right edge uses the screen's own width for a string of that length at that size,
            // so a larger txt widens every text and can push the tenth past x 30.
            const int right = (int)tr.x + s.e.largeurVecteur(tr.text.length(), tr.size);
            EXPECT_LT(right, 30) << tr.text << " at txt " << txt;
            EXPECT_LE(tr.y, 8.0f) << tr.text;
        }
        EXPECT_GE(tempoTexts, 1);
        // At 2.0 one text is enough, since the tenth may be dropped to keep the whole number
        // inside the corner.
        if (txt <= 1.5f) EXPECT_EQ(tempoTexts, 2) << "the tenth shows at the usual sizes";
    }
}

TEST(ScreenPages, StatusLinePrecedenceAndLength)
{
    Scene s;
    s.build();
    // With no message, solo, trig select or held step, the status line shows the MIDI channel.
    EXPECT_TRUE(s.says("MIDI CH 1"));
    // A message too long for the line takes the machine's line too, broken between words.
    struct Case
    {
        const char *message, *premiere, *seconde;
    } cases[] = {
        {"MACHINE FM-SWEEP", "MACHINE", "FM-SWEEP"},
        {"PASTE TRACK ?", "PASTE TRACK", "?"},
        {"CLR PAGE\nAGAIN: UNDO", "CLR PAGE", "AGAIN: UNDO"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJK", "LMNOP"},
        {"A MESSAGE LONGER THAN ELEVEN", "A MESSAGE", "LONGER THAN"},
    };
    // Each case sets the message and keeps its ticks above zero so it shows; the break falls at
    // the last space within eleven characters, at a newline, or hard at eleven characters when
    // there is no space.
    for (const auto& c : cases)
    {
        s.modes.message = c.message;
        s.modes.messageTicks = 10;
        s.build();
        const auto t = s.texts();
        const int i = t.indexOf(c.premiere);
        ASSERT_GE(i, 0) << c.message << ": " << t.joinIntoString("|");
        ASSERT_LT(i + 1, t.size());
        EXPECT_EQ(t[i + 1], c.seconde) << c.message;
        // The machine line's separator sequence must be absent, since the long message uses both
        // lines.
        EXPECT_FALSE(t.joinIntoString("|").contains(juce::CharPointer_UTF8("\xe2\x80\xba")))
            << "no machine line under it";
    }
    // Ten characters fit on one line, and messageTicks is still 10 from the loop, so the message
    // shows and the machine line stays.
    s.modes.message = "TRK 2 MUTE";
    s.build();
    EXPECT_TRUE(s.says("TRK 2 MUTE"));
    EXPECT_TRUE(s.texts().joinIntoString("|").contains(juce::CharPointer_UTF8("\xe2\x80\xba")))
        << "a short one leaves the machine's line";
    // Zero ticks hides the message; bits 0 and 2 of the solo mask are tracks 1 and 3.
    s.modes.messageTicks = 0;
    s.rig.processor->getKit().soloMask = 0b101;
    s.build();
    EXPECT_TRUE(s.says("SOLO 1 3"));
    s.modes.trigSelect = 2;
    s.build();
    EXPECT_TRUE(s.says("TRIG FILTER")) << "trig select comes before the solo list";
    s.rig.processor->vue.uiMode = 1;
    s.build();
    EXPECT_TRUE(s.says("ASG KEY T1"));
    // heldStep counts from 0 while the text counts from 1, so step index 4 shows as S5, followed
    // by its note name and its ratchet count as X3.
    s.modes.heldStep = 4;
    s.motif->tracks[0].steps[4].ratch = 3;
    s.build();
    EXPECT_TRUE(s.says("S5 C4 X3")) << s.texts().joinIntoString("|");
}

TEST(ScreenPages, MainPageKnobCells)
{
    Scene s;
    s.build();
    for (const char* label : {"UNIL", "UNIW", "UNIX", "SUBX", "SUB1", "SUB2", "TUNE"})
        EXPECT_TRUE(s.says(label)) << label;
    EXPECT_TRUE(s.says("--")) << "SW-RAMP's empty fourth cell";
    // Seven labelled cells give seven knobs; the empty cell has none.
    EXPECT_EQ(s.e.nbPotards, 7) << "every plain cell turns a knob";
    EXPECT_TRUE(s.says("BANK A"));
    EXPECT_TRUE(s.says(juce::String(juce::CharPointer_UTF8("SW \xe2\x80\xba RAMP"))));
    // A FLTR page shows its fixed labels.
    s.rig.processor->vue.uiPage = 2;
    s.build();
    EXPECT_TRUE(s.says("BASE"));
    EXPECT_TRUE(s.says("WOFS"));
}

TEST(ScreenPages, SongPage)
{
    Scene s;
    auto& song = s.rig.processor->getSong();
    // The three rows are the three row kinds: a motif entry (motif 0 as A01, tours 2 as x02, mute
    // mask 1 as M-), a jump back to row 0 with zero tours shown as INF, and an end.
    song.count = 3;
    song.rows[0].motif = 0;
    song.rows[0].tours = 2;
    song.rows[0].mutes = 1;
    song.rows[1].motif = -1;
    song.rows[1].cible = 0;
    song.rows[1].tours = 0;
    song.rows[2].motif = -2;
    EXPECT_EQ(songRowText(song, 0), "00 A01 x02 +00 00 -- M-");
    EXPECT_EQ(songRowText(song, 1), "01 LOOP>00 INF");
    EXPECT_EQ(songRowText(song, 2), "02 END");
    s.modes.songView = true;
    s.build();
    EXPECT_TRUE(s.says("SONG 00/03  PLAY 00"));
    EXPECT_TRUE(s.says("02 END"));
    EXPECT_EQ(s.texts().size(), 5) << "three rows, the header and the cursor mark; nothing below";
    s.modes.songScroll = 1; // the selected row scrolled out of view: no cursor
    s.build();
    EXPECT_FALSE(s.says(">"));
}

TEST(ScreenPages, SoundListScrollBar)
{
    // Five entries fit with no bar; a sixth brings a bar whose column at x 124 is lit.
    for (int count : {5, 6})
    {
        Scene s;
        s.modes.soundPage = true;
        for (int i = 0; i < count; ++i)
            s.modes.soundEntries.add("Sound " + juce::String(i));
        s.build();
        const bool bar = s.e.at(124, 10) != 0;
        EXPECT_EQ(bar, count > 5) << count;
        if (count == 6)
        {
            // The thumb is the fully lit pixels in column 125 over rows 10 to 49; 33 of those 40
            // rows matches five of six entries in view (40 × 5 / 6 ≈ 33.3).
            int thumb = 0;
            for (int y = 10; y < 50; ++y)
                thumb += s.e.at(125, y) == lcd::kPlein ? 1 : 0;
            EXPECT_EQ(thumb, 33);
        }
    }
    Scene empty;
    empty.modes.soundPage = true;
    empty.build();
    EXPECT_TRUE(empty.says("(EMPTY)"));
}

TEST(ScreenPages, SamplePageWaveform)
{
    Scene s;
    // The machine parameter takes the registry index of dp_bbox, and serviceMachineChanges is
    // called so the change is taken up before the page is drawn.
    s.rig.setParam(ParamIds::machine(0), (float)MachineRegistry::indexOfId("dp_bbox"));
    s.rig.processor->serviceMachineChanges();
    s.modes.samplePage = true;
    s.build();
    EXPECT_TRUE(s.says("SAMPLE T1"));
    // Every column holds at least its cell on row 25.
    for (int x = 3; x <= 124; ++x)
        EXPECT_NE(s.e.at(x, 25), 0) << x;
}

TEST(ScreenPages, TextFilterAndNotes)
{
    // Lower-case letters come out upper-case and characters the screen does not draw come out as
    // '-', while digits, spaces and '/' pass through.
    EXPECT_EQ(texteEcranSur(juce::String(juce::CharPointer_UTF8("Caf\xc3\xa9 b\xc3\xa2s 1/2"))),
              "CAF- B-S 1/2");
    EXPECT_EQ(noteName(60), "C4");
    EXPECT_EQ(noteName(0), "C-1");
    // 200 lies past the MIDI range yet gives G9, the name of note 127, so numbers above the range
    // are held at the top note.
    EXPECT_EQ(noteName(200), "G9");
}

TEST(ScreenPages, MenusAndTempoPage)
{
    Scene s;
    s.modes.globalMenu = true;
    s.modes.globalRow = 1;
    s.build();
    EXPECT_TRUE(s.says("GLOBAL T1"));
    EXPECT_TRUE(s.says("MACHINE SW-RAMP"));
    s.modes.globalMenu = false;
    // With the global menu cleared, the tempo page shows 120.0 as a single text, unlike the main
    // page's split digits.
    s.modes.tempoPage = true;
    s.build();
    EXPECT_TRUE(s.says("TEMPO"));
    EXPECT_TRUE(s.says("120.0"));
    EXPECT_FALSE(s.says("UNIL")) << "the tempo page replaces the main page";
}
