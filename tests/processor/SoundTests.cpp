/*
 * Exercises the processor's per-track sounds on disk. The tests save a track as a named sound and
 * load it onto another, and check that pattern locks keep their value while the shared sound takes
 * the loaded one. They also cover the factory and preset lists, files that are not sounds,
 * auditions, and the re-reading of changed files. Each test builds a SoundHome, whose
 * test::MaisonTemporaire base is constructed before its rig. Parameters are reached through their
 * normalised host values.
 */
#include "MaisonTemporaire.h"
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ulvex;

namespace
{
struct SoundHome : test::MaisonTemporaire
{
    test::Rig rig;
    // Declared after rig, so it binds to a processor that already exists; the member order
    // matters.
    UlvexAudioProcessor& p = *rig.processor;

    // Normalised 0..1 values, not plain ones, which is why the expectations below are fractions.
    float value(const juce::String& id) { return p.parameters().getParameter(id)->getValue(); }
    void set(const juce::String& id, float v) { p.parameters().getParameter(id)->setValueNotifyingHost(v); }
};
} // namespace

TEST(Sounds, ASoundMovesFromOneTrackToAnotherAndNothingElse)
{
    SoundHome h;
    const int drums = MachineRegistry::indexOfId("dp_bbox");
    h.rig.setParam(ParamIds::machine(0), (float)drums);
    h.p.serviceMachineChanges();
    // The bank name travels with the sound, as the load onto track 3 checks.
    h.p.setBanquePiste(0, "MyKit");
    h.set(ParamIds::pageParamId(0, 2, 0), 0.25f);
    h.set(ParamIds::lev(0), 0.5f);
    ASSERT_TRUE(h.p.saveSound(0, "Boom"));
    EXPECT_EQ(h.p.soundNames(), juce::StringArray({"Boom"}));
    EXPECT_EQ(h.p.soundMachine("Boom"), "dp_bbox");

    // Read before the load so the comparison catches any spill onto track 1.
    const float otherTrack = h.value(ParamIds::pageParamId(1, 2, 0));
    ASSERT_TRUE(h.p.loadSound(3, "Boom"));
    EXPECT_EQ(h.p.machineChoice(3), drums);
    EXPECT_EQ(h.p.requestedBankName(3), "MyKit");
    EXPECT_NEAR(h.value(ParamIds::pageParamId(3, 2, 0)), 0.25f, 0.005f);
    EXPECT_NEAR(h.value(ParamIds::lev(3)), 0.5f, 1e-2f);
    EXPECT_EQ(h.value(ParamIds::pageParamId(1, 2, 0)), otherTrack) << "other tracks stay";
    // Applying the pending machine change after the load must not reset the loaded cell to the
    // machine's defaults.
    h.p.serviceMachineChanges();
    EXPECT_NEAR(h.value(ParamIds::pageParamId(3, 2, 0)), 0.25f, 0.005f)
        << "no machine defaults over the sound";

    // Path-climbing, empty and dot-leading names are refused for both saving and loading.
    for (const char* bad : {"../Boom", "../../x", "", ".hidden"})
    {
        EXPECT_FALSE(h.p.saveSound(0, bad)) << bad;
        EXPECT_FALSE(h.p.loadSound(0, bad)) << bad;
    }
    // A file in the sounds directory whose root is not a sound is neither loaded nor listed.
    h.p.soundsDirectory().getChildFile("Junk.xml").replaceWithText("<NOT_A_SOUND/>");
    EXPECT_FALSE(h.p.loadSound(0, "Junk"));
    EXPECT_EQ(h.p.soundEntries(kMesSons).size(), 1u) << "a file of another kind is not listed";
}

TEST(Sounds, ALockedCellKeepsThePatternsValue)
{
    SoundHome h;
    h.set(ParamIds::pageParamId(0, 1, 4), 0.2f); // cell 12
    const auto sound = h.p.soundXml(0);
    // The sound's c12 now disagrees with the live 0.2, so the two expectations can tell which
    // value went where.
    sound->setAttribute("c12", 0.8);
    const int slot = h.p.slotDeParam(ParamIds::pageParamId(0, 1, 4));
    // Locking the slot in the pattern is what keeps the live parameter at 0.2 when the sound is
    // applied.
    h.p.poseVerrouMotif(slot, true);
    h.p.applySoundXml(0, *sound);
    EXPECT_NEAR(h.value(ParamIds::pageParamId(0, 1, 4)), 0.2f, 0.005f) << "the lock plays";
    EXPECT_NEAR(h.p.sonCommun().valeurs[(size_t)slot], 0.8f, 1e-3f) << "the sound waits in the shared sound";
}

