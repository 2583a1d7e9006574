// The VST3 plug-in as a host sees it: the built ".vst3" loaded through the framework's own
// VST3 hosting.
#include "Reference.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace ulvex::test;

namespace
{
// Every instance is prepared at this rate and maximum block; joue's buffer has kBlocMax frames, so
// no block may be larger.
constexpr double kRate = 48000.0;
constexpr int kBlocMax = 4096;

// The ".vst3" bundle holding the built library (Contents/x86_64-linux/ULVEX.so).
juce::String bundle()
{
    // Three levels up from the library: the architecture folder, then Contents, then the bundle
    // itself.
    return juce::File(ULVEX_VST3_BINAIRE)
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory()
        .getFullPathName();
}

std::unique_ptr<juce::AudioPluginInstance> charge(juce::String& erreur)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // Scanning the bundle yields the plug-in's descriptions; only the first one is instantiated.
    format.findAllTypesForFile(types, bundle());
    if (types.isEmpty())
    {
        erreur = "no plug-in found in " + bundle();
        return nullptr;
    }
    // erreur receives the framework's message when instantiation fails; on success the instance is
    // prepared for playing right away.
    auto p = format.createInstanceFromDescription(*types[0], kRate, kBlocMax, erreur);
    if (p != nullptr) p->prepareToPlay(kRate, kBlocMax);
    return p;
}

// The plug-in's service runs on the host's message loop: let it turn.
void laisseServir()
{
    // Runs the message loop for 200 ms so that work the plug-in posts there, such as parameter
    // changes, program changes or a restored state, is done before the test reads or plays.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
}

struct Sortie
{
    std::vector<float> gauche, droite;
};

Sortie joue(juce::AudioPluginInstance& p, const std::vector<NoteRef>& notes, int64_t total)
{
    Sortie s;
    // One buffer of kBlocMax frames, reused across blocks, with one channel for every output of
    // all buses.
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), kBlocMax);
    int64_t pos = 0;
    for (int k = 0; pos < total; ++k)
    {
        // Block sizes cycle through kTaillesDeBloc, and the last block is cut to what remains;
        // e.g. with 100 frames left and a size of 512, the block is 100.
        const int n = (int)std::min<int64_t>(kTaillesDeBloc[k % std::size(kTaillesDeBloc)], total - pos);
        juce::MidiBuffer midi;
        // Each note goes at its rounded frame, as an offset into the one block whose range holds
        // it.
        for (const auto& note : notes)
            if (const auto f = (int64_t)std::llround(note.secondes * kRate); f >= pos && f < pos + n)
                midi.addEvent(juce::MidiMessage(note.octets.data(), (int)note.octets.size()), (int)(f - pos));
        // A view of n frames over the same channel memory, so the plug-in sees exactly the block
        // size it is given.
        juce::AudioBuffer<float> vue(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
        p.processBlock(vue, midi);
        // Channels 0 and 1 are the main stereo output.
        s.gauche.insert(s.gauche.end(), vue.getReadPointer(0), vue.getReadPointer(0) + n);
        s.droite.insert(s.droite.end(), vue.getReadPointer(1), vue.getReadPointer(1) + n);
        pos += n;
    }
    return s;
}

bool toutFini(const Sortie& s)
{
    // False at the first NaN or infinity in either channel.
    for (const auto* v : {&s.gauche, &s.droite})
        for (float x : *v)
            if (!std::isfinite(x)) return false;
    return true;
}

juce::AudioProcessorParameter* parNom(juce::AudioPluginInstance& p, const juce::String& nom)
{
    // Matches the exact display name, read up to 64 characters; nullptr when no parameter has it.
    for (auto* param : p.getParameters())
        if (param->getName(64) == nom) return param;
    return nullptr;
}
} // namespace

