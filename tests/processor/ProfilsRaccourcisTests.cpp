/*
 * Tests MIDI controller profiles and keyboard shortcuts, both kept as files under a temporary home
 * folder. FichiersDuDisque turns on the processor's static disk flag for one test and restores it
 * afterwards, clearing the announced device list so the next test starts with no devices. Profile
 * tests announce device names and then call serviceMidiLearn, so that the processor picks the
 * profile whose device matches, loads its controller numbers and reports a status once. Shortcut
 * tests build a new Rig for each check, because the key file is read when the processor starts;
 * two tests drive Raccourcis and ProfilsMidi alone through their constructors and callbacks.
 */
#include "MaisonTemporaire.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
// Per-test fixture: the temporary home, plus the static disk flag forced on.
struct FichiersDuDisque : test::MaisonTemporaire
{
    // Members are initialised before the constructor body runs, so avant holds the flag's earlier
    // value before the body sets it to true.
    const bool avant = UlvexAudioProcessor::raccourcisDuDisque;
    FichiersDuDisque() { UlvexAudioProcessor::raccourcisDuDisque = true; }
    ~FichiersDuDisque()
    {
        UlvexAudioProcessor::raccourcisDuDisque = avant;
        // Announced devices are static state, so they are cleared here or the next test would see
        // these devices.
        ProfilsMidi::annonceAppareils({});
    }
};
} // namespace

TEST(MidiProfiles, AConnectedDeviceLoadsItsProfileOnce)
{
    FichiersDuDisque home;
    test::Rig rig;
    auto& p = *rig.processor;
    // "Midi Through Port-0" matches no profile. The Akai name matches the built-in LPD8 profile
    // even though its case differs.
    ProfilsMidi::annonceAppareils({"Midi Through Port-0", "Akai lpd8 mkII MIDI 1"});
    p.serviceMidiLearn();
    EXPECT_EQ(p.profilMidiCourant(), "LPD8 (knobs CC 1-8)");
    int numero = 0;
    EXPECT_EQ(p.statutProcesseur(numero), "MIDI: Akai lpd8 mkII MIDI 1 > LPD8 (knobs CC 1-8)");
    // The built-in profile maps knobs to CC 1 to 8, so learn slots 0 to 7 hold 1 to 8.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(p.vue.learnControllers[(size_t)k].load(), 1 + k);

    p.vue.learnControllers[0] = 50; // the user changes a binding; the same devices load nothing again
    p.serviceMidiLearn();
    int encore = 0;
    p.statutProcesseur(encore);
    // An unchanged status number means no new profile was loaded and nothing was reported.
    EXPECT_EQ(encore, numero);
    EXPECT_EQ(p.vue.learnControllers[0].load(), 50);

    // A user profile without a device is never chosen; one with a device is, when it appears.
    ASSERT_TRUE(p.sauveProfilMidi("No Device", ""));
    ProfilsMidi::annonceAppareils({"Studio Keys"});
    // Saving under a device substring makes "Keys" the current profile.
    ASSERT_TRUE(p.sauveProfilMidi("Keys", "studio"));
    ProfilsMidi::annonceAppareils({"Something else"});
    // "Something else" matches no profile, so the current profile is left as it was.
    p.serviceMidiLearn();
    EXPECT_EQ(p.profilMidiCourant(), "Keys") << "saving makes it current";
    // Loading "No Device" makes it current. "STUDIO KEYS 2" then contains the saved device text
    // "studio" in a different case, so the service switches to "Keys".
    ASSERT_TRUE(p.chargeProfilMidi("No Device"));
    ProfilsMidi::annonceAppareils({"STUDIO KEYS 2"});
    p.serviceMidiLearn();
    EXPECT_EQ(p.profilMidiCourant(), "Keys");
}

