/*
 * Renders the faceplate editor to a PNG file from the command line. runSnapshot reads every option
 * and checks them all before it reads or writes any file. It then loads the named state document
 * or preset into an offline processor and prepares it for playback at 48000 Hz with 512-sample
 * blocks. ouvrePage sets the editor's mode flags and the processor's view state for the requested
 * page. After that the editor is sized, ticked once and captured. The picture is encoded to PNG in
 * memory and written to the target only after encoding succeeds.
 */
#include "Commands.h"

#include "processor/presets/DossierPresets.h"
#include "Fichiers.h"
#include "Nombres.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"
#include "processor/PluginProcessor.h"
#include "ui/plaque/PlaqueEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>

namespace ulvex::cli
{

namespace
{
int fail(std::ostream& err, const juce::String& message)
{
    return echecCommande(err, "snapshot", message);
}

// The values --page accepts. main is the default and has no branch in ouvrePage, so it leaves the
// editor and processor as loaded.
const juce::StringArray kPages{"main",  "song", "song-extra", "sample", "sound",  "global", "scale",
                               "tempo", "bank", "arp",        "transp", "assign", "output"};

// Puts the faceplate and the processor in the view a page name asks for.
void ouvrePage(const juce::String& page, ui::plaque::PlaqueEditor& editor, UlvexAudioProcessor& p)
{
    auto& m = editor.modes;
    if (page == "song" || page == "song-extra")
    {
        m.songView = true;
        m.songExtra = page == "song-extra";
    }
    else if (page == "sample")
    {
        // The sample page belongs to a drum track: the first one, or track 1 made into one.
        const int drums = MachineRegistry::indexOfId("dp_bbox");
        // Scans the tracks in order and stops at the first whose effective machine is dp_bbox;
        // track stays -1 when no track has it.
        int track = -1;
        for (int t = 0; t < kNumTracks && track < 0; ++t)
            if (MachineRegistry::effective(p.machineChoice(t)) == drums) track = t;
        if (track < 0)
        {
            // No track has that machine, so track 0's machine parameter is set through the
            // host-notifying path, with the machine index converted to the parameter's 0..1 range.
            // serviceMachineChanges then applies the change before the page is shown.
            track = 0;
            auto* param = p.parameters().getParameter(ParamIds::machine(0));
            param->setValueNotifyingHost(param->convertTo0to1((float)drums));
            p.serviceMachineChanges();
        }
        p.vue.uiTrack = track;
        m.samplePage = true;
    }
    else if (page == "sound")
    {
        m.soundPage = true;
        // The list is filled with bank 0's sound names in order and the first entry is selected;
        // an empty bank leaves the list empty but still sets the selection to 0.
        m.soundSource = "ROM";
        for (const auto& s : p.banque(0)->sounds)
            m.soundEntries.add(s.name);
        m.soundSelected = 0;
    }
    else if (page == "global")
        m.globalMenu = true;
    else if (page == "scale")
        m.scalePage = true;
    else if (page == "tempo")
        m.tempoPage = true;
    else if (page == "bank")
        m.bankView = p.vue.currentPattern.load() / 16;
    else if (page == "arp")
        p.vue.arpKnobs = true;
    else if (page == "transp")
        p.vue.transpKnobs = true;
    else if (page == "assign")
        p.vue.uiMode = 0;
    else if (page == "output")
        p.vue.uiMode = 2;
}
} // namespace

int runSnapshot(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    juce::File state, target;
    bool preset = false;
    juce::String theme = "dark", page = "main";
    int width = ui::plaque::PlaqueEditor::kOpenW;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Every option takes a value, so any word not in this list, including a stray positional
        // one, is refused before a value is read.
        if (!juce::StringArray{"--state", "--preset", "--out", "--theme", "--width", "--page"}.contains(a))
            return fail(err, "unknown option '" + a + "' (ulvex snapshot --help)");
        if (i + 1 >= args.size()) return fail(err, "option " + a + " needs a value");
        const auto value = args[++i];
        // A second document option is refused whichever of the two came first, because state
        // already holds a file.
        if ((a == "--state" || a == "--preset") && state != juce::File())
            return fail(err, "--state and --preset both name the document: give one");
        if (a == "--state")
            state = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (a == "--preset")
        {
            // The name is looked up in the default preset folder; an empty file or one that does
            // not exist is refused here rather than later.
            state = DossierPresets(DossierPresets::parDefaut()).fichierDe(value);
            preset = true;
            if (state == juce::File() || !state.existsAsFile())
                return fail(err, "no preset named '" + value + "' (see ulvex presets list)");
        }
        else if (a == "--out")
            target = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (a == "--theme")
            theme = value.toLowerCase() == "grey" ? juce::String("light") : value.toLowerCase();
        else if (a == "--width")
        {
            // The value must parse as a number; entierBorne turns it into an int, and the
            // kMinW..kMaxW range is checked after the loop.
            const auto v = nombreStrict(value, false);
            if (!v) return fail(err, "--width takes a whole number, not '" + value + "'");
            width = entierBorne(*v);
        }
        else if (a == "--page")
            page = value;
    }
    // These checks run after all options are read, so one bad value stops the command before any
    // file is read or written.
    if (target == juce::File()) return fail(err, "--out FILE.png is required");
    if (const auto why = sortieRefusee(target); why.isNotEmpty()) return fail(err, why);
    // Refuses a target that is the same file as the document being read.
    if (memeFichier(target, state))
        return fail(err,
                    "--out " + target.getFullPathName() + " is the state document read: choose another file");
    // The faceplate's theme button names them LIGHT and DARK; "grey" is the light one's old name.
    if (theme != "dark" && theme != "light") return fail(err, "--theme is dark or light");
    if (width < ui::plaque::PlaqueEditor::kMinW || width > ui::plaque::PlaqueEditor::kMaxW)
        return fail(err, "--width must lie between " + juce::String(ui::plaque::PlaqueEditor::kMinW) +
                             " and " + juce::String(ui::plaque::PlaqueEditor::kMaxW));
    if (!kPages.contains(page)) return fail(err, "--page is one of " + kPages.joinIntoString(", "));

