/*
 * Designs the early reflections and the direct and late levels of a room from its parameters.
 * makeRoomParams reads the slot, and computeReverbTuning picks one of two designs that fill the
 * same RoomTankState. The shoebox design mirrors the listener in the walls of a box and normalises
 * the total energy. The measured design runs the shoebox at a reference distance for its pattern,
 * then replaces the timing and levels with curves fitted over volume and decay. The functions keep
 * no state, so equal parameters give equal designs.
 */
#include "RoomModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kolvaray
{
namespace
{
    // One mirrored path: the signed reflection count per axis, the tier that switches it on and a
    // fixed offset that scatter uses to break up regular spacing.
    struct ImageSource
    {
        int n[3];
        int tier;
        float jitter;
    };

    // The row number is also the offset into times, gains and pans. Tier 1 rows reflect along the
    // first axis alone, tier 2 adds the second and tier 3 the third.
    constexpr ImageSource imageSources[RoomTankState::numReflections] = {
        {{1, 0, 0}, 1, 0.31f},   {{-1, 0, 0}, 1, -0.47f},  {{2, 0, 0}, 1, 0.62f},   {{-2, 0, 0}, 1, -0.18f},
        {{3, 0, 0}, 1, -0.71f},  {{-3, 0, 0}, 1, 0.44f},   {{0, 1, 0}, 2, -0.36f},  {{0, -1, 0}, 2, 0.57f},
        {{0, 2, 0}, 2, -0.83f},  {{0, -2, 0}, 2, 0.12f},   {{1, 1, 0}, 2, 0.77f},   {{1, -1, 0}, 2, -0.29f},
        {{-1, 1, 0}, 2, 0.25f},  {{-1, -1, 0}, 2, -0.66f}, {{0, 0, 1}, 3, 0.52f},   {{0, 0, -1}, 3, -0.58f},
        {{0, 0, 2}, 3, 0.09f},   {{0, 0, -2}, 3, 0.88f},   {{1, 0, -1}, 3, -0.41f}, {{-1, 0, -1}, 3, 0.67f},
        {{0, 1, -1}, 3, -0.15f},
    };

    // Measured-room level terms, by log10 of the volume and of the RT60.
    constexpr float volumeKeys[6] = {1.699f, 2.22f, 2.74f, 3.26f, 3.742f, 4.301f};
    constexpr float earlyTerm[6] = {-5.92f, -5.89f, -5.92f, -6.06f, -6.99f, -8.17f};
    constexpr float lateTerm[6] = {-1.65f, -2.97f, -4.93f, -7.71f, -11.14f, -16.33f};
    constexpr float gapExponent[6] = {0.911f, 1.237f, 1.489f, 1.708f, 1.895f, 2.101f};
    constexpr float decayKeys[6] = {-0.481f, -0.18f, 0.111f, 0.398f, 0.669f, 0.929f};
    constexpr float decayTerm[6] = {-13.9f, -5.0f, 0.0f, 3.4f, 6.0f, 8.6f};

    // Piecewise linear over six breakpoints, extended linearly past both ends.
    float interpolate (const float (&x)[6], const float (&v)[6], float key) noexcept
    {
        // k ends between 0 and 4, so k + 1 stays in the table. A key outside the table uses the
        // nearest end segment, which happens for a volume of 10, whose log10 is 1.0.
        int k = 0;
        for (int j = 1; j <= 4; ++j)
            if (x[j] < key)
                ++k;
        return v[k] + (v[k + 1] - v[k]) * (key - x[k]) / (x[k + 1] - x[k]);
    }

    float levelGain (float dB) noexcept
    {
        // The bottom of the trim range is a true mute, not a gain of 0.063.
        if (dB <= -24.0f)
            return 0.0f;
        if (dB == 0.0f)
            return 1.0f;
        return std::pow (10.0f, dB / 20.0f);
    }
} // namespace

// The starting state passes the direct sound alone, with silent reflections and no late level,
// until a design fills it.
RoomTankState::RoomTankState() noexcept
{
    std::fill (std::begin (values), std::end (values), 0.0f);
    values[directGain] = 1.0f;
    values[latePreDelayMs] = 10.0f;
    values[cubeRootVolume] = 8.6f;
    values[criticalDistance] = 3.4f;
    values[directEnergy] = 1.0f;
}

RoomParams makeRoomParams (const SlotRecord& slot) noexcept
{
    // Positions in the slot's parameter array. They must follow the slot's order, since a wrong
    // number silently reads another parameter; 3 and 5 are not read here.
    enum : int
    {
        size = 0,
        decay = 1,
        pre = 2,
        lowCut = 4,
        width = 6,
        early = 7,
        model = 8,
        dist = 9,
        dim = 10,
        direct = 11,
        rev = 12,
        bal = 13,
        link = 14,
        dens = 15,
        lfHz = 16,
        lfRatio = 17,
        hfHz = 18,
        hfRatio = 19,
        shelfHz = 20,
        shelf = 21,
        absorb = 22
    };

    const float* v = slot.params;
    RoomParams p;
    p.dist = v[dist];
    // Size 0 to 1 spans 20 to 20000 m3 exponentially; 0.5 gives 20 * 31.6 = 632.
    p.volume = 20.0f * std::pow (1000.0f, std::clamp (v[size], 0.0f, 1.0f));
    p.dim = v[dim];
    p.rt60 = 0.2f * std::pow (30.0f, std::clamp (v[decay], 0.0f, 1.0f));
    p.preDelayMs = v[pre];
    p.link = v[link] != 0.0f ? 1 : 0;
    p.directDb = v[direct];
    p.earlyDb = v[early];
    p.revDb = v[rev];
    p.balanceDb = v[bal];
    // Any value other than 2 falls back to the shoebox.
    p.model = (int) v[model] == 2 ? 2 : 1;
    p.density = v[dens];
    p.lfHz = v[lfHz];
    p.lfRatio = v[lfRatio];
    p.hfHz = v[hfHz];
    p.hfRatio = v[hfRatio];
    p.shelfHz = v[shelfHz];
    p.shelfDb = v[shelf];
    p.absorbDb = v[absorb];
    p.lowCutHz = v[lowCut];
    p.width = v[width];
    return p;
}

RoomTankState computeReverbTuning (const RoomParams& p) noexcept
{
    return p.model == 2 ? designMeasuredReflections (p) : designShoeboxReflections (p);
}

float tierWeight (int row, float dim) noexcept
{
    // Fades a tier in over one unit of dim: at 2.4, tiers 1 and 2 weigh 1 and tier 3 weighs 0.4.
    return std::clamp (dim - (float) (imageSources[row].tier - 1), 0.0f, 1.0f);
}

ShoeboxContext makeShoeboxContext (const RoomParams& p) noexcept
{
    const float V = std::clamp (p.volume, 10.0f, 30000.0f);
    const float T = std::clamp (p.rt60, 0.1f, 12.0f);
    const float d = std::clamp (p.dist, 0.25f, 100.0f);

    ShoeboxContext c{};
    c.dim = std::clamp (p.dim, 1.0f, 3.99f);
    c.cubeRoot = std::cbrt (V);
    // The three ratios multiply to about 0.999, so the box keeps the requested volume.
    c.lengths[0] = 1.346f * c.cubeRoot;
    c.lengths[1] = 1.077f * c.cubeRoot;
    c.lengths[2] = 0.689f * c.cubeRoot;
    c.source[0] = 0.62f * c.lengths[0];
    c.source[1] = 0.42f * c.lengths[1];
    c.source[2] = std::min (0.45f * c.lengths[2], 1.2f);
    // The offsets 0.94 and 0.34 form a direction of length about 1, which puts the listener d
    // metres from the source at the same height.
    c.listener[0] = c.source[0] - 0.94f * d;
    c.listener[1] = c.source[1] - 0.34f * d;
    c.listener[2] = c.source[2];

    const float Lx = c.lengths[0], Ly = c.lengths[1], Lz = c.lengths[2];
    const float surface = 2.0f * (Lz * Lx + Ly * Lx + Lz * Ly);
    // Sabine's formula solved for mean absorption. For 632 m3 and 1.1 s the surface is about 459
    // m2, alpha 0.20 and beta 0.89. The clamp keeps the root real when a short decay asks for more
    // absorption than the walls can give.
    const float alpha = 0.161f * V / (surface * T);
    c.beta = std::sqrt (1.0f - std::clamp (alpha, 0.03f, 0.9f));
    c.rc = 0.1425f * std::sqrt (V / T);
    c.tmixMs = 3.0f * Lx / 0.343f;
    c.scatter = std::clamp (c.dim - 3.0f, 0.0f, 1.0f);
    return c;
}

float imageSourceReflection (const ShoeboxContext& c, int row, float dd, float& timeMs, float& pan) noexcept
{
    const auto& image = imageSources[row];
    float diff[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const int m = image.n[axis];
        // Integer division truncates toward zero, so m = 1, 2, 3 give q = 1, 1, 2 and m = -1, -2,
        // -3 give 0, -1, -1. Odd counts flip the listener's coordinate; m = 1 lands at 2L - l and
        // m = -1 at -l.
        const int q = (m >= 0 ? m + 1 : m) / 2;
        const float l = c.listener[axis];
        diff[axis] = 2.0f * (float) q * c.lengths[axis] + ((m % 2) != 0 ? -l : l) - c.source[axis];
    }

    const float r = std::max (0.1f, std::sqrt (diff[0] * diff[0] + diff[1] * diff[1] + diff[2] * diff[2]));
    const float travel = (r - dd) / 0.343f;
    // travel is the extra path over dd in ms, at 0.343 m per ms. Adding 25 under the root holds
    // the unscattered time at 5 ms or more without a kink: travel 0 gives 5 ms and 12 gives 13.
    timeMs = std::sqrt (travel * travel + 25.0f) * (1.0f + 0.25f * c.scatter * image.jitter);
    pan = std::clamp ((0.6f * c.scatter + 1.3f) * (diff[1] / r) + 0.35f * c.scatter * image.jitter, -1.0f, 1.0f);

    // Moves the distance law from 1/dd for early arrivals to 1/rc at the mixing time, so late
    // reflections depend less on the source distance.
    const float cc = std::clamp (timeMs / c.tmixMs, 0.0f, 1.0f);
    const int order = std::abs (image.n[0]) + std::abs (image.n[1]) + std::abs (image.n[2]);
    return std::pow (c.beta, (float) order) * tierWeight (row, c.dim) * 0.45f *
           std::clamp (c.cubeRoot / r, 0.0f, 2.0f) * std::pow (1.0f / c.rc, cc) * std::pow (1.0f / dd, 1.0f - cc);
}

RoomTankState designShoeboxReflections (const RoomParams& p) noexcept
{
    RoomTankState out;
    const auto c = makeShoeboxContext (p);
    const float d = std::clamp (p.dist, 0.25f, 100.0f);
    constexpr int count = RoomTankState::numReflections;

    float t[count], pan[count], g[count];
    float E = 0.0f;
    float maxT = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        g[i] = imageSourceReflection (c, i, d, t[i], pan[i]);
        E += g[i] * g[i];
        if (tierWeight (i, c.dim) > 0.05f)
            maxT = std::max (maxT, t[i]);
    }
    // Kept because the unlinked branch replaces E, while the reported early energy must match the
    // gains written below, which use the true distance.
    const float E4 = E;

    float dn = d;
    if (p.link == 0)
    {
        // Unlinked, the levels are normalised as if heard at the critical distance, so the direct
        // gain is n / rc rather than n / d. Times, pans and relative gains still come from d.
        dn = c.rc;
        E = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            float unusedTime, unusedPan;
            const float gi = imageSourceReflection (c, i, c.rc, unusedTime, unusedPan);
            E += gi * gi;
        }
    }

    // Makes direct, early and late energy sum to 1. With d = 2, rc = 3.4 and E = 0, n is 1.72, vd
    // 0.86 and vl 0.51, whose squares add up to 1.
    float n = 1.0f / std::sqrt (1.0f / (dn * dn) + E + 1.0f / (c.rc * c.rc));
    float vd = n / dn;
    float vl = n / c.rc;

    if (p.balanceDb != 0.0f)
    {
        // x scales late energy against the rest, and s brings the sum back. At +3 dB, a late share
        // of 0.257 becomes 0.409 and the remaining 0.743 becomes 0.591.
        const float x = std::pow (10.0f, p.balanceDb / 10.0f);
        const float s =
            std::sqrt ((vl * vl + n * n * E + vd * vd) / std::max (x * vl * vl + n * n * E + vd * vd, 1e-12f));
        vd *= s;
        n *= s;
        vl = vl * std::sqrt (x) * s;
    }

    // The trims come after normalisation, so moving one leaves the other two levels alone.
    const float gd = levelGain (p.directDb);
    const float ge = levelGain (p.earlyDb);
    const float gr = levelGain (p.revDb);

    out[RoomTankState::directGain] = gd * vd;
    out[RoomTankState::lateGain] = gr * vl;
    for (int i = 0; i < count; ++i)
    {
        out[RoomTankState::times + i] = t[i];
        out[RoomTankState::gains + i] = g[i] * ge * n;
        out[RoomTankState::pans + i] = pan[i];
    }
    out[RoomTankState::directEnergy] = out[RoomTankState::directGain] * out[RoomTankState::directGain];
    out[RoomTankState::lateEnergy] = out[RoomTankState::lateGain] * out[RoomTankState::lateGain];
    out[RoomTankState::earlyEnergy] = n * n * E4 * ge * ge;
    // Linked, the late field waits for the latest reflection of the tiers heard. The limits apply
    // to the onset alone; latestReflectionMs keeps the raw time.
    out[RoomTankState::latePreDelayMs] =
        p.link != 0 ? std::clamp (maxT, 10.0f, 200.0f) : std::clamp (p.preDelayMs, 10.0f, 200.0f);
    out[RoomTankState::latestReflectionMs] = maxT;
    out[RoomTankState::cubeRootVolume] = c.cubeRoot;
    out[RoomTankState::criticalDistance] = c.rc;
    return out;
}