TEST(MidiProfiles, NamesAreTrimmedLegalAndNeverABuiltIn)
{
    FichiersDuDisque home;
    test::Rig rig;
    auto& p = *rig.processor;
    p.vue.learnControllers[4] = 33;
    // Spaces around the name are trimmed, both in the stored name and in the file name.
    ASSERT_TRUE(p.sauveProfilMidi("  My Rig  ", "Device X"));
    EXPECT_EQ(p.profilMidiCourant(), "My Rig");
    const auto folder = ProfilsMidi::dossier();
    EXPECT_TRUE(folder.getChildFile("My Rig.xml").existsAsFile());
    // Empty and blank names are refused, and so are built-in profile names in another case or
    // spacing.
    for (const char* refused :
         {"", "   ", "LPD8 (knobs CC 1-8)", "lpd8 (KNOBS cc 1-8)", " MPK218(knobs CC 70-77) "})
        EXPECT_FALSE(p.sauveProfilMidi(refused, "")) << refused;
    EXPECT_FALSE(p.supprimeProfilMidi("LPD8 (knobs CC 1-8)"));
    EXPECT_FALSE(p.sauveProfilMidi("../../escape", "")) << "it would be a hidden file";
    ASSERT_TRUE(p.sauveProfilMidi("x/../../escape", "")) << "one file name, inside the folder";
    EXPECT_FALSE(folder.getParentDirectory().getParentDirectory().getChildFile("escape.xml").exists());
    // Exactly two XML files are in the folder: "My Rig" and the flattened "escape" name. Nothing
    // was written above the folder.
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, "*.xml").size(), 2);

    const auto profils = p.profilsMidi();
    // Built-in profiles come first in the list, and the first is tied to the LPD8 device. Four is
    // the two built-ins plus the two saved here.
    ASSERT_GE(profils.size(), 4u);
    EXPECT_TRUE(profils[0].usine && profils[1].usine);
    EXPECT_EQ(profils[0].appareil, "LPD8");

    // Deleted twice under one name: both copies kept in the trash.
    p.vue.learnControllers[4] = 1;
    ASSERT_TRUE(p.chargeProfilMidi("My Rig"));
    EXPECT_EQ(p.vue.learnControllers[4].load(), 33);
    // Deleting the current profile also clears the current name.
    ASSERT_TRUE(p.supprimeProfilMidi("My Rig"));
    EXPECT_EQ(p.profilMidiCourant(), "");
    ASSERT_TRUE(p.sauveProfilMidi("My Rig", ""));
    ASSERT_TRUE(p.supprimeProfilMidi("My Rig"));
    EXPECT_FALSE(p.supprimeProfilMidi("My Rig"));
    // Two files in the trash show that the second deletion under the same name did not overwrite
    // the first.
    EXPECT_EQ(folder.getChildFile(".corbeille").findChildFiles(juce::File::findFiles, false).size(), 2);
    EXPECT_FALSE(p.chargeProfilMidi("My Rig"));
}

TEST(Shortcuts, KeysAreBoundOnceAndKeptInTheirFile)
{
    FichiersDuDisque home;
    const auto file = Raccourcis::fichier();
    {
        test::Rig rig;
        auto& p = *rig.processor;
        // With no file, the factory keys apply and nothing is written to disk.
        EXPECT_EQ(p.controleDeTouche(38), "mute1") << "no file: the factory keys";
        EXPECT_EQ(p.controleDeTouche(167), "mute6");
        EXPECT_FALSE(file.exists()) << "factory keys are not written";

        // Each key maps to one control and each control to one key. Binding mute3's factory key 34
        // to mute1 takes it from mute3 and frees mute1's old key 38.
        ASSERT_TRUE(p.poseLienClavier("mute1", 34)); // the key of mute3
        EXPECT_EQ(p.controleDeTouche(34), "mute1");
        EXPECT_EQ(p.toucheDuControle("mute3"), 0) << "the key moved to mute1";
        EXPECT_EQ(p.controleDeTouche(38), "") << "mute1 has one key";
        // Key code 0 and an empty control name are refused.
        EXPECT_FALSE(p.poseLienClavier("play", 0));
        EXPECT_FALSE(p.poseLienClavier("", 65));
        // Twenty-seven more bindings fit and the next one is refused: the table is full.
        for (int i = 0; i < 27; ++i)
            ASSERT_TRUE(p.poseLienClavier("c" + juce::String(i), 1000 + i)) << i;
        EXPECT_FALSE(p.poseLienClavier("one too many", 2000)) << "KEYS FULL";
        // A user change writes the file, which the next Rig reads back.
        EXPECT_TRUE(file.existsAsFile());
    }
    {
        test::Rig rig;
        EXPECT_EQ(rig.processor->controleDeTouche(34), "mute1") << "read back at the next start";
        EXPECT_EQ(rig.processor->controleDeTouche(1026), "c26");
    }
    struct Case
    {
        const char* what;
        juce::String text;
        int code;
        const char* control;
    };
    // Ten thousand entries with codes from 100 upward, so entry k31 has code 131 and k32 has code
    // 132. Only the first 32 entries are read.
    juce::String many = "<SHORTCUTS>";
    for (int i = 0; i < 10000; ++i)
        many << "<KEY controle=\"k" << i << "\" code=\"" << 100 + i << "\"/>";
    many << "</SHORTCUTS>";
    const Case cases[] = {
        {"malformed: no links", "<SHORTCUTS><KEY", 38, ""},
        {"another root", "<OTHER/>", 38, ""},
        {"a repeated key: the first holds",
         "<SHORTCUTS><KEY controle=\"a\" code=\"65\"/><KEY controle=\"b\" code=\"65\"/></SHORTCUTS>", 65,
         "a"},
        {"ten thousand entries: 32 read", many, 131, "k31"},
        {"beyond 32", many, 132, ""},
    };
    // Each case overwrites the file and builds a new Rig, which reads the file at construction.
    // Malformed text or a wrong root gives no bindings at all, not the factory keys.
    for (const auto& c : cases)
    {
        ASSERT_TRUE(file.replaceWithText(c.text));
        test::Rig rig;
        EXPECT_EQ(rig.processor->controleDeTouche(c.code), c.control) << c.what;
    }
    // With the file gone, the factory keys return at the next start.
    file.deleteFile();
    test::Rig rig;
    EXPECT_EQ(rig.processor->controleDeTouche(38), "mute1") << "deleted: the factory keys come back";
    // Letters are named in upper case. Code 233 is named as its own character.
    EXPECT_EQ(nomTouche('a'), "A");
    EXPECT_EQ(nomTouche(233), juce::String::charToString(233));
}

