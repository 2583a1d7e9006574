#include "processor/PluginProcessor.h"

namespace ulvex
{

void UlvexAudioProcessor::serviceSortieAudio()
{
    // The standalone without a working audio output runs on its silent clock: say so once each time
    // the sound stops reaching a device, so a silent instrument is not taken for a broken one. The
    // text fits the screen's status line.
    const bool sansSortie = horlogeActive();
    if (sansSortie && !sansSortieSignalee) poseStatut("NO AUDIO");
    sansSortieSignalee = sansSortie;
}

} // namespace ulvex
