/*
 * Runs the sound-browsing page of the plaque editor. Opening the page saves the current track's
 * sound as XML. Stepping through the entries of one of three sources loads each entry onto that
 * track and auditions it. Closing either keeps the result or restores the saved sound. The track
 * is fixed at opening in sonPiste, so a later change of track redirects neither the loads nor the
 * restore.
 */
#include "PlaqueEditor.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/InterfacePlaque.h"

namespace ulvex::ui::plaque
{

void PlaqueEditor::ouvrePageSon()
{
    // What the track sounded like, for EXIT to bring back.
    sonAvant = proc.soundXml(piste());
    sonPiste = piste();
    modes.soundPage = true;
    chargeSourceSon(sourceSon);
}

void PlaqueEditor::chargeSourceSon(int source)
{
    // Wraps any integer into 0..2, negatives included: -1 becomes 2 and 4 becomes 1.
    sourceSon = ((source % 3) + 3) % 3;
    entreesSon = proc.soundEntries(sourceSon);
    modes.soundSource = soundSourceName(sourceSon);
    modes.soundEntries.clear();
    for (const auto& e : entreesSon)
        modes.soundEntries.add(e.label);
    modes.soundSelected = -1;
    modes.soundScroll = 0;
}

void PlaqueEditor::choisitSon(int index)
{
    const int count = (int)entreesSon.size();
    if (count == 0) return;
    index = ((index % count) + count) % count;
    modes.soundSelected = index;
    // Keeps the scroll within the five rows ending at the selection: with index 9 and scroll 2,
    // the scroll becomes 5.
    modes.soundScroll = juce::jlimit(std::max(0, index - 4), index, modes.soundScroll);
    // Heard at once on the track: the sound applies and its note plays.
    proc.loadSoundEntry(sonPiste, entreesSon[(size_t)index]);
    const bool drums = entreesSon[(size_t)index].machine == "dp_bbox";
    arreteAudition();
    audition(drums ? 48 : 60 + 12 * modes.octave);
}

void PlaqueEditor::pasSon(int delta)
{
    choisitSon(modes.soundSelected < 0 ? (delta > 0 ? 0 : (int)entreesSon.size() - 1)
                                       : modes.soundSelected + delta);
}

void PlaqueEditor::fermePageSon(bool garde)
{
    if (!modes.soundPage) return;
    arreteAudition();
    if (!garde && sonAvant != nullptr) proc.applySoundXml(sonPiste, *sonAvant);
    modes.soundPage = false;
    sonAvant.reset();
    flashMessage(garde ? "SOUND KEPT" : "SOUND UNDONE");
}

} // namespace ulvex::ui::plaque
