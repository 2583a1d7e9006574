#pragma once

#include <atomic>

namespace ulvex
{
class UlvexAudioProcessor;

// The processor the plug-in formats created last: the LV2 entry point takes the one its
// framework instance has just made.
std::atomic<UlvexAudioProcessor*>& derniereCreation();

} // namespace ulvex