    std::unique_ptr<juce::XmlElement> xml;
    if (state != juce::File())
    {
        juce::String error;
        xml = lisDocumentEtat(state, error);
        if (xml == nullptr) return fail(err, error);
    }
    // With neither --state nor --preset, the processor keeps the state processeurHorsLigne gives
    // it.
    auto processor = processeurHorsLigne();
    // A preset is loaded as the faceplate loads one, so the bar names it.
    if (preset)
        processor->loadPresetFile(state, true);
    else if (xml != nullptr)
        processor->applyStateXml(*xml, true);
    litBanquesNommees(*processor); // drawn as the document plays
    // prepareToPlay and serviceMachineChanges run after the document is in place, so the machines
    // it names are the ones prepared.
    processor->prepareToPlay(48000.0, 512);
    processor->serviceMachineChanges();

    ui::plaque::PlaqueEditor editor(*processor);
    editor.setDark(theme == "dark");
    ouvrePage(page, editor, *processor);
    // The height keeps the open size's aspect ratio and is rounded to the nearest pixel; at a
    // width of kOpenW it is exactly kOpenH.
    const int height =
        (int)std::lround((double)width * ui::plaque::PlaqueEditor::kOpenH / ui::plaque::PlaqueEditor::kOpenW);
    editor.setSize(width, height);
    // Runs once, after the size and page are set and before the capture.
    editor.tick();
    // Captured at scale 1.0, so the image is width by height pixels.
    const auto image = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);

    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    // Encoding into memory first means a failed encode leaves the target file untouched.
    if (!format.writeImageToStream(image, png)) return fail(err, "cannot encode the picture");
    // When the write fails, the message tells a missing parent folder apart from other failures.
    if (!ecritFichier(target, png.getData(), png.getDataSize()))
        return fail(err,
                    "cannot write " + target.getFullPathName() +
                        (target.getParentDirectory().isDirectory() ? " (disk full?); nothing was replaced"
                                                                   : ": no such folder"));
    out << "snapshot " << width << " x " << height << " (" << theme << ", " << page << ") to "
        << target.getFullPathName() << "\n";
    return 0;
}

} // namespace ulvex::cli
