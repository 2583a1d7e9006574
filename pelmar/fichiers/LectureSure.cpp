/*
 * Reads a whole file into a memory block through raw POSIX calls, keeping to a byte bound, and
 * reports how the read ended; litTexte is the same read turned into UTF-8 text.
 */
#include "LectureSure.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmar
{

namespace
{
// Closes the descriptor on every return, the early ones included.
struct Descripteur
{
    int fd;
    ~Descripteur()
    {
        if (fd >= 0) ::close(fd);
    }
};
} // namespace

Lecture litFichier(const juce::File& file, size_t limite, juce::MemoryBlock& out)
{
    out.reset();
    Descripteur d{::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    // Only a missing file counts as absente; any other open error is echec.
    if (d.fd < 0) return errno == ENOENT ? Lecture::absente : Lecture::echec;
    struct stat s
    {
    };
    if (::fstat(d.fd, &s) != 0) return Lecture::echec;
    if (!S_ISREG(s.st_mode)) return Lecture::pasOrdinaire;
    if ((unsigned long long)s.st_size > limite) return Lecture::tropGrande;
    juce::MemoryOutputStream donnees(out, false);
    char tampon[16384];
    size_t total = 0;
    for (;;)
    {
        const auto n = ::read(d.fd, tampon, sizeof(tampon));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Lecture::echec;
        if (n == 0) break;
        total += (size_t)n;
        // Checked on the bytes actually read, since the file may grow after fstat: with limite
        // 100, a read reaching 101 bytes stops here.
        if (total > limite) return Lecture::tropGrande;
        donnees.write(tampon, (size_t)n);
    }
    donnees.flush();
    return Lecture::faite;
}

juce::String litTexte(const juce::File& file, size_t limite)
{
    juce::MemoryBlock data;
    if (litFichier(file, limite, data) != Lecture::faite) return {};
    return juce::String::fromUTF8(static_cast<const char*>(data.getData()), (int)data.getSize());
}

} // namespace pelmar