TEST(Sounds, FactoryAndPresetSources)
{
    SoundHome h;
    const auto factory = h.p.soundEntries(kSonsUsine);
    // One factory entry per machine, in registry order, so index m matches machine m.
    ASSERT_EQ((int)factory.size(), MachineRegistry::count());
    for (int m = 0; m < MachineRegistry::count(); ++m)
    {
        EXPECT_EQ(factory[(size_t)m].label, MachineRegistry::get(m).name);
        EXPECT_NEAR(factory[(size_t)m].xml->getDoubleAttribute("c1"), MachineRegistry::cellDefault(m, 1),
                    1e-6);
    }

    // A preset whose track 4 only had its cutoff turned: listed under a shortened name.
    const juce::String name = "A rather long preset name for testing";
    h.set(ParamIds::pageParamId(3, 2, 0), 0.9f);
    ASSERT_TRUE(h.p.savePreset(name));
    auto entries = h.p.soundEntries(kSonsDePresets);
    ASSERT_EQ(entries.size(), 1u) << "the untouched tracks are not listed";
    // The label must fit 29 characters, so the name is cut to 29 minus the suffix length. With a
    // 10-character machine name the suffix is 14 characters, leaving 15 characters of the name.
    const auto suffix = " T4 " + MachineRegistry::get(h.p.machineChoice(3)).name;
    EXPECT_EQ(entries[0].label, name.substring(0, 29 - suffix.length()) + suffix);
    EXPECT_LE(entries[0].label.length(), 29);
    // The key keeps the full name and the track, whatever the label lost.
    EXPECT_EQ(entries[0].key, name + "|T4");

    // Saved again with another track changed: the new file is read again.
    h.set(ParamIds::pageParamId(1, 2, 0), 0.7f);
    ASSERT_TRUE(h.p.savePreset(name));
    // Pushing the date forward makes the second save differ from the first by time, even within
    // the clock's resolution.
    h.p.presetsDirectory()
        .getChildFile(name + ".xml")
        .setLastModificationTime(juce::Time::getCurrentTime() + juce::RelativeTime::seconds(5));
    entries = h.p.soundEntries(kSonsDePresets);
    // Track 2 is now listed as well as track 4.
    EXPECT_EQ(entries.size(), 2u);
    ASSERT_TRUE(h.p.loadSoundEntry(0, entries[0]));
}

// The presets are read one after another into one private processor: what a preset's patterns
// held must not show in the sounds of the next one.
TEST(Sounds, APresetsSoundsDoNotDependOnThePresetListedBefore)
{
    SoundHome h;
    const auto cell = ParamIds::pageParamId(0, 1, 4);
    h.set(cell, 0.93f);
    h.p.poseVerrouMotif(h.p.slotDeParam(cell), true); // held by the pattern, not the shared sound
    ASSERT_TRUE(h.p.savePreset("A locked"));
    // A second rig writes the other preset; the expected keys show that its file lands in the same
    // list.
    test::Rig autre;
    autre.processor->parameters().getParameter(ParamIds::pageParamId(1, 2, 0))->setValueNotifyingHost(0.7f);
    ASSERT_TRUE(autre.processor->savePreset("B plain"));

    std::vector<juce::String> keys;
    for (const auto& e : h.p.soundEntries(kSonsDePresets))
        keys.push_back(e.key);
    // B plain lists only T2, although A locked, read just before it, left a locked T1 cell behind.
    EXPECT_EQ(keys, (std::vector<juce::String>{"A locked|T1", "B plain|T2"}));
}

// Sound and favourites files are read like any outside file: malformed text, runaway nesting or a
// file that is no file never reach the XML parser, and change nothing.
TEST(Sounds, FilesThatAreNotSoundsChangeNothing)
{
    SoundHome h;
    ASSERT_TRUE(h.p.saveSound(0, "Good"));
    const auto dir = h.p.soundsDirectory();
    // 100000 opening tags deep, far beyond anything the format nests.
    const juce::String deep = juce::String::repeatedString("<a>", 100000);
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };
    const Case cases[] = {
        {"Empty", {}},
        {"Text", juce::MemoryBlock("hello", 5)},
        {"BadUtf8", juce::MemoryBlock("<?xml version=\"1.0\" enc\xff\xff\xff", 26)},
        {"Deep", juce::MemoryBlock(deep.toRawUTF8(), deep.getNumBytesAsUTF8())},
    };
    // Read once so the end of the loop can show that no case changed track 2's machine.
    const float before = h.value(ParamIds::machine(2));
    for (const auto& c : cases)
    {
        ASSERT_TRUE(dir.getChildFile(juce::String(c.name) + ".xml")
                        .replaceWithData(c.data.getData(), c.data.getSize()));
        EXPECT_FALSE(h.p.loadSound(2, c.name)) << c.name;
        // The machine lookup also returns empty for a file it cannot read.
        EXPECT_EQ(h.p.soundMachine(c.name), "") << c.name;
    }
    // A directory carrying a sound's file name is refused too.
    ASSERT_TRUE(dir.getChildFile("Folder.xml").createDirectory());
    EXPECT_FALSE(h.p.loadSound(2, "Folder"));
    EXPECT_EQ(h.value(ParamIds::machine(2)), before);
    EXPECT_EQ(h.p.soundEntries(kMesSons).size(), 1u) << "only Good is listed";

    const auto favourites = h.p.presetsDirectory().getChildFile(".favoris");
    // The favourites file gets the same deep text and yields no names.
    ASSERT_TRUE(favourites.replaceWithText(deep));
    EXPECT_TRUE(h.p.favouritePresetNames().isEmpty());
}

