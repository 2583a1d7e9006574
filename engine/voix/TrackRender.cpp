#include "engine/dsp/DspCommon.h"
#include "engine/machines/Rapports.h"
#include "engine/voix/Track.h"

#include <cmath>
#include <cstring>

namespace ulvex
{

namespace
{
constexpr float kPitchRanges[8] = {0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
constexpr int kPageMidi = 7;
constexpr int kPagePitch = 8;

// What a sleeping track reads of its cells: the LFOs' settings and the delay's.
constexpr uint64_t cellulesDe(int premiere, int derniere)
{
    return ((uint64_t{1} << (derniere + 1)) - 1) & ~((uint64_t{1} << premiere) - 1);
}
constexpr uint64_t kCellulesDuSommeil =
    cellulesDe(kCellDtim, kCellDwid) | cellulesDe(kCellLfo1, kCellLfo3 + 7);
} // namespace

void Track::readParams()
{
    for (int c = 0; c < kNumCells; ++c)
        knobs[(size_t)c] = lectures.cellules[(size_t)c]->load(std::memory_order_relaxed);
    for (int a = 0; a < kNumAssigns; ++a)
        assigns[(size_t)a] = lectures.assignations[(size_t)a]->load(std::memory_order_relaxed);
    lev = lectures.lev->load(std::memory_order_relaxed);
}

// Every value is read through a pointer: an absent parameter's points at its fallback, so the
// reads of each call need no test.
void Track::bind(const TrackParams& p)
{
    params = p;
    auto& r = lectures;
    for (int c = 0; c < kNumCells; ++c)
    {
        r.replisCellules[(size_t)c].store(cellFallback(c), std::memory_order_relaxed);
        r.cellules[(size_t)c] = p.cells[(size_t)c] ? p.cells[(size_t)c] : &r.replisCellules[(size_t)c];
    }
    for (int a = 0; a < kNumAssigns; ++a)
    {
        // HPF and LPF key tracking are on when absent.
        r.replisAssignations[(size_t)a].store(a >= 12 ? 1.0f : 0.0f, std::memory_order_relaxed);
        r.assignations[(size_t)a] =
            p.assigns[(size_t)a] ? p.assigns[(size_t)a] : &r.replisAssignations[(size_t)a];
    }
    r.repliLev.store(kLevFallback, std::memory_order_relaxed);
    r.lev = p.lev ? p.lev : &r.repliLev;
}

// Adds `amount` to the addressed cell, or to the pitch offset when the page is PTCH.
void Track::modulate(int page, int dest, float amount, float pitchScale)
{
    if (page == kPageMidi) return;
    if (page == kPagePitch)
    {
        pitchOffset += amount * pitchScale * kPitchRanges[dest] * 12.0f;
        return;
    }
    const int cell = page * 8 + dest;
    cells[(size_t)cell] = clampCell(cell, cells[(size_t)cell] + amount);
}

void Track::applyAssigns()
{
    const float sources[2] = {velocityGain, keySource};
    for (int slot = 0; slot < 4; ++slot)
    {
        const float add = assigns[(size_t)(slot * 3 + 2)];
        if (add == 0.0f) continue;
        const int page = choiceIndexOf(assigns[(size_t)(slot * 3)], 9);
        const int dest = choiceIndexOf(assigns[(size_t)(slot * 3 + 1)], 8);
        const float amount = add * 2.0f * sources[slot / 2];
        // On PTCH the amount is read as add * 2 * source / 128 of the range.
        modulate(page, dest, amount, 1.0f / 128.0f);
    }
}

void Track::lisLfos(uint64_t lues, bool hauteurLue)
{
    for (int i = 0; i < 3; ++i)
    {
        auto& d = lfosLus[(size_t)i];
        const float* c = cells.data() + kCellLfo1 + i * 8;
        // Their knobs rarely move between control points: decoded again only when they do.
        if (!d.valide || d.bpm != tempo || std::memcmp(c, d.cellules.data(), sizeof(d.cellules)) != 0)
            decodeLfo(d, c);
        auto& lfo = lfos[(size_t)i];
        lfo.prend(d.reglages);
        const bool lue =
            d.page == kPagePitch ? hauteurLue : d.page < kPageMidi && ((lues >> (d.page * 8 + d.dest)) & 1u);
        if (lue) modulate(d.page, d.dest, lfo.valeur(), 1.0f / 254.0f);
    }
}

void Track::decodeLfo(LfoLu& d, const float* c) const
{
    std::memcpy(d.cellules.data(), c, sizeof(d.cellules));
    d.bpm = tempo;
    d.valide = true;
    auto& s = d.reglages;
    s.trigMode = choiceIndexOf(c[kLfoTrig], 5);
    s.wave = choiceIndexOf(c[kLfoWave], 11);
    s.mult = choiceIndexOf(c[kLfoMult], 12);
    s.spd = c[kLfoSpd];
    s.intl = std::clamp(c[kLfoIntl], 0.0f, 127.0f);
    s.depth = std::clamp(c[kLfoDpth], 0.0f, 127.0f);
    s.bpm = tempo;
    d.page = choiceIndexOf(c[kLfoPage], 9);
    d.dest = choiceIndexOf(c[kLfoDest], 8);
}

void Track::setRampTargets()
{
    const float vol = std::clamp(cells[kCellVol], 0.0f, 127.0f) * 0.01f;
    const float level = std::clamp(lev, 0.0f, 127.0f) * 0.01f;
    const float theta = std::clamp(cells[kCellPan] + 64.0f, 0.0f, 127.0f) / 127.0f * 1.5707964f;
    if (theta != panVu)
    {
        panCos = std::cos(theta);
        panSin = std::sin(theta);
        panVu = theta;
    }
    volRamp.setTarget(vol * vol);
    levRamp.setTarget(level * level);
    panLRamp.setTarget(panCos);
    panRRamp.setTarget(panSin);
}

void Track::render(float* outL, float* outR, int n, int jusquALaGrille, bool grille)
{
    const AFiltrer a = commence(outL, outR, n, jusquALaGrille, grille);
    filtre(a, n);
    termine(outL, outR, n);
}

Track::AFiltrer Track::commence(float* outL, float* outR, int n, int jusquALaGrille, bool grille)
{
    Machine* m = machine();
    voixEnCours = false;
    if (n <= 0 || m == nullptr || n > maxBlock) return {};
    if (grille || aRecalculer) controle(std::max(n, jusquALaGrille));
    ecoule += n;
    m->setNeighbourPitch(neighbourPitch);
    m->setAudioInput(inputL, inputR);
    if (sortie != Sortie::voix)
    {
        renderIdle(outL, outR, n);
        return {};
    }
    voixEnCours = true;
    voixStereo = avantLesFiltres(*m, n);
    if (!voixStereo) return {{&filterL, nullptr}, {bufL.data(), nullptr}, 1};
    filterR.suit(filterL);
    return {{&filterL, &filterR}, {bufL.data(), bufR.data()}, 2};
}

void Track::filtre(const AFiltrer& a, int n)
{
    if (a.nombre == 1)
        filterL.processBlock(bufL.data(), n);
    else if (a.nombre == 2)
        filterL.processStereoBlock(bufL.data(), bufR.data(), n, filterR);
}

void Track::termine(float* outL, float* outR, int n)
{
    if (!voixEnCours) return;
    voixEnCours = false;
    apresLesFiltres(*machine(), outL, outR, n, voixStereo);
}

// A control point: time moves on by what was rendered since the last one, then every value the
// voice uses is worked out again and held until the next.
void Track::controle(int longueur)
{
    avanceLeTemps();
    if (peutDormir())
    {
        veille(longueur);
        return;
    }
    derive();
    Machine& m = *machine();
    m.setNeighbourPitch(neighbourPitch);
    m.controle(longueur);
    choisitSortie();
    aRecalculer = false;
}

// Nothing of the track can be heard and no event came: the control point needs to move on only
// what the next note will find as it is.
bool Track::peutDormir() const
{
    return sortie == Sortie::rien && !aRecalculer && !deferredCut && !eveilForce;
}

// Whether the track sleeps through the kit's next call whatever the others do: its machine
// needs nothing while it sleeps (not even the pitch of the track before it) and its own pitch,
// which the track after it may read, stands still.
bool Track::dortToutLAppel() const
{
    const Machine* m = machine();
    return m != nullptr && peutDormir() && m->repartDeLaNote() && (note < 0 || glideRate == 0.0f);
}

// That call's control points and idle stretches, cut as the kit cuts them; nothing is written.
void Track::rendEndormie(int n, int phaseGrille)
{
    parTranches(n, phaseGrille,
                [this](int, int k, int jusquALaGrille, bool grille)
                {
                    if (grille) controle(jusquALaGrille);
                    ecoule += k;
                    renderIdle(nullptr, nullptr, k);
                });
}

// A control point of a track that sleeps. The LFOs, the slides and the delay's glide run on; the
// envelope, filters, EQ and gains are worked out again by the note that wakes the track (it
// derives them and sets the gains at their targets), so they wait for it; and so does a machine
// that takes everything again from its next note.
void Track::veille(int longueur)
{
    Machine& m = *machine();
    if (m.repartDeLaNote())
    {
        module(kCellulesDuSommeil, false);
        delay.setBlock(reglagesDelay());
        return;
    }
    module();
    delay.setBlock(reglagesDelay());
    regleMachine(m);
    envoieLaHauteur(m);
    m.setNeighbourPitch(neighbourPitch);
    m.controle(longueur);
}

void Track::avanceLeTemps()
{
    const int n = ecoule;
    ecoule = 0;
    if (n <= 0) return;
    for (auto& l : lfos)
        l.avance(sampleRate, n);
    advanceSlides(n);
    if (glideRate != 0.0f)
    {
        pitch += glideRate * (float)n;
        if ((glideRate > 0.0f && pitch >= targetPitch) || (glideRate < 0.0f && pitch <= targetPitch))
        {
            pitch = targetPitch;
            glideRate = 0.0f;
        }
    }
}

void Track::derive()
{
    Machine& m = *machine();
    module();
    env.setTimes(cells[kCellAtk], cells[kCellHold], cells[kCellDec], cells[kCellRel], samplesPerSixteenth());
    regleMachine(m);
    if (deferredCut && !env.inAttackOrHold()) coupeReporte();
    setRampTargets();
    regleFiltres();
    if (cells[kCellEqf] != eqfVu) eqHz = PeakingEq::frequencyFor(cells[kCellEqf], sampleRate);
    eqfVu = cells[kCellEqf];
    eq.cible(eqHz, PeakingEq::gainDbFor(cells[kCellEqg]));
    if (cells[kCellSrr] != srrVu) reducerInc = reducerIncrement(cells[kCellSrr], sampleRate);
    srrVu = cells[kCellSrr];
    delay.setBlock(reglagesDelay());
    envoieLaHauteur(m);
}

// The cells as the voice plays them: the knobs, then the locks, the assignments and the LFOs.
// The LFOs modulate only the cells in `lues` (and the pitch if `hauteurLue`): a sleeping track
// reads no others.
void Track::module(uint64_t lues, bool hauteurLue)
{
    if (!knobsAJour) readParams();
    knobsAJour = true;
    cells = knobs;
    applyLocks();
    pitchOffset = 0.0f;
    applyAssigns();
    lisLfos(lues, hauteurLue);
}

void Track::regleMachine(Machine& m)
{
    for (int k = 0; k < 8; ++k)
        m.setParam(k, cells[(size_t)k]);
    m.setTempo(tempo);
    m.setHeld(env.inAttackOrHold());
}

void Track::regleFiltres()
{
    Filter::Settings fs;
    fs.base = cells[kCellBase];
    fs.wdth = cells[kCellWdth];
    fs.hpq = cells[kCellHpq];
    fs.lpq = cells[kCellLpq];
    fs.fatk = cells[kCellFatk];
    fs.fdec = cells[kCellFdec];
    fs.bofs = cells[kCellBofs];
    fs.wofs = cells[kCellWofs];
    fs.dist = cells[kCellDist];
    if (pitch != pitchVu) pitchHz = noteToHz(pitch);
    pitchVu = pitch;
    const float noteHz = pitchHz;
    fs.hpKey = assigns[12] >= 0.5f ? noteHz : 261.6256f;
    fs.lpKey = assigns[13] >= 0.5f ? noteHz : 261.6256f;
    filterL.set(fs);
    filterR.set(fs);
}

Delay::Settings Track::reglagesDelay() const
{
    Delay::Settings ds;
    ds.dsnd = cells[kCellDsnd];
    ds.dtim = cells[kCellDtim];
    ds.dfb = cells[kCellDfb];
    ds.dbas = cells[kCellDbas];
    ds.dwid = cells[kCellDwid];
    ds.bpm = tempo;
    ds.envelopeIdle = env.isIdle();
    return ds;
}

// The machine hears the pitch with its modulation when it moved.
void Track::envoieLaHauteur(Machine& m)
{
    const float heard = pitch + pitchOffset;
    if (heard == pitchEnvoye) return;
    m.setPitch(noteToHz(heard));
    pitchEnvoye = heard;
}

void Track::choisitSortie()
{
    Machine& m = *machine();
    if (sortie == Sortie::voix && env.isIdle())
    {
        // The voice has fallen silent: its filters forget the note, so the next starts clean.
        filterL.reset();
        filterR.reset();
        eqL.reset();
        eqR.reset();
    }
    if (!env.isIdle())
        sortie = Sortie::voix;
    else if ((m.aUnInsert() && m.insertSonne()) || delay.holdsSound())
        sortie = Sortie::queue;
    else
        sortie = Sortie::rien;
    poseLesGainsSiMuet(env.isIdle());
}

// While nothing of a gain can be heard it stands at its target, so the next note starts there
// instead of fading in from wherever it was.
void Track::poseLesGainsSiMuet(bool voixMuette)
{
    if (!voixMuette) return;
    eq.saute();
    volRamp.jumpToTarget();
    panLRamp.jumpToTarget();
    panRRamp.jumpToTarget();
    if (sortie == Sortie::rien) levRamp.jumpToTarget();
}

void Track::renderIdle(float* outL, float* outR, int n)
{
    for (auto* r : {&volRamp, &panLRamp, &panRRamp})
        r->advance(n);
    Machine* m = machine();
    if (sortie == Sortie::rien)
    {
        levRamp.advance(n);
        delay.advance(n);
        return;
    }
    float* l = bufL.data();
    float* r = bufR.data();
    std::fill(l, l + n, 0.0f);
    std::fill(r, r + n, 0.0f);
    if (m->aUnInsert()) m->processInsert(l, r, n);
    runDelayAndLevel(l, r, outL, outR, n);
}

// The EQ in stretches that end where its glide takes its next step.
void Track::runEq(float* l, float* r, bool stereo, int n)
{
    for (int i = 0; i < n;)
    {
        if (eq.compteur == 0) eq.tic();
        const int k = std::min(n - i, 16 - eq.compteur);
        eq.process(eqL, stereo ? &eqR : nullptr, l + i, r + i, k);
        eq.compteur = (eq.compteur + k) & 15;
        i += k;
    }
}

// A note retriggered while the voice sounds restarts the machine's phases: the jump is faded
// out (see Reprise).
void Track::adoucitReprise(float* l, float* r, bool stereo, int n)
{
    reprises[0].process(l, n);
    if (stereo)
        reprises[1].process(r, n);
    else
        reprises[1].demandee = false;
}

// The delay adds its echoes into l and r in place; the level then takes the pair to the output.
void Track::runDelayAndLevel(float* l, float* r, float* outL, float* outR, int n)
{
    if (delay.idle())
        delay.advance(n);
    else
        delay.processBlock(l, r, n);
    Ramp level = levRamp;
    for (int i = 0; i < n; ++i)
    {
        const float g = level.next();
        outL[i] += l[i] * g;
        outR[i] += r[i] * g;
    }
    levRamp = level;
}

// The machine, its retrigger fade and the EQ, into the track's buffers; says whether the voice
// is stereo.
bool Track::avantLesFiltres(Machine& m, int n)
{
    float* l = bufL.data();
    float* r = bufR.data();

    if (m.isEffect())
    {
        // Without an input the effect processes silence.
        if (!inputL || !inputR)
        {
            std::fill(fxL.begin(), fxL.begin() + n, 0.0f);
            std::fill(fxR.begin(), fxR.begin() + n, 0.0f);
        }
        m.processEffect(inputL ? inputL : fxL.data(), inputR ? inputR : fxR.data(), l, r, n);
    }
    else
    {
        std::fill(l, l + n, 0.0f);
        if (m.isStereo())
        {
            std::fill(r, r + n, 0.0f);
            m.processStereo(l, r, n);
        }
        else
            m.process(l, n);
    }

    // Stage by stage over the block, each stage's state kept in registers.
    const bool stereo = m.isEffect() || m.isStereo();
    adoucitReprise(l, r, stereo, n);
    runEq(l, r, stereo, n);
    return stereo;
}

// The envelope, velocity, volume, reducer and pan, the insert, then the delay and level.
void Track::apresLesFiltres(Machine& m, float* outL, float* outR, int n, bool stereo)
{
    float* l = bufL.data();
    float* r = bufR.data();
    AmpEnv e = env;
    Ramp vol = volRamp, panL = panLRamp, panR = panRRamp;
    Reducer redL = reducerL, redR = reducerR;
    const float inc = reducerInc, velocity = velocityGain;
    if (stereo)
    {
        // Effects sit at unity in the centre; stereo sources at -3 dB per side.
        const float centre = m.isEffect() ? 1.4142135f : 1.0f;
        for (int i = 0; i < n; ++i)
        {
            const float g = e.next() * velocity * vol.next();
            l[i] = redL.process(l[i] * g, inc) * panL.next() * centre;
            r[i] = redR.process(r[i] * g, inc) * panR.next() * centre;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float held = redL.process(l[i] * e.next() * velocity * vol.next(), inc);
            l[i] = held * panL.next();
            r[i] = held * panR.next();
        }
    }
    env = e;
    volRamp = vol;
    panLRamp = panL;
    panRRamp = panR;
    reducerL = redL;
    reducerR = redR;
    if (!stereo && m.aUnInsert()) m.processInsert(l, r, n);
    runDelayAndLevel(l, r, outL, outR, n);
}

} // namespace ulvex