// The shortcuts alone, without a processor: a document's keys count only on a computer where the
// user never changed a key (no file), and are then kept in the file for every other document.
TEST(Shortcuts, ADocumentsKeysHoldOnlyWhileNoFileHoldsTheUsers)
{
    // Only the temporary home is set up here, not FichiersDuDisque; each case passes its own disk
    // flag to the Raccourcis constructor.
    test::MaisonTemporaire home;
    // The document binds play to key 80 and stop to key 0. Key 0 is refused and shows up in the
    // report.
    const auto document = juce::parseXML("<ULVEX><KEYLEARN controle=\"play\" key=\"80\"/>"
                                         "<KEYLEARN controle=\"stop\" key=\"0\"/></ULVEX>");
    struct Case
    {
        const char* what;
        bool disque, fichierAvant;
        const char* play;  // the control of key 80 afterwards
        const char* mute2; // the control of key 233 (a factory key) afterwards
        bool fichierApres;
        const char* rapport;
    };
    const Case cases[] = {
        {"no file: the document's keys over the factory keys, then kept", true, false, "play", "mute2", true,
         "KEYLEARN stop ignored"},
        {"a file: the user's keys hold", true, true, "", "mute2", true,
         "KEYLEARN ignored: the shortcut file holds the keys"},
        {"without the disk: the document's keys alone", false, false, "play", "", false,
         "KEYLEARN stop ignored"},
    };
    for (const auto& c : cases)
    {
        // Each case starts with no shortcut file. When a case needs one, the factory keys are
        // written as if they were the user's.
        Raccourcis::fichier().deleteFile();
        if (c.fichierAvant)
        {
            const bool oui = true;
            Raccourcis avant(oui);
            avant.retablitUsine(); // writes the factory keys as the user's
        }
        // Without the disk, no file is read or written, so only the document's keys are bound and
        // factory key 233 stays unbound.
        Raccourcis r(c.disque);
        r.charge();
        juce::StringArray rapport;
        r.litDepuis(*document, [&](const juce::String& s) { rapport.add(s); });
        EXPECT_EQ(r.table().controleDeTouche(80), c.play) << c.what;
        EXPECT_EQ(r.table().controleDeTouche(233), c.mute2) << c.what;
        EXPECT_EQ(Raccourcis::fichier().existsAsFile(), c.fichierApres) << c.what;
        EXPECT_EQ(rapport.joinIntoString(" | "), c.rapport) << c.what;
    }
}

// The profiles alone, without a processor: what a profile saves from MIDI learn comes back to it
// when the profile's device appears.
TEST(MidiProfiles, TheProfilesWorkWithoutAProcessor)
{
    FichiersDuDisque home;
    // The profile's callbacks read the current links from actuels and store applied links in
    // rendus, so the test can see what a load sends back.
    LiensMidi actuels;
    actuels.controleurs[2] = 44;
    std::optional<LiensMidi> rendus;
    juce::StringArray statuts;
    ProfilsMidi profils({[&] { return actuels; },
                         [&](const juce::XmlElement& liens) { rendus = LiensMidi::depuisXml(liens); },
                         [&](const juce::String& texte) { statuts.add(texte); }});
    // Saves controller 44 in slot 2 under the device text "Pad Device".
    ASSERT_TRUE(profils.sauve("Pad", "Pad Device"));
    // The current profile is cleared, so the service tick has to choose it again from the device.
    profils.poseCourant({});
    // "USB Pad Device 1" contains "Pad Device", so service loads the profile, applies its links
    // through the second callback and reports one status.
    ProfilsMidi::annonceAppareils({"USB Pad Device 1"});
    profils.service();
    ASSERT_TRUE(rendus.has_value());
    EXPECT_EQ(rendus->controleurs[2], 44);
    EXPECT_EQ(profils.courant(), "Pad");
    EXPECT_EQ(statuts.joinIntoString(" | "), "MIDI: USB Pad Device 1 > Pad");
}
