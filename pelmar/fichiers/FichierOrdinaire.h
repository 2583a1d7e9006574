#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace pelmar
{

// Whether a path names a regular file (following links). Inputs are read only from such files:
// a device reports no size and never ends, a FIFO blocks the reader until someone writes.
inline bool fichierOrdinaire(const juce::File& file)
{
    struct stat s
    {
    };
    return ::stat(file.getFullPathName().toRawUTF8(), &s) == 0 && S_ISREG(s.st_mode);
}

} // namespace pelmar
