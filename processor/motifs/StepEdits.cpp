#include "processor/PluginProcessor.h"

namespace ulvex
{

namespace
{
void switchOn(seq::Step& s)
{
    s.on = true;
    s.amp = s.filtre = s.lfo = true;
}
} // namespace

bool UlvexAudioProcessor::editeSteps(int track, uint64_t mask, const std::function<void(seq::Step&)>& edit)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    if (mask == 0) return false;
    return editeMotif(
        [&](seq::Pattern& p)
        {
            for (int i = 0; i < seq::kMaxSteps; ++i)
                if ((mask >> i) & 1u) edit(p.tracks[(size_t)track].steps[(size_t)i]);
            return true;
        });
}

bool UlvexAudioProcessor::glisseNote(int track, int step, int note)
{
    if (step < 0 || step >= seq::kMaxSteps) return false;
    return editeSteps(track, uint64_t{1} << step,
                      [note](seq::Step& s)
                      {
                          if (!s.on) switchOn(s);
                          s.note = (uint8_t)juce::jlimit(0, 127, note);
                      });
}

bool UlvexAudioProcessor::poseTrig(int track, uint64_t mask, bool on)
{
    return editeSteps(track, mask,
                      [on](seq::Step& s)
                      {
                          if (on)
                              switchOn(s);
                          else
                              s.on = false;
                      });
}

bool UlvexAudioProcessor::basculeRedeclenchement(int track, int step, int which)
{
    if (step < 0 || step >= seq::kMaxSteps || which < 0 || which > 2) return false;
    return editeSteps(track, uint64_t{1} << step,
                      [which](seq::Step& s)
                      {
                          if (!s.on)
                          {
                              s.on = true;
                              s.amp = s.filtre = s.lfo = false;
                          }
                          bool* flags[3] = {&s.amp, &s.filtre, &s.lfo};
                          *flags[which] = !*flags[which];
                          if (!s.amp && !s.filtre && !s.lfo) s.on = false; // nothing left to retrigger
                      });
}

bool UlvexAudioProcessor::pousseMicro(int track, uint64_t mask, int delta)
{
    return editeSteps(track, mask,
                      [delta](seq::Step& s)
                      { s.micro = (int8_t)juce::jlimit(-23, 23, (int)s.micro + delta); });
}

bool UlvexAudioProcessor::remetPas(int track, uint64_t mask)
{
    return editeSteps(track, mask,
                      [](seq::Step& s)
                      {
                          s.micro = 0;
                          s.prob = 100;
                          s.lockCount = 0;
                          s.mute = s.accent = false;
                          s.ratch = 1;
                          s.cond = 0;
                          s.trnOn = false;
                          s.trn = 0;
                      });
}

bool UlvexAudioProcessor::basculeCoupeArp(int track, int position)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    if (position < 0 || position > 15) return false;
    return editeMotif(
        [&](seq::Pattern& p)
        {
            auto& c = p.tracks[(size_t)track].arp.coupes[(size_t)position];
            c = !c;
            return true;
        });
}

bool UlvexAudioProcessor::pousseDecalArp(int track, int position, int delta)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    if (position < 0 || position > 15 || delta == 0) return false;
    return editeMotif(
        [&](seq::Pattern& p)
        {
            auto& d = p.tracks[(size_t)track].arp.decal[(size_t)position];
            const auto next = (int8_t)juce::jlimit(-24, 24, d + delta);
            if (next == d) return false;
            d = next;
            return true;
        });
}

