#include "AlignedFft.h"

#include <fftw3.h>

#include <cstdint>
#include <mutex>

namespace kolvaray
{

namespace
{
    // FFTW's planner is not safe to call from two threads at once, and JUCE plans under a lock of its own:
    // from here on every planner call in the process, JUCE's included, takes FFTW's own lock.
    void makePlannerThreadSafe()
    {
        static std::once_flag once;
        std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
    }

    fftwf_complex* asFftw (const AlignedFft::Complex* p) noexcept
    {
        static_assert (sizeof (AlignedFft::Complex) == sizeof (fftwf_complex));
        return reinterpret_cast<fftwf_complex*> (const_cast<AlignedFft::Complex*> (p));
    }
} // namespace

AlignedFft::AlignedFft (int order) : size (1 << juce::jlimit (0, 24, order))
{
    makePlannerThreadSafe();

    // Planned on buffers of the alignment perform is given; FFTW_ESTIMATE leaves them untouched.
    std::vector<float, AlignedAllocator<float>> in ((size_t) 2 * (size_t) size), out ((size_t) 2 * (size_t) size);
    auto* i = reinterpret_cast<fftwf_complex*> (in.data());
    auto* o = reinterpret_cast<fftwf_complex*> (out.data());
    forward = fftwf_plan_dft_1d (size, i, o, FFTW_FORWARD, FFTW_ESTIMATE);
    backward = fftwf_plan_dft_1d (size, i, o, FFTW_BACKWARD, FFTW_ESTIMATE);
}

AlignedFft::~AlignedFft()
{
    if (forward != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (forward));
    if (backward != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (backward));
}

void AlignedFft::perform (const Complex* in, Complex* out, bool inverse) const noexcept
{
    jassert ((reinterpret_cast<std::uintptr_t> (in) & 63u) == 0 && (reinterpret_cast<std::uintptr_t> (out) & 63u) == 0);

    if (!inverse)
    {
        fftwf_execute_dft (static_cast<fftwf_plan> (forward), asFftw (in), asFftw (out));
        return;
    }

    fftwf_execute_dft (static_cast<fftwf_plan> (backward), asFftw (in), asFftw (out));
    juce::FloatVectorOperations::multiply (reinterpret_cast<float*> (out), 1.0f / (float) size, 2 * size);
}

} // namespace kolvaray
