#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstddef>
#include <new>
#include <vector>

namespace kolvaray
{

// Memory on 64-byte boundaries, for the buffers an AlignedFft transforms.
template <class T> struct AlignedAllocator
{
    using value_type = T;
    static constexpr std::align_val_t alignment{64};

    AlignedAllocator() noexcept = default;
    template <class U> AlignedAllocator (const AlignedAllocator<U>&) noexcept {}

    T* allocate (std::size_t n) { return static_cast<T*> (::operator new (n * sizeof (T), alignment)); }
    void deallocate (T* p, std::size_t) noexcept { ::operator delete (p, alignment); }

    template <class U> bool operator== (const AlignedAllocator<U>&) const noexcept { return true; }
};

using AlignedFloats = std::vector<float, AlignedAllocator<float>>;

// A complex transform of one power-of-two size on FFTW, with juce::dsp::FFT::perform's conventions (the
// inverse scaled by 1 / size). Its plans are made for 64-byte aligned buffers, which lets FFTW run its vector
// code; JUCE's own FFTW engine plans for unaligned ones, where FFTW keeps to scalar code, several times
// slower. Make it where plans may be made (the message thread, or a host thread under the message-side
// lock); FFTW's planner is made safe against JUCE's planning on other threads once, on first use.
class AlignedFft
{
public:
    using Complex = juce::dsp::Complex<float>;

    explicit AlignedFft (int order);
    ~AlignedFft();
    AlignedFft (const AlignedFft&) = delete;
    AlignedFft& operator= (const AlignedFft&) = delete;

    int getSize() const noexcept { return size; }

    // in and out: size values each, distinct, on 64-byte boundaries (AlignedFloats' data). Wait-free, and safe
    // to call from several threads at once on different buffers.
    void perform (const Complex* in, Complex* out, bool inverse) const noexcept;

private:
    int size = 1;
    void* forward = nullptr;
    void* backward = nullptr;
};

} // namespace kolvaray