TEST(Vst3, BusesAndParametersAsAHostSeesThem)
{
    juce::String erreur;
    auto p = charge(erreur);
    ASSERT_NE(p, nullptr) << erreur;
    EXPECT_EQ(p->getName(), "ULVEX");
    EXPECT_TRUE(p->acceptsMidi());
    EXPECT_EQ(p->getBusCount(true), 0);
    // Seven stereo outputs: the main one plus one for each of six tracks.
    ASSERT_EQ(p->getBusCount(false), 7) << "the main output and one per track";
    for (int b = 0; b < 7; ++b)
        EXPECT_EQ(p->getBus(false, b)->getDefaultLayout(), juce::AudioChannelSet::stereo()) << b;
    // The instrument's 449, then what the VST3 wrapper adds: MIDI controllers as parameters (so that
    // hosts can send them), a bypass switch and the program choice.
    int propres = 0, controleurs = 0;
    for (auto* param : p->getParameters())
    {
        const auto nom = param->getName(64);
        // Every name other than the controllers, Bypass and Program counts as the instrument's
        // own.
        if (nom.startsWith("MIDI CC "))
            ++controleurs;
        else if (nom != "Bypass" && nom != "Program")
            ++propres;
    }
    EXPECT_EQ(propres, 449);
    // 16 × 130 = 2080.
    EXPECT_EQ(controleurs, 16 * 130) << "16 channels of 128 controllers, aftertouch and pitch bend";
    // Bypass comes right after the instrument's 449 parameters, which take indices 0 to 448.
    EXPECT_EQ(p->getParameters()[449]->getName(64), "Bypass");
    EXPECT_NE(parNom(*p, "Seq BPM"), nullptr);
}

TEST(Vst3, PlaysAsTheCommandLineRendersToOne24BitStep)
{
    const auto notes = notesDeReference();
    const auto ref = renduDeReference(notes);
    ASSERT_GT(ref.gauche.size(), 48000u) << ref.erreur;
    juce::String erreur;
    auto p = charge(erreur);
    ASSERT_NE(p, nullptr) << erreur;
    const auto s = joue(*p, notes, (int64_t)ref.gauche.size());
    EXPECT_LE(ecartEnPas24(s.gauche, ref.gauche), 1);
    EXPECT_LE(ecartEnPas24(s.droite, ref.droite), 1);
}

TEST(Vst3, TheFactoryPresetsAreTheProgramList)
{
    juce::String erreur;
    auto a = charge(erreur), b = charge(erreur);
    ASSERT_NE(a, nullptr) << erreur;
    juce::StringArray noms;
    // The program list keeps the factory order, with Init first.
    for (int i = 0; i < a->getNumPrograms(); ++i)
        noms.add(a->getProgramName(i));
    EXPECT_EQ(noms, juce::StringArray(
                        {"Init", "Demo Groove", "Demo FM Bells", "Demo Metal Kit", "Demo Half Time"}));
    // Chosen in the host, a program is what plays.
    a->setCurrentProgram(2);
    laisseServir();
    EXPECT_EQ(a->getCurrentProgram(), 2);
    const auto notes = notesDeReference();
    // b has no program chosen, so it plays the default state.
    const auto sa = joue(*a, notes, 96000), sb = joue(*b, notes, 96000);
    EXPECT_GT(ecartEnPas24(sa.gauche, sb.gauche), 1000) << "Demo FM Bells is not the default state";
    // Init is the default state: it saves as a new instance's does.
    a->setCurrentProgram(0);
    laisseServir();
    juce::MemoryBlock etatA, etatB;
    // Back at Init, a's state must equal the untouched b's, byte for byte.
    a->getStateInformation(etatA);
    b->getStateInformation(etatB);
    EXPECT_TRUE(etatA == etatB);
}

TEST(Vst3, TheBundleDescribesItselfForScanners)
{
    // Scanners read this description without loading the library.
    const auto fichier = juce::File(bundle()).getChildFile("Contents/Resources/moduleinfo.json");
    ASSERT_TRUE(fichier.existsAsFile()) << fichier.getFullPathName();
    // The Resources folder holds this one file and nothing else.
    EXPECT_EQ(fichier.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*"), 1)
        << "nothing but the description";
    const auto info = juce::JSON::parse(fichier);
    EXPECT_EQ(info["Name"].toString(), "ULVEX");
    EXPECT_EQ(info["Version"].toString(), "1.0.0");
    EXPECT_EQ(info["Factory Info"]["Vendor"].toString(), "Pelmar");
    EXPECT_TRUE(info["Factory Info"]["URL"].toString().isNotEmpty());
    EXPECT_TRUE(info["Factory Info"]["E-Mail"].toString().isNotEmpty());
    const auto* classes = info["Classes"].getArray();
    ASSERT_NE(classes, nullptr);
    juce::StringArray categories;
    for (const auto& c : *classes)
    {
        categories.add(c["Category"].toString());
        // A class ID is 32 upper-case hex digits, i.e. 128 bits.
        EXPECT_EQ(c["CID"].toString().length(), 32);
        EXPECT_TRUE(c["CID"].toString().containsOnly("0123456789ABCDEF"));
    }
    // Two classes, in this order: the audio processor and its controller.
    EXPECT_EQ(categories, juce::StringArray({"Audio Module Class", "Component Controller Class"}));
    // What it says is what a scan of the library finds.
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundle());
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types[0]->name, info["Classes"][0]["Name"].toString());
    EXPECT_EQ(types[0]->manufacturerName, info["Classes"][0]["Vendor"].toString());
    EXPECT_TRUE(types[0]->isInstrument);
}