bool UlvexAudioProcessor::echelonnePiste(int track, int lengthDelta, int speedDelta, int directionDelta,
                                         bool allTracks)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    return editeMotif(
        [&](seq::Pattern& p)
        {
            auto& t = p.tracks[(size_t)track];
            t.longueur = juce::jlimit(1, 64, (int)t.longueur + lengthDelta);
            const auto& order = seq::kSpeedOrder;
            int rank = 4; // 1X
            for (int i = 0; i < 7; ++i)
                if (order[(size_t)i] == t.vitesse) rank = i;
            t.vitesse = (uint8_t)order[(size_t)juce::jlimit(0, 6, rank + speedDelta)];
            t.sens = (uint8_t)juce::jlimit(0, 3, (int)t.sens + directionDelta);
            if (allTracks)
                for (auto& other : p.tracks)
                {
                    if (lengthDelta != 0) other.longueur = t.longueur;
                    if (speedDelta != 0) other.vitesse = t.vitesse;
                    if (directionDelta != 0) other.sens = t.sens;
                }
            return true;
        });
}

bool UlvexAudioProcessor::poseSwing(int swing)
{
    return editeMotif(
        [&](seq::Pattern& p)
        {
            const int s = juce::jlimit(50, 80, swing);
            if (p.swing == s) return false;
            p.swing = s;
            return true;
        });
}

void UlvexAudioProcessor::setMotifKnob(int knob, float x)
{
    if (knob < 0 || knob > 1) return;
    const int value = (int)std::lround(juce::jlimit(0.0f, 1.0f, x) * 72.0f) - 36;
    const int track = vue.uiTrack.load();
    editeMotif(
        [&](seq::Pattern& p)
        {
            auto& field =
                knob == 0 ? p.tracks[(size_t)juce::jlimit(0, kNumTracks - 1, track)].transp : p.transp;
            if (field == value) return false; // unchanged: nothing is installed
            field = (int8_t)value;
            return true;
        });
}

float UlvexAudioProcessor::motifKnobValue(int knob) const
{
    const auto* p = sequencer.latest();
    if (p == nullptr || knob < 0 || knob > 1) return 0.5f;
    const int t =
        knob == 0 ? p->tracks[(size_t)juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load())].transp : p->transp;
    return (float)(t + 36) / 72.0f;
}

juce::String UlvexAudioProcessor::motifKnobText(int knob) const
{
    const int t = (int)std::lround(motifKnobValue(knob) * 72.0f) - 36;
    return (t > 0 ? "+" : "") + juce::String(t);
}

void UlvexAudioProcessor::motifPas(int delta)
{
    if (auto* p = tree->getParameter(ParamIds::patternSelect))
    {
        const int next = (((vue.currentPattern.load() + delta) % seq::kNumPatterns) + seq::kNumPatterns) %
                         seq::kNumPatterns;
        p->setValueNotifyingHost(p->convertTo0to1((float)next));
    }
}

void UlvexAudioProcessor::quitteChaineOuChanson()
{
    soldeBasculeChanson();
    if (auto* p = tree->getParameter(ParamIds::patternSelect))
        p->setValueNotifyingHost(p->convertTo0to1((float)vue.currentPattern.load()));
}

juce::String UlvexAudioProcessor::insereLigneChanson(int position)
{
    if (song.count >= seq::kSongRows) return "SONG FULL";
    position = juce::jlimit(0, (int)song.count, position);
    for (int r = song.count; r > position; --r)
        song.rows[(size_t)r] = song.rows[(size_t)r - 1];
    song.rows[(size_t)position] = seq::SongRow{};
    ++song.count;
    for (int r = 0; r < song.count; ++r)
        if (r != position && song.rows[(size_t)r].motif == -1 && song.rows[(size_t)r].cible >= position)
            ++song.rows[(size_t)r].cible;
    return {};
}

bool UlvexAudioProcessor::retireLigneChanson(int position)
{
    if (song.count <= 1 || position < 0 || position >= song.count) return false;
    for (int r = position; r + 1 < song.count; ++r)
        song.rows[(size_t)r] = song.rows[(size_t)r + 1];
    song.rows[(size_t)song.count - 1] = seq::SongRow{};
    --song.count;
    for (int r = 0; r < song.count; ++r)
    {
        auto& row = song.rows[(size_t)r];
        if (row.motif != -1) continue;
        if (row.cible > position) --row.cible;
        row.cible = (uint8_t)std::min<int>(row.cible, song.count - 1);
    }
    return true;
}

} // namespace ulvex