// Whatever ends an audition, the track keeps either the sound it had or the one chosen.
TEST(Sounds, AnAuditionEndsWithTheOldSoundOrTheChosenOne)
{
    SoundHome h;
    const auto fabrique = h.p.soundEntries(kSonsUsine);
    // fabrique[m] is machine m's factory sound, following the one-entry-per-machine order.
    const int fm = MachineRegistry::indexOf("FM-DUO"), vo = MachineRegistry::indexOf("VO-VOX");
    h.set(ParamIds::pageParamId(2, 2, 0), 0.3f);
    // The text every non-keeping case must return to.
    const auto avant = h.p.soundXml(2)->toString();
    auto ecoute = [&](int machine) { return h.p.auditionne(2, fabrique[(size_t)machine]); };

    struct Case
    {
        const char* fin;
        std::function<void()> termine;
        bool garde;
    } cases[] = {
        {"ended", [&] { h.p.finitAudition(); }, false},
        {"kept", [&] { h.p.gardeAudition(); }, true},
        {"host saves",
         [&]
         {
             juce::MemoryBlock bloc;
             h.p.getStateInformation(bloc);
             auto doc = juce::parseXML(bloc.toString());
             // Taking the host's state ends the audition; the ASSERT here returns only from the
             // lambda.
             ASSERT_EQ(h.p.pisteAudition(), -1);
         },
         false},
        {"preset saved", [&] { ASSERT_TRUE(h.p.savePreset("During")); }, false},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(ecoute(fm), InterfacePlaque::kAuditionEnCours) << c.fin;
        // A second audition on the same track is still accepted while one runs, and ending it must
        // restore avant, not the first auditioned sound.
        ASSERT_EQ(ecoute(vo), InterfacePlaque::kAuditionEnCours) << c.fin << ": a second entry";
        EXPECT_EQ(h.p.pisteAudition(), 2);
        c.termine();
        EXPECT_EQ(h.p.pisteAudition(), -1) << c.fin;
        if (c.garde)
            EXPECT_EQ(h.p.machineChoice(2), vo) << c.fin;
        else
            EXPECT_EQ(h.p.soundXml(2)->toString(), avant) << c.fin;
        // Puts track 2 back before the next case, since a kept audition changed its machine.
        h.p.applySoundXml(2, *juce::parseXML(avant));
    }

    // A preset loaded during an audition brings its own sound; nothing is given back afterwards.
    ASSERT_TRUE(h.p.savePreset("Plain"));
    ASSERT_EQ(ecoute(fm), InterfacePlaque::kAuditionEnCours);
    // Loading a preset mid-audition ends it, so finishing afterwards has nothing to give back.
    ASSERT_TRUE(h.p.loadPreset("Plain", true));
    EXPECT_EQ(h.p.pisteAudition(), -1);
    const auto charge = h.p.soundXml(2)->toString();
    h.p.finitAudition();
    EXPECT_EQ(h.p.soundXml(2)->toString(), charge);

    // Another track's audition gives the first track its sound back.
    ASSERT_EQ(ecoute(fm), InterfacePlaque::kAuditionEnCours);
    // Starting an audition on track 4 ends track 2's first.
    ASSERT_EQ(h.p.auditionne(4, fabrique[(size_t)vo]), InterfacePlaque::kAuditionEnCours);
    EXPECT_EQ(h.p.soundXml(2)->toString(), charge);
    EXPECT_EQ(h.p.pisteAudition(), 4);
    h.p.finitAudition();
}

TEST(Sounds, TheListReadsAChangedFileAgain)
{
    SoundHome h;
    ASSERT_TRUE(h.p.saveSound(0, "Lead"));
    ASSERT_EQ(h.p.soundEntries(kMesSons).size(), 1u);
    EXPECT_EQ(h.p.soundEntries(kMesSons)[0].machine, MachineRegistry::get(h.p.machineChoice(0)).id);
    h.rig.setParam(ParamIds::machine(1), (float)MachineRegistry::indexOf("FM-DUO"));
    h.p.serviceMachineChanges();
    // Five milliseconds so the second save's modification time differs from the first's.
    juce::Thread::sleep(5); // a later modification time
    ASSERT_TRUE(h.p.saveSound(1, "Lead"));
    const auto entrees = h.p.soundEntries(kMesSons);
    ASSERT_EQ(entrees.size(), 1u);
    EXPECT_EQ(entrees[0].machine, MachineRegistry::get(MachineRegistry::indexOf("FM-DUO")).id);
    // Once the file is gone, the list drops it.
    h.p.soundsDirectory().getChildFile("Lead.xml").deleteFile();
    EXPECT_TRUE(h.p.soundEntries(kMesSons).empty());
}
