/*
 * Carries out the panel's key presses. pressKey hands the key's name along a chain of handlers;
 * each returns false for a name it does not take, and the first to return true ends the chain. The
 * arrows pass through three further handlers the same way. Handlers change the editor's own modes,
 * publish shared view state through proc.vue and edit the sequencer through proc. They read the
 * track from copie, the snapshot copy that rafraichir refreshes. FUNCTION is read through
 * fonction(), and a handler that uses it calls metFonctionAZero to end a latch.
 */
#include "PlaqueEditor.h"

#include "Vivant.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/ecran/TexteEcran.h"

namespace ulvex::ui::plaque
{

namespace
{
// An arrow's direction: along which axis, whether forward (right, down) and its step (+1 right
// and up).
struct Sens
{
    bool horizontal, vertical, avant;
    int plus;
};

// "up" gives vertical, backward and +1; "right" gives horizontal, forward and +1. Any other name
// leaves both axes false.
Sens sensDe(const juce::String& n)
{
    return {n == "left" || n == "right", n == "up" || n == "down", n == "right" || n == "down",
            n == "right" || n == "up" ? 1 : -1};
}

// Position in this list is the page index held in uiPage, 0 to 6.
constexpr const char* kPages[] = {"pageSynth", "pageAmp",  "pageFltr", "pageFx",
                                  "pageLfo1",  "pageLfo2", "pageLfo3"};
constexpr const char* kCoupesTrig[] = {"ALL", "AMP", "FILTER", "LFO"};

// Takes the 1-based index after the prefix and makes it 0-based: "mute3" with count 8 gives 2.
// Trailing non-digits, no digits, or an index outside 1..count give -1, so "muteMode" never
// matches.
int indexDans(const juce::String& n, const char* prefix, int count)
{
    if (!n.startsWith(prefix)) return -1;
    const auto rest = n.substring((int)std::strlen(prefix));
    if (!rest.containsOnly("0123456789") || rest.isEmpty()) return -1;
    const int i = rest.getIntValue() - 1;
    return i >= 0 && i < count ? i : -1;
}

int indexPage(const juce::String& n)
{
    for (int i = 0; i < 7; ++i)
        if (n == kPages[i]) return i;
    return -1;
}

// Positive values get a plus sign; zero and negatives print as they are.
juce::String signe(int v)
{
    return (v > 0 ? "+" : "") + juce::String(v);
}
} // namespace

int PlaqueEditor::piste() const
{
    // Clamped so that indexing copie and the per-track arrays stays in range.
    return juce::jlimit(0, kNumTracks - 1, proc.vue.uiTrack.load());
}

const seq::Track& PlaqueEditor::pisteCopie() const
{
    // Reads the copy as of the last refresh, not the sequencer's live state.
    return copie->tracks[(size_t)piste()];
}

bool PlaqueEditor::fonction() const
{
    // A latch counts while unexpired, with 0 meaning no expiry. A shift-click, or held shift when
    // shiftEstFonction is set, also counts.
    const bool latch = modes.fonctionLatch && (modes.fonctionExpire == 0 ||
                                               juce::Time::getMillisecondCounter() < modes.fonctionExpire);
    return latch || modes.fonctionClic || (modes.shiftEstFonction && modes.shiftTenu);
}

void PlaqueEditor::metFonctionAZero()
{
    // Ends the latch only; a shift-click or held shift still reads as FUNCTION.
    modes.fonctionLatch = false;
    modes.fonctionExpire = 0;
    proc.vue.fonctionTenue = false;
}

void PlaqueEditor::montreTenu(const juce::String& name, int ticks)
{
    heldName = name;
    heldTicks = ticks;
}

void PlaqueEditor::rafraichir()
{
    *copie = *proc.getSequencer().snapshot();
    // The copy is taken first so the later steps see current state. previous and current are
    // swapped before calculeVivant, so the last refresh's state sits in previous for
    // repeintChangement.
    cadreChanson();
    rafraichirBarre();
    std::swap(previous, current);
    calculeVivant();
    repeintChangement();
}

void PlaqueEditor::audition(int note)
{
    // Only one audition note sounds at a time. It plays on MIDI channel track + 1 and is published
    // in vue.auditionNote.
    arreteAudition();
    const int t = piste();
    auditionPiste = t;
    auditionNote = juce::jlimit(0, 127, note);
    proc.vue.auditionNote[(size_t)t] = auditionNote;
    proc.getKeyboardState().noteOn(t + 1, auditionNote, 0.8f);
}

void PlaqueEditor::arreteAudition()
{
    // Does nothing when no audition is sounding.
    if (auditionPiste < 0 || auditionNote < 0) return;
    proc.getKeyboardState().noteOff(auditionPiste + 1, auditionNote, 0.0f);
    proc.vue.auditionNote[(size_t)auditionPiste] = -1;
    auditionPiste = auditionNote = -1;
}

void PlaqueEditor::changeMute(int track)
{
    // Toggles: an unmuted track becomes muted, and a muted one unmuted.
    const bool muted = proc.getKit().muted[(size_t)track].load() == 0;
    proc.setTrackMuted(track, muted);
}

void PlaqueEditor::changeTempo(float bpm)
{
    // The tempo is clamped to 20–300 BPM before conversion to the parameter's normalised range.
    if (auto* p = proc.parameters().getParameter(ParamIds::seqBpm))
        p->setValueNotifyingHost(p->convertTo0to1(juce::jlimit(20.0f, 300.0f, bpm)));
}

void PlaqueEditor::tapeTempo()
{
    const uint32_t now = juce::Time::getMillisecondCounter();
    const uint32_t interval = now - modes.tapMs;
    modes.tapMs = now;
    // Only intervals from 251 to 2999 ms count as taps; any other restarts the average. 500 ms
    // gives 120 BPM, and a following 480 ms gives 125, averaged as 0.6·120 + 0.4·125 = 122.
    if (interval < 251 || interval > 2999)
    {
        modes.tapTempo = 0.0;
        flashMessage("TAP ...");
        return;
    }
    const double t = 60000.0 / (double)interval;
    modes.tapTempo = modes.tapTempo <= 0.0 ? t : 0.6 * modes.tapTempo + 0.4 * t;
    changeTempo((float)modes.tapTempo);
    flashMessage("TAP " + juce::String(juce::roundToInt(juce::jlimit(20.0, 300.0, modes.tapTempo))));
}

bool PlaqueEditor::vuePasSimple() const
{
    // True in the plain step view: no bank view, song extra, arpeggiator page or scale page.
    return modes.bankView < 0 && !modes.songExtra && !proc.vue.arpKnobs.load() && !modes.scalePage;
}

uint64_t PlaqueEditor::pasChoisis() const
{
    // An explicit selection wins; otherwise the held step alone, or nothing.
    if (modes.selectedSteps != 0) return modes.selectedSteps;
    return modes.heldStep >= 0 ? uint64_t{1} << modes.heldStep : 0;
}

void PlaqueEditor::publieSelection()
{
    // The selection first: a reader that sees the held step also sees its selection.
    proc.vue.selection.store(modes.heldStep >= 0 ? modes.selectedSteps : 0);
    proc.vue.selectedStep.store(modes.heldStep);
    proc.vue.selectedStepTrack.store(modes.heldStep >= 0 ? piste() : -1);
}

void PlaqueEditor::retourAuxPas()
{
    // Leaves every page and mode for the plain step view of the current track, and ends FUNCTION.
    arreteAudition();
    modes.heldStep = -1;
    modes.selectedSteps = 0;
    publieSelection();
    modes.layerView = 0;
    modes.muteMode = false;
    modes.bankView = -1;
    modes.tempoPage = modes.scalePage = modes.globalMenu = modes.machineSelect = false;
    proc.vue.arpKnobs = false;
    proc.vue.transpKnobs = false;
    modes.arpPosition = -1;
    proc.vue.uiMode = -1;
    modes.songView = modes.songExtra = false;
    modes.samplePage = false;
    fermePageSon(false);
    modes.trigSelect = 0;
    metFonctionAZero();
    flashMessage("STEPS T" + juce::String(piste() + 1));
}

void PlaqueEditor::pressKey(const Control& c)
{
    const juce::String n = c.name;
    montreTenu(n);
    // Page keys also leave the assign and output modes and the arpeggiator and transpose pages
    // before the handlers run.
    if (indexPage(n) >= 0 || n == "pagePrev" || n == "pageNext")
    {
        proc.vue.uiMode = -1;
        proc.vue.arpKnobs = false;
        proc.vue.transpKnobs = false;
    }
    // The order matters: the first handler that takes the name ends the chain. So toucheDeBanque
    // takes arp, transp, swing and slide before toucheDeMode, unless FUNCTION is on.
    const bool done = toucheExit(n) || toucheDePiste(n) || toucheDePage(n) || toucheTransport(n) ||
                      toucheAleatoire(n) || toucheFleche(n) || toucheEnter(n) || toucheDeBanque(n) ||
                      toucheDeMode(n);
    // Enter, exit and the horizontal arrows that no handler took show their name instead.
    if (!done && (n == "enter" || n == "exit" || n == "left" || n == "right"))
        flashMessage(n.toUpperCase().substring(0, 6) + " M4");
    rafraichir();
}

bool PlaqueEditor::toucheExit(const juce::String& n)
{
    if (n != "exit") return false;
    // With no learn slot armed, exit returns to the step view. Otherwise it disarms the slot and
    // clears its controller; slots 0–7 are shown as letters, so 2 gives "LEARN C CLEARED".
    const int armed = proc.vue.learnArm.load();
    if (armed < 0)
    {
        retourAuxPas();
        return true;
    }
    proc.vue.learnArm = -1;
    proc.vue.learnControllers[(size_t)armed] = -1;
    flashMessage(armed < 8
                     ? "LEARN " + juce::String::charToString((juce::juce_wchar)('A' + armed)) + " CLEARED"
                     : juce::String("UNLINKED"));
    return true;
}

bool PlaqueEditor::toucheDePiste(const juce::String& n)
{
    const int t = indexDans(n, "track", kNumTracks);
    if (t < 0) return false;
    // FUNCTION or mute mode turns the track key into a mute toggle.
    if (fonction() || modes.muteMode)
    {
        changeMute(t);
        const bool muted = proc.getKit().muted[(size_t)t].load() != 0;
        flashMessage("TRK " + juce::String(t + 1) + (muted ? " MUTE" : " ON"));
        if (fonction()) metFonctionAZero();
        return true;
    }
    // Choosing another track drops the held step and the selection.
    if (t != piste())
    {
        proc.vue.uiTrack = t;
        modes.heldStep = -1;
        modes.selectedSteps = 0;
        publieSelection();
        return true;
    }
    // The current track again: audition its last note, or a note of its kind.
    int note = proc.derniereNote(t);
    // With no last note, dp_bbox tracks use 48 and others use 60 + 12·octave, so octave -1 gives
    // 48.
    if (note < 0)
        note = MachineRegistry::get(MachineRegistry::effective(proc.machineChoice(t))).id == "dp_bbox"
                   ? 48
                   : 60 + 12 * modes.octave;
    audition(note);
    return true;
}

bool PlaqueEditor::toucheDePage(const juce::String& n)
{
    const int page = indexPage(n);
    const int current = juce::jlimit(0, 6, proc.vue.uiPage.load());
    // pagePrev adds 6, which is one step back modulo 7: from page 0 it reaches 6.
    if (page >= 0)
        proc.vue.uiPage = page;
    else if (n == "pageNext" || n == "pagePrev")
        proc.vue.uiPage = (current + (n == "pageNext" ? 1 : 6)) % 7;
    else if (n == "scaleSetup")
    {
        // With FUNCTION, scaleSetup toggles the scale page and leaves the global menu and assign
        // modes.
        if (fonction())
        {
            modes.scalePage = !modes.scalePage;
            modes.scaleRow = 0;
            modes.globalMenu = false;
            proc.vue.uiMode = -1;
            metFonctionAZero();
            flashMessage(modes.scalePage ? "SCALE" : "SCALE OFF");
        }
        else if (modes.bankView >= 0)
        {
            // In a bank view, scaleSetup cycles within the current group of four: bank 7 goes to
            // 4, bank 5 to 6.
            const int half = modes.bankView / 4;
            modes.bankView = half * 4 + (modes.bankView % 4 + 1) % 4;
            flashMessage("BANK " + juce::String::charToString((juce::juce_wchar)('A' + modes.bankView)) +
                         " ?");
        }
        else
        {
            // Otherwise it steps to the track's next page, wrapping at its page count.
            const int count = pagesPiste(*copie, piste());
            modes.shownPage = (juce::jlimit(0, 3, modes.shownPage) + 1) % count;
            flashMessage("PAGE " + juce::String(modes.shownPage + 1) + "/" + juce::String(count));
        }
    }
    else if (n == "midiSeq" || (n == "trigSelect" && fonction()))
    {
        // Leaving the sample page goes through retourAuxPas, which resets every view.
        if (modes.samplePage)
            retourAuxPas();
        else
            modes.samplePage = true;
        if (fonction()) metFonctionAZero();
    }
    else if (n == "trigSelect")
    {
        // Cycles through the four cuts named in kCoupesTrig.
        modes.trigSelect = (modes.trigSelect + 1) % 4;
        flashMessage(juce::String("TRIG ") + kCoupesTrig[modes.trigSelect]);
    }
    else
        return false;
    return true;
}

bool PlaqueEditor::toucheTransport(const juce::String& n)
{
    // copy, clear and paste act as REC, PLAY and STOP. With FUNCTION on they run the copy, paste
    // and clear edits ('c', 'v', 'x') over porteeDeFonction. function and fill are tested first,
    // so FUNCTION never changes them.
    if (n != "copy" && n != "clear" && n != "paste" && n != "function" && n != "fill") return false;
    auto& seq = proc.getSequencer();
    if (n == "function")
    {
        // The FUNCTION key latches with no expiry and publishes the latch.
        modes.fonctionLatch = !modes.fonctionLatch;
        modes.fonctionExpire = 0;
        proc.vue.fonctionTenue = modes.fonctionLatch;
    }
    else if (n == "fill")
    {
        // Fill lasts until the key is released in mouseUp.
        seq.fill = true;
        flashMessage("FILL");
    }
    else if (fonction())
    {
        metFonctionAZero();
        commandeEdition(n == "copy" ? 'c' : n == "paste" ? 'v' : 'x', porteeDeFonction(), false);
    }
    else if (n == "clear") // PLAY
    {
        proc.transportLocal(true);
        // PLAY with REC armed starts live recording along with the transport.
        if (seq.recArme.load() != 0)
        {
            proc.setLiveRecording(true);
            flashMessage("LIVE REC");
        }
        else
            flashMessage("PLAY");
    }
    else if (n == "paste") // STOP
    {
        proc.transportLocal(false);
        proc.setLiveRecording(false);
        flashMessage("STOP");
    }
    else // REC
    {
        // armed holds the new state. Arming while running starts live recording at once; disarming
        // stops it.
        const bool armed = seq.recArme.load() == 0;
        seq.recArme = armed ? 1 : 0;
        if (!armed)
        {
            proc.setLiveRecording(false);
            flashMessage("REC OFF");
        }
        else if (seq.running.load())
        {
            proc.setLiveRecording(true);
            flashMessage("LIVE REC");
        }
        else
            flashMessage("REC ON");
    }
    return true;
}

bool PlaqueEditor::toucheFleche(const juce::String& n)
{
    if (n != "left" && n != "right" && n != "up" && n != "down") return false;
    // In the order they take the arrows: the pages open on the screen, then the song and the
    // held steps, then the values the screen shows.
    return flecheDesPages(n) || flecheChansonEtPas(n) || flecheValeurs(n);
}

// The scale, swing, kit menu, assign, machine choice, sample and sound pages.
bool PlaqueEditor::flecheDesPages(const juce::String& n)
{
    // Cases are in priority order; the first that matches takes the arrow.
    const auto [horizontal, vertical, avant, plus] = sensDe(n);
    const int t = piste();
    const bool f = fonction();
    const int assign = proc.vue.uiMode.load();

    // Going back adds 2, which is one step back modulo 3.
    if (horizontal && modes.scalePage)
        modes.scaleRow = (modes.scaleRow + (avant ? 1 : 2)) % 3;
    else if (vertical && modes.layerView == 4)
    {
        // With the swing layer shown, up and down change swing by 1 within 50–80%.
        const int swing = juce::jlimit(50, 80, (int)copie->swing + plus);
        proc.poseSwing(swing);
        flashMessage("SWING " + juce::String(swing) + "%");
    }
    else if (modes.globalMenu)
        modes.globalRow = (modes.globalRow + (avant ? 1 : 2)) % 3;
    else if (horizontal && (assign == 0 || assign == 1))
        proc.vue.uiMode = 1 - assign;
    else if (vertical && modes.machineSelect)
    {
        const int count = MachineRegistry::count();
        // Up picks the next machine and down the previous, wrapping at the registry's count.
        modes.machineUnderSelection = (modes.machineUnderSelection + (n == "up" ? 1 : count - 1)) % count;
        flashMessage("KIT: " + MachineRegistry::get(modes.machineUnderSelection).name);
    }
    else if (horizontal && modes.samplePage)
        sampleSon(plus);
    else if (vertical && modes.samplePage)
    {
        const int count = (int)proc.banques().size();
        if (count > 0)
        {
            // Up and down cycle the track's sample bank; a bank that is not found counts as the
            // first.
            const int now = std::max(0, proc.indexBanque(proc.requestedBankName(t)));
            const int next = (now + (n == "up" ? 1 : count - 1)) % count;
            const auto& name = proc.banques()[(size_t)next]->name;
            proc.setBanquePiste(t, name);
            flashMessage("BANK " + name.toUpperCase());
        }
    }
    else if (modes.soundPage)
    {
        // On the sound page, FUNCTION changes the source; otherwise the arrow moves through the
        // list.
        if (f)
        {
            chargeSourceSon(sourceSon + (avant ? 1 : -1));
            metFonctionAZero();
        }
        else
            pasSon(avant ? 1 : -1);
    }
    else
        return false;
    return true;
}

// The song's columns and rows, shifting a recorded track and the held steps' micro-timing.
bool PlaqueEditor::flecheChansonEtPas(const juce::String& n)
{
    const auto [horizontal, vertical, avant, plus] = sensDe(n);
    const int t = piste();
    const bool f = fonction();
    const bool arpPage = proc.vue.arpKnobs.load(), transpPage = proc.vue.transpKnobs.load();

    // Columns 0–5 wrap; going back adds 5.
    if (horizontal && modes.songView && !modes.songExtra)
        modes.songColumn = (modes.songColumn + (avant ? 1 : 5)) % 6;
    else if (horizontal && proc.getSequencer().recArme.load() != 0 && f && modes.bankView < 0 && !arpPage &&
             !transpPage)
    {
        // A horizontal arrow with REC armed and FUNCTION shifts the whole track by one step. This
        // applies outside the bank view and the arpeggiator and transpose pages.
        proc.decaleSteps(t, avant ? 1 : -1);
        metFonctionAZero();
        flashMessage(avant ? "SHIFT >" : "SHIFT <");
    }
    else if (horizontal && modes.heldStep >= 0 && vuePasSimple() && !modes.songView)
    {
        // Micro-timing moves 1, or 6 with FUNCTION, across the selected steps. The value shown is
        // the held step's, read from a fresh snapshot, since copie is not refreshed until
        // rafraichir.
        const int delta = plus * (f ? 6 : 1);
        proc.pousseMicro(t, pasChoisis(), delta);
        if (f) metFonctionAZero();
        const int micro =
            proc.getSequencer().snapshot()->tracks[(size_t)t].steps[(size_t)modes.heldStep].micro;
        flashMessage("MICRO " + signe(micro) + "/24");
    }
    else if (vertical && modes.songView && !modes.songExtra && f)
    {
        if (n == "up")
        {
            // Inserting returns a non-empty text when refused, and that text is shown in place of
            // "ROW +".
            const auto refus = proc.insereLigneChanson(modes.songRow);
            flashMessage(refus.isNotEmpty() ? refus : juce::String("ROW +"));
        }
        else
        {
            proc.retireLigneChanson(modes.songRow);
            flashMessage("ROW -");
        }
        metFonctionAZero();
    }
    else if (vertical && modes.songView && !modes.songExtra)
        modes.songRow =
            juce::jlimit(0, std::max(0, (int)proc.getSong().count - 1), modes.songRow + (avant ? 1 : -1));
    else
        return false;
    return true;
}

// The tempo, the arpeggiator's offsets, the scale's rows, the held steps' note, or the arrow's name.
bool PlaqueEditor::flecheValeurs(const juce::String& n)
{
    const auto [horizontal, vertical, avant, plus] = sensDe(n);
    const int t = piste();
    const bool f = fonction();
    const bool arpPage = proc.vue.arpKnobs.load();

    if (vertical && modes.tempoPage)
    {
        // Moves ±1 BPM from the rounded displayed tempo, or ±10 with FUNCTION. Only a latch is
        // ended, so a held shift keeps the coarse step.
        const float step = f ? 10.0f : 1.0f;
        changeTempo(std::round(proc.tempoAffiche()) + (float)plus * step);
        if (modes.fonctionLatch) metFonctionAZero();
        flashMessage("BPM " + juce::String(juce::roundToInt(
                                  juce::jlimit(20.0f, 300.0f, std::round(proc.tempoAffiche())))));
    }
    else if (vertical && arpPage && modes.arpPosition >= 0)
    {
        // Changes the arpeggiator offset at the chosen position by ±1, or ±12 with FUNCTION.
        proc.pousseDecalArp(t, modes.arpPosition, plus * (f ? 12 : 1));
        if (f) metFonctionAZero();
    }
    else if (vertical && modes.scalePage)
    {
        const int row = juce::jlimit(0, 2, modes.scaleRow);
        // Only the chosen scale row gets the step; FUNCTION is passed on, and "ALL TRACKS" is
        // shown.
        proc.echelonnePiste(t, row == 0 ? plus : 0, row == 1 ? plus : 0, row == 2 ? plus : 0, f);
        if (f)
        {
            metFonctionAZero();
            flashMessage("ALL TRACKS");
        }
        *copie = *proc.getSequencer().snapshot();
        // The copy is refreshed and the shown page clamped, because the track's page count may
        // have shrunk.
        modes.shownPage = juce::jlimit(0, pagesPiste(*copie, t) - 1, modes.shownPage);
    }
    else if (vertical && modes.heldStep >= 0)
    {
        // The selected steps' notes move 1, or an octave with FUNCTION, within 0–127. The held
        // step's new note then sounds.
        const int delta = plus * (f ? 12 : 1);
        proc.editeSteps(t, pasChoisis(),
                        [delta](seq::Step& s)
                        { s.note = (uint8_t)juce::jlimit(0, 127, (int)s.note + delta); });
        if (f) metFonctionAZero();
        audition(proc.getSequencer().snapshot()->tracks[(size_t)t].steps[(size_t)modes.heldStep].note);
    }
    else if (vertical)
        flashMessage(n.toUpperCase() + " M4");
    else
        return false;
    return true;
}

bool PlaqueEditor::toucheEnter(const juce::String& n)
{
    if (n != "enter") return false;
    const int t = piste();
    if (modes.globalMenu)
    {
        // Global menu row 0 opens the machine choice on the track's current machine; rows 1 and 2
        // set uiMode to 0 and 2.
        if (modes.globalRow == 0)
        {
            modes.globalMenu = false;
            modes.machineSelect = true;
            modes.machineUnderSelection = MachineRegistry::effective(proc.machineChoice(t));
            flashMessage("KIT: " + MachineRegistry::get(modes.machineUnderSelection).name);
        }
        else
        {
            modes.globalMenu = false;
            proc.vue.uiMode = modes.globalRow == 1 ? 0 : 2;
        }
    }
    else if (modes.machineSelect)
    {
        // The chosen registry index is written to the machine parameter in normalised form.
        if (auto* p = proc.parameters().getParameter(ParamIds::machine(t)))
            p->setValueNotifyingHost(p->convertTo0to1((float)modes.machineUnderSelection));
        modes.machineSelect = false;
        flashMessage("MACHINE " + MachineRegistry::get(modes.machineUnderSelection).name);
    }
    else if (modes.soundPage)
        fermePageSon(true);
    else if (modes.songView && modes.songExtra)
    {
        modes.songExtra = false;
        flashMessage("EDIT SONG");
    }
    else if (modes.songView)
    {
        const auto& song = proc.getSong();
        const int row = juce::jlimit(0, std::max(0, (int)song.count - 1), modes.songRow);
        // Enter on column 5 of a row with a motif opens its extra view; otherwise the song plays
        // from that row.
        if (modes.songColumn == 5 && song.rows[(size_t)row].motif >= 0)
        {
            modes.songExtra = true;
            flashMessage("SONG EXTRA");
        }
        else
        {
            proc.joueChansonDepuis(row);
            flashMessage("PLAY " + juce::String(row + 1));
        }
    }
    else if (proc.vue.arpKnobs.load())
        flashMessage(proc.toggleArp() ? "ARP ON" : "ARP OFF");
    else
        return false;
    return true;
}

bool PlaqueEditor::toucheDeBanque(const juce::String& n)
{
    const bool f = fonction();
    // The bank key switches between banks A–D and E–H.
    if (n == "bank")
    {
        modes.bankHalf = 1 - modes.bankHalf;
        flashMessage(modes.bankHalf == 0 ? "BANK A-D" : "BANK E-H");
        return true;
    }
    // arp, transp, swing and slide pick a bank in the current half: half 1 with swing gives 6,
    // "BANK G". Pressing the same bank again closes the view. With FUNCTION, these keys are left
    // to toucheDeMode.
    const int key = n == "arp" ? 0 : n == "transp" ? 1 : n == "swing" ? 2 : n == "slide" ? 3 : -1;
    if (key < 0 || f) return false;
    const int bank = modes.bankHalf * 4 + key;
    if (modes.bankView == bank)
    {
        modes.bankView = -1;
        flashMessage("BANK OFF");
    }
    else
    {
        modes.bankView = bank;
        flashMessage("BANK " + juce::String::charToString((juce::juce_wchar)('A' + bank)) + " ?");
    }
    return true;
}

bool PlaqueEditor::toucheDeMode(const juce::String& n)
{
    const bool f = fonction();
    // FUNCTION second functions are tried first; mode keys without one fall through to their plain
    // action.
    if (f && toucheDeModeFonction(n)) return true;
    if (n == "kit")
    {
        if (modes.soundPage)
            fermePageSon(true);
        else
            ouvrePageSon();
    }
    else if (n == "global")
        basculeGlobal();
    else if (n == "tempo")
    {
        modes.tempoPage = !modes.tempoPage;
        modes.scalePage = false;
        proc.vue.arpKnobs = proc.vue.transpKnobs = false;
        flashMessage(modes.tempoPage ? "BPM " + juce::String(juce::roundToInt(proc.tempoAffiche()))
                                     : juce::String("TEMPO OFF"));
    }
    else if (n == "poly")
    {
        // Leaving song mode also closes the song view.
        const bool on = !proc.vue.songMode.load();
        proc.setSongMode(on);
        if (!on) modes.songView = modes.songExtra = false;
        flashMessage(on ? "SONG MODE" : "PATT MODE");
    }
    else if (n == "muteMode")
    {
        modes.muteMode = !modes.muteMode;
        modes.layerView = 0;
        flashMessage(modes.muteMode ? "MUTE TRACKS" : "MUTE OFF");
    }
    else if (const int m = indexDans(n, "mute", kNumTracks); m >= 0)
        toucheMute(m, f);
    else
        return false;
    return true;
}

// GLOBAL: the song's editor in song mode, else the kit menu; it also backs out of the machine
// choice and of the assign and output pages.
void PlaqueEditor::basculeGlobal()
{
    // Song mode takes GLOBAL first, then an open machine choice, then the kit menu outside the
    // assign and output modes.
    if (proc.vue.songMode.load())
    {
        modes.songView = !modes.songView;
        modes.songExtra = false;
        modes.songColumn = 0;
        modes.globalMenu = modes.scalePage = modes.tempoPage = false;
        flashMessage(modes.songView ? "EDIT SONG" : "SONG OFF");
    }
    else if (modes.machineSelect)
    {
        modes.machineSelect = false;
        flashMessage("KIT CANCEL");
    }
    else if (proc.vue.uiMode.load() < 0)
    {
        modes.globalMenu = !modes.globalMenu;
        modes.globalRow = 0;
        proc.vue.arpKnobs = proc.vue.transpKnobs = false;
        modes.scalePage = false;
        if (!modes.globalMenu) flashMessage("KIT OFF");
    }
    else
    {
        flashMessage(proc.vue.uiMode.load() == 2 ? "OUTPUT OFF" : "ASSIGN OFF");
        proc.vue.uiMode = -1;
    }
}

// The mode keys' second functions, with FUNCTION held; false for a key that has none.
bool PlaqueEditor::toucheDeModeFonction(const juce::String& n)
{
    const int t = piste();
    // Closes the other of the arpeggiator and transpose pages, plus the scale page, the global
    // menu and assign mode, before one of the two opens.
    auto closePages = [this](bool arp)
    {
        if (arp)
            proc.vue.transpKnobs = false;
        else
            proc.vue.arpKnobs = false;
        modes.scalePage = modes.globalMenu = false;
        proc.vue.uiMode = -1;
    };
    if (n != "tempo" && n != "poly" && n != "muteMode" && n != "arp" && n != "transp" && n != "swing" &&
        n != "slide")
        return false;
    // FUNCTION is ended only for the keys listed above.
    metFonctionAZero();
    if (n == "tempo")
        tapeTempo();
    else if (n == "poly")
        flashMessage("POLY V2");
    else if (n == "muteMode")
    {
        modes.muteMode = false;
        modes.layerView = modes.layerView == 1 ? 0 : 1;
        flashMessage(modes.layerView == 1 ? "MUTE STEPS" : "MUTE OFF");
    }
    else if (n == "arp")
    {
        const bool open = !proc.vue.arpKnobs.load();
        closePages(true);
        proc.vue.arpKnobs = open;
        // Opening the arpeggiator page also switches the arpeggiator on when the track's arp mode
        // is 0.
        if (open && copie->tracks[(size_t)t].arp.mode == 0) proc.toggleArp();
        flashMessage(open ? "ARP ON" : "ARP CLOSED");
    }
    else if (n == "transp")
    {
        const bool open = !proc.vue.transpKnobs.load();
        closePages(false);
        proc.vue.transpKnobs = open;
        flashMessage(open ? "TRANSPOSE" : "TRANSP CLOSED");
    }
    else
    {
        // swing shows layer 4 and slide shows layer 3; the same key again returns to layer 0.
        const int layer = n == "swing" ? 4 : 3;
        modes.muteMode = false;
        modes.layerView = modes.layerView == layer ? 0 : layer;
        flashMessage(n.toUpperCase() + (modes.layerView == layer ? " ON" : " OFF"));
    }
    return true;
}

// A track's mute key: mutes it, or solos it with FUNCTION held.
void PlaqueEditor::toucheMute(int m, bool f)
{
    if (f)
    {
        metFonctionAZero();
        auto& solo = proc.getKit().soloMask;
        // Each track has one bit of the solo mask, and XOR toggles it.
        const auto bit = (uint8_t)(1u << m);
        solo.store((uint8_t)(solo.load() ^ bit));
        flashMessage("SOLO " + juce::String(m + 1) + ((solo.load() & bit) != 0 ? " ON" : " OFF"));
    }
    else
    {
        changeMute(m);
        flashMessage("MUTE " + juce::String(m + 1) +
                     (proc.getKit().muted[(size_t)m].load() != 0 ? " ON" : " OFF"));
    }
}

} // namespace ulvex::ui::plaque