TEST(Vst3, StateRoundTripsAndBadBlobsBreakNothing)
{
    juce::String erreur;
    auto a = charge(erreur);
    ASSERT_NE(a, nullptr) << erreur;
    auto* bpm = parNom(*a, "Seq BPM");
    ASSERT_NE(bpm, nullptr);
    // setValueNotifyingHost takes normalized 0..1 values; 0.3 is a position in the BPM range, not
    // a tempo.
    bpm->setValueNotifyingHost(0.3f);
    // 5/31 ≈ 0.161 normalized; the step is skipped if no parameter has this name.
    if (auto* machine = parNom(*a, "T1 Machine")) machine->setValueNotifyingHost(5.0f / 31.0f);
    laisseServir();
    juce::MemoryBlock etat;
    a->getStateInformation(etat);
    ASSERT_GT(etat.getSize(), 0u);

    auto b = charge(erreur), c = charge(erreur), d = charge(erreur);
    // b and c get the same bytes, while d stays at the default state for comparison.
    b->setStateInformation(etat.getData(), (int)etat.getSize());
    c->setStateInformation(etat.getData(), (int)etat.getSize());
    laisseServir();
    // The restored normalized value must come back within 1e-6 of what a was given.
    EXPECT_NEAR(parNom(*b, "Seq BPM")->getValue(), 0.3f, 1e-6f);
    const auto notes = notesDeReference();
    const auto sb = joue(*b, notes, 96000), sc = joue(*c, notes, 96000), sd = joue(*d, notes, 96000);
    EXPECT_LE(ecartEnPas24(sb.gauche, sc.gauche), 1);
    EXPECT_GT(ecartEnPas24(sb.gauche, sd.gauche), 1000) << "the restored state is not the default";

    // Empty, cut short, random and another plug-in's blobs; parameters out of range; a lifecycle loop.
    juce::MemoryBlock coupe(etat.getData(), etat.getSize() / 2), hasard(4096);
    juce::Random r(5);
    r.fillBitsRandomly(hasard.getData(), hasard.getSize());
    const juce::String autre = "<?xml version=\"1.0\"?><OTHERPLUGIN a=\"1\"/>";
    // A null pointer with size zero is the empty blob.
    b->setStateInformation(nullptr, 0);
    b->setStateInformation(coupe.getData(), (int)coupe.getSize());
    b->setStateInformation(hasard.getData(), (int)hasard.getSize());
    b->setStateInformation(autre.toRawUTF8(), (int)autre.getNumBytesAsUTF8());
    for (auto* param : b->getParameters())
        param->setValue(param->getParameterIndex() % 2 ? 7.0f : -3.0f);
    for (int k = 0; k < 30; ++k)
    {
        b->releaseResources();
        // Block sizes vary as 1 + (k × 131) mod 4096: 1, 132, 263 and so on, up to 3800 at k = 29.
        b->prepareToPlay(kRate, 1 + (k * 131) % kBlocMax);
        b->reset();
        if (k % 10 == 0) laisseServir();
    }
    // Prepared again at the full size, since joue sends blocks up to kBlocMax.
    b->prepareToPlay(kRate, kBlocMax);
    // Only finiteness is checked here; after such inputs the sound itself is not compared.
    EXPECT_TRUE(toutFini(joue(*b, notes, 48000)));
}