RoomTankState designMeasuredReflections (const RoomParams& p) noexcept
{
    const float V = std::clamp (p.volume, 10.0f, 30000.0f);
    const float c = std::cbrt (V);
    constexpr int count = RoomTankState::numReflections;

    RoomParams reference = p;
    // A distance tied to room size makes the pattern independent of the user's distance, which
    // enters later through the level curves. Neutral trims avoid applying them twice and keep a
    // muted early level from emptying the time range.
    reference.dist = std::max (0.3f * c, 0.5f);
    reference.link = 1;
    reference.directDb = reference.earlyDb = reference.revDb = reference.balanceDb = 0.0f;
    const auto shoebox = designShoeboxReflections (reference);

    RoomTankState out;
    float tmin = 0.0f, tmax = 1e9f;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        if (shoebox[RoomTankState::gains + i] > 0.0f)
        {
            const float t = shoebox[RoomTankState::times + i];
            tmin = any ? std::min (tmin, t) : t;
            tmax = any ? std::max (tmax, t) : t;
            any = true;
        }
    }

    // The floor avoids dividing by zero when the heard reflections coincide.
    const float span = std::max (tmax - tmin, 0.1f);
    // Heard reflections are stretched onto t0 to t1, about 5.7 to 38 ms for 632 m3.
    const float t0 = 0.66f * c;
    const float t1 = std::max (12.0f * std::pow (V, 0.18f), t0 + 1.0f);
    const float dim = std::clamp (p.dim, 1.0f, 3.99f);

    float maxT = 0.0f;
    float E = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // Rows with zero gain took no part in tmin and may map below t0, hence the 0.5 ms floor.
        const float t = std::max ((shoebox[RoomTankState::times + i] - tmin) * (t1 - t0) / span + t0, 0.5f);
        out[RoomTankState::times + i] = t;
        out[RoomTankState::pans + i] = shoebox[RoomTankState::pans + i];
        if (tierWeight (i, dim) > 0.05f)
            maxT = std::max (maxT, t);
        const float g = shoebox[RoomTankState::gains + i];
        E += g * g;
    }

    const float d = std::clamp (p.dist, 0.25f, 100.0f);
    const float lv = std::log10 (std::max (1.0f, V));
    const float lt = std::log10 (std::max (0.05f, std::clamp (p.rt60, 0.1f, 12.0f)));

    // Target early energy as a power of ten. The distance term is -3 dB at 2.54 m and nears 0 dB
    // farther out, so the reflections rise against a direct level that distance does not change.
    const float ee =
        (10.0f * std::log10 (d * d / (d * d + 6.4515996f)) + interpolate (volumeKeys, earlyTerm, lv) + 4.0f) / 10.0f;
    // Scales the pattern so its summed squares equal the target; the floor covers a pattern with
    // no energy.
    const float scale = std::sqrt (std::pow (10.0f, ee) / std::max (E, 1e-12f));
    const float ll = interpolate (decayKeys, decayTerm, lt) + interpolate (volumeKeys, lateTerm, lv) + 3.95f +
                     10.0f * std::log10 (d * d / (d * d + 400.0f)) + (p.balanceDb - 3.0f);

    const float gd = levelGain (p.directDb);
    const float ge = levelGain (p.earlyDb);
    const float gr = levelGain (p.revDb);

    out[RoomTankState::directGain] = gd;
    out[RoomTankState::lateGain] = std::pow (10.0f, ll / 20.0f) * gr;
    for (int i = 0; i < count; ++i)
        out[RoomTankState::gains + i] = shoebox[RoomTankState::gains + i] * ge * scale;
    out[RoomTankState::directEnergy] = gd * gd;
    out[RoomTankState::lateEnergy] = out[RoomTankState::lateGain] * out[RoomTankState::lateGain];
    out[RoomTankState::earlyEnergy] = scale * scale * E * ge * ge;
    out[RoomTankState::latestReflectionMs] = maxT;

    // Linked, the table gives log10 of the gap: 632 m3 yields about 32.7 ms, so an onset of 28.2.
    // Unlinked, a pre-delay of 20 ms becomes 5.1, and settings under 15.9 stay at 1.
    const float gap = p.link != 0 ? std::pow (10.0f, interpolate (volumeKeys, gapExponent, lv)) : p.preDelayMs - 10.4f;
    out[RoomTankState::latePreDelayMs] = std::clamp (gap - 4.5f, 1.0f, 200.0f);
    // These two depend on volume and decay alone, so the reference distance does not affect them.
    out[RoomTankState::cubeRootVolume] = shoebox[RoomTankState::cubeRootVolume];
    out[RoomTankState::criticalDistance] = shoebox[RoomTankState::criticalDistance];
    return out;
}

} // namespace kolvaray
