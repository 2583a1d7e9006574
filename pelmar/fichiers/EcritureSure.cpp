/*
 * Writes files whole or not at all: data goes to a hidden temporary beside the target through
 * SortieVerifiee, and only a rename puts it in the target's place. SortieVerifiee buffers in 64
 * KiB and writes through the raw descriptor. It records any failed open, write, seek, fsync or
 * close in a shared flag, which ecritFlux reads after the stream is destroyed. FichierTemporaire
 * picks an unused name and deletes the temporary unless the rename succeeded. balaieTemporaires
 * clears temporaries left by an interrupted run.
 */
#include "EcritureSure.h"

#include "FichierOrdinaire.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pelmar
{

namespace
{
constexpr size_t kTampon = 65536;
constexpr const char* kSuffixe = ".ulvex-tmp";
} // namespace

SortieVerifiee::SortieVerifiee(const juce::File& file, std::shared_ptr<bool> e)
    : fd(::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
                0644)),
      tampon(kTampon), echec(std::move(e))
{
    // A failed open marks the flag at once; later calls then return early on fd < 0.
    if (fd < 0) *echec = true;
}

SortieVerifiee::~SortieVerifiee()
{
    if (fd < 0) return;
    flush();
    // What the system keeps in its cache can still fail to reach the disk: the sync and the close
    // say so.
    if (::fsync(fd) != 0) *echec = true;
    if (::close(fd) != 0) *echec = true;
}

bool SortieVerifiee::ecritTout(const char* data, size_t bytes)
{
    while (bytes > 0)
    {
        const auto n = ::write(fd, data, bytes);
        // Retried when interrupted; a zero-byte write counts as failure so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
        {
            *echec = true;
            return false;
        }
        data += n;
        bytes -= (size_t)n;
    }
    return true;
}

void SortieVerifiee::flush()
{
    if (fd < 0 || remplis == 0) return;
    ecritTout(tampon.get(), remplis);
    remplis = 0;
}

bool SortieVerifiee::setPosition(juce::int64 nouvelle)
{
    flush();
    if (fd < 0 || ::lseek(fd, (off_t)nouvelle, SEEK_SET) < 0)
    {
        *echec = true;
        return false;
    }
    position = nouvelle;
    return true;
}

juce::int64 SortieVerifiee::getPosition()
{
    return position;
}

bool SortieVerifiee::write(const void* data, size_t bytes)
{
    if (fd < 0 || *echec) return false;
    // Counts bytes accepted, buffered or not; getPosition returns this count without asking the
    // system.
    position += (juce::int64)bytes;
    // With 60000 bytes buffered, 10000 more flush the buffer and are copied in; 70000 flush it and
    // go straight to the descriptor.
    if (remplis + bytes > kTampon)
    {
        flush();
        if (bytes >= kTampon) return ecritTout(static_cast<const char*>(data), bytes);
    }
    std::memcpy(tampon.get() + remplis, data, bytes);
    remplis += bytes;
    return true;
}

FichierTemporaire::FichierTemporaire(const juce::File& c) : cible(c)
{
    auto& hasard = juce::Random::getSystemRandom();
    // Retries until the name is unused, for example ".k1.wav.<hex>.ulvex-tmp".
    do
        temporaire = cible.getSiblingFile("." + cible.getFileName() + "." +
                                          juce::String::toHexString(hasard.nextInt64()) + kSuffixe);
    while (temporaire.exists());
}

FichierTemporaire::~FichierTemporaire()
{
    if (!place) temporaire.deleteFile();
}

bool FichierTemporaire::remplaceCible()
{
    place = ::rename(temporaire.getFullPathName().toRawUTF8(), cible.getFullPathName().toRawUTF8()) == 0;
    return place;
}

void balaieTemporaires(const juce::File& dossier)
{
    // Only temporaries older than ten minutes are removed, leaving one that a write in progress
    // may still own.
    const auto avant = juce::Time::getCurrentTime() - juce::RelativeTime::minutes(10);
    for (const auto& f : dossier.findChildFiles(juce::File::findFiles, false, juce::String("*") + kSuffixe))
        if (f.getFileName().startsWithChar('.') && f.getLastModificationTime() < avant) f.deleteFile();
}

bool ecritFichier(const juce::File& target, const void* data, size_t bytes)
{
    juce::MemoryInputStream in(data, bytes, false);
    return ecritFlux(target, in, (juce::int64)bytes);
}

bool ecritTexte(const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating null, which is not written.
    return ecritFichier(target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

bool ecritFlux(const juce::File& target, juce::InputStream& source, juce::int64 limit)
{
    FichierTemporaire temporary(target);
    auto echec = std::make_shared<bool>(false);
    juce::int64 total = 0;
    {
        SortieVerifiee out(temporary.fichier(), echec);
        juce::HeapBlock<char> buffer(16384);
        while (out.ouvert() && !*echec)
        {
            const int n = source.read(buffer.get(), 16384);
            if (n <= 0) break;
            total += n;
            // Reading one byte past the limit fails the write.
            if (total > limit)
                *echec = true;
            else
                out.write(buffer.get(), (size_t)n);
        }
    }
    const auto attendu = source.getTotalLength();
    // A source of known length must be read to its end; a short read fails.
    if (attendu >= 0 && total != attendu) *echec = true;
    return !*echec && temporary.remplaceCible();
}

bool copieFichier(const juce::File& source, const juce::File& target)
{
    if (!fichierOrdinaire(source)) return false;
    juce::FileInputStream in(source);
    // No limit beyond the source's own length, which the length check in ecritFlux enforces.
    return in.openedOk() && ecritFlux(target, in, std::numeric_limits<juce::int64>::max());
}

} // namespace pelmar
