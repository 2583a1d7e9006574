/*
 * Declares the instrument's parameter vocabulary: functions that build the id string of each
 * per-track parameter, label and classify each knob cell per page and machine, and name LFO and
 * assignment destinations, plus a few fixed global ids. createParameterLayout builds the
 * host-visible layout and takes the per-track machine array by reference, and bindTrack gathers
 * one track's parameters from a built tree into a TrackParams.
 */
#pragma once

#include "engine/voix/Cells.h"
#include "engine/voix/TrackParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace ulvex
{

constexpr int kNumParameters = 449;
constexpr int kKitLevDefaut = 56;

using TrackMachines = std::array<std::atomic<int>, kNumTracks>;

namespace ParamIds
{
// Each builder returns the id of one parameter of the given track, so every caller that looks a
// parameter up in the tree must use the same builder to find it.
juce::String machine(int track);
juce::String machineParam(int track, int k);
juce::String atk(int track);
juce::String hold(int track);
juce::String dec(int track);
juce::String rel(int track);
juce::String dist(int track);
juce::String vol(int track);
juce::String pan(int track);
juce::String port(int track);
juce::String lev(int track);
juce::String trackOut(int track);
juce::String trackSrc(int track);
juce::String base(int track);
juce::String wdth(int track);
juce::String hpq(int track);
juce::String lpq(int track);
juce::String fatk(int track);
juce::String fdec(int track);
juce::String bofs(int track);
juce::String wofs(int track);
juce::String eqf(int track);
juce::String eqg(int track);
juce::String srr(int track);
juce::String dtim(int track);
juce::String dsnd(int track);
juce::String dfb(int track);
juce::String dbas(int track);
juce::String dwid(int track);

// The id of one field of one LFO of a track; the fields and LFOs these indices reach are set where
// the ids are defined.
juce::String lfoParam(int track, int lfo, int field);
juce::String assignParam(int track, int index);
juce::String pageParamId(int track, int page, int cell);

juce::String patternLabel(int index);
juce::String pageName(int page);
juce::String lfoPageName(int index);
float pitchRangeOctaves(int index);
juce::String pitchRangeName(int index);

// What each knob cell is, by page (0 SYNTH, 1 AMP, 2 FLTR, 3 FX, 4..6 LFO) and machine.
juce::String pageLabel(int page, int knob, int machine);
// These queries describe a cell by page, knob and machine, so the same knob can be empty, a
// selector or a tune control depending on the track's machine.
bool pageCellEmpty(int page, int knob, int machine);
bool pageCellIsSelector(int page, int knob, int machine);
bool pageCellIsTune(int page, int knob, int machine);
juce::String synthCellChoice(int machine, int knob, float value);
int synthCellFreqLaw(int machine, int knob);
// The cell an LFO or an assignment modulates, from its PAGE and DEST values.
juce::String nomDeDestination(float pageValue, float destValue, int machine);
juce::String assignTabName(int tab);
int assignSlotForKnob(int tab, int knob);
juce::String assignKnobLabel(int tab, int knob);

// Fixed ids shared by every track; seq_on, pattern_select and pattern_change are compared by
// string where the transport is left out of the edit fingerprint.
inline constexpr const char* kitLev = "kit_lev";
inline constexpr const char* seqOn = "seq_on";
inline constexpr const char* seqBpm = "seq_bpm";
inline constexpr const char* patternSelect = "pattern_select";
inline constexpr const char* patternChange = "pattern_change";
} // namespace ParamIds

// The parameter a slot 0..426 addresses, or an empty string outside that range.
juce::String slotParamId(int slot);

// The array is taken by non-const reference and must outlive the call.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout(TrackMachines& trackMachines);

// The tree must hold the parameters that the id builders above name for this track.
TrackParams bindTrack(juce::AudioProcessorValueTreeState& tree, int track);

} // namespace ulvex
