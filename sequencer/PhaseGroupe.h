#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace ulvex::seq
{

// The phase instances on the local link share: where their bar lines fall in wall-clock time.
// The audio thread publishes where each locally clocked block ended; a group member's bar line,
// handed in by the message thread, is eased onto over a few blocks (each block's window stretched
// or shrunk by at most a quarter), so no step is skipped or played twice.
class PhaseGroupe
{
public:
    static constexpr double kPasParMesure = 16.0;

    struct Instantane
    {
        int64_t finNs = 0;
        double position = 0.0, bpm = 0.0;
    };

    // Message thread: a member's bar line in wall-clock ns, extrapolated at its tempo `bpm`.
    void rejoins(int64_t barreNs, double bpm);
    // Audio thread, for a block clocked locally that starts at debutNs at `pos` and spans `fenetre`
    // steps: the steps to add to the window's end.
    double rattrape(int64_t debutNs, double pos, double fenetre);
    void oublie() { restant = 0.0; }                         // audio thread: the transport starts afresh
    void publie(int64_t finNs, double position, double bpm); // audio thread
    // Message thread: the last published block, read whole; none before the first.
    std::optional<Instantane> derniere() const;
    // The bar line the published phase extrapolates to at its tempo (at or before its end).
    static int64_t barreDe(const Instantane& i);
    // The first bar line at or after auPlusTot of a member whose bar line falls at barreNs at bpm.
    static int64_t barreSuivante(int64_t barreNs, double bpm, int64_t auPlusTot);

private:
    std::atomic<int64_t> barreRecue{0};
    std::atomic<double> tempoRecu{0.0};
    std::atomic<uint32_t> version{0};
    std::atomic<int64_t> finNs{0};
    std::atomic<double> position{0.0}, bpm{0.0};
    double restant = 0.0;
};

} // namespace ulvex::seq
