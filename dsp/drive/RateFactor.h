#pragma once

namespace kolvaray
{

/** The calling thread's rate factor: 2 divided by the oversampling factor of the engine instance whose
    modules this thread is preparing, 1.0 on every thread otherwise. Rate-dependent steps of the drive DSP
    were tuned for the 2x engine and read it at prepare, so that their durations hold at every factor. */
double getRateFactor() noexcept;

/** Sets the calling thread's rate factor; other threads keep theirs. */
void setRateFactor (double value) noexcept;

/** Sets the calling thread's rate factor for the lifetime of the scope and restores the value it found,
    also when the work is left early. */
class ScopedRateFactor
{
public:
    explicit ScopedRateFactor (double value) noexcept : previous (getRateFactor()) { setRateFactor (value); }
    ~ScopedRateFactor() { setRateFactor (previous); }

    ScopedRateFactor (const ScopedRateFactor&) = delete;
    ScopedRateFactor& operator= (const ScopedRateFactor&) = delete;

private:
    double previous;
};

} // namespace kolvaray
