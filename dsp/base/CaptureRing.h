#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kolvaray
{

// The lock-free rings behind the cards' live views. The audio thread is the only writer: it puts
// frame f at position f % size of every lane and then stores the frame count with release order.
// Readers on other threads copy frames behind that count while the writer goes on, so a reader that
// lags may meet a frame being rewritten. The values are therefore atomics, and a reader loads the
// count again after copying and discards whatever the writer may have reached meanwhile (a sequence
// lock whose odd mark is the count of the frame before). Counts wrap; frames before the first, asked
// for early on, read as the ring's initial zeros.
//
// A value is stored with release and loaded with acquire order: a reader that copies a value of a
// frame that replaced its own thereby also sees the count stored before that frame began, and so
// refuses the copy. Fences would do the same, but ThreadSanitizer does not follow fences. On x86-64
// both orders are plain moves, as relaxed ones would be.
using CaptureValue = std::atomic<float>;

namespace capture
{
    // Writer.
    inline void put (CaptureValue& slot, float value) noexcept
    {
        slot.store (value, std::memory_order_release);
    }

    // Reader.
    inline float get (const CaptureValue& slot) noexcept
    {
        return slot.load (std::memory_order_acquire);
    }

    // Reader, before copying: every frame below this count is visible.
    inline std::uint32_t published (const std::atomic<std::uint32_t>& count) noexcept
    {
        return count.load (std::memory_order_acquire);
    }

    // Reader, after copying: the count as it stood after the copies.
    inline std::uint32_t recheck (const std::atomic<std::uint32_t>& count) noexcept
    {
        return count.load (std::memory_order_acquire);
    }

    // Whether a ring of `size` frames holds frame `frame` while the count stands at `count`: it was
    // published, and the writer has not begun the frame that replaces it (it begins frame + size once
    // the count reaches frame + size).
    constexpr bool holds (std::uint32_t frame, std::uint32_t count, std::uint32_t size) noexcept
    {
        return count - frame - 1u < size - 1u;
    }

    // Of `length` frames from `first`, the leading ones the writer may have rewritten by `count`.
    constexpr std::uint32_t lapped (std::uint32_t first, std::uint32_t length, std::uint32_t count,
                                    std::uint32_t size) noexcept
    {
        const auto behind = (std::int32_t) (count - (size - 1u) - first);
        return behind > 0 ? std::min ((std::uint32_t) behind, length) : 0u;
    }

    // One store per lane, written out: the compiler does not unroll a loop of atomic stores.
    template <std::size_t Lanes, std::size_t Size, std::size_t... K>
    void putLanes (CaptureValue (&lanes)[Lanes][Size], std::uint32_t position, const float* values,
                   std::index_sequence<K...>) noexcept
    {
        (put (lanes[K][position], values[K]), ...);
    }

    // Writer: frame `frame` (the count so far) into every lane of a lane-major ring, then publishes it.
    template <std::size_t Lanes, std::size_t Size>
    void write (CaptureValue (&lanes)[Lanes][Size], std::atomic<std::uint32_t>& count, std::uint32_t frame,
                const float* values) noexcept
    {
        static_assert ((Size & (Size - 1)) == 0, "ring sizes are powers of two");
        putLanes (lanes, frame & (std::uint32_t) (Size - 1), values, std::make_index_sequence<Lanes>{});
        count.store (frame + 1, std::memory_order_release);
    }

    template <std::size_t Lanes, std::size_t Size>
    void publish (CaptureValue (&lanes)[Lanes][Size], std::atomic<std::uint32_t>& count, const float* values) noexcept
    {
        write (lanes, count, count.load (std::memory_order_relaxed), values);
    }

    // Reader: copies frame `frame` of a lane-major ring into out. False when the ring does not hold it
    // throughout the copy: not published yet, overwritten, or reached by the writer meanwhile.
    template <std::size_t Lanes, std::size_t Size>
    bool readFrame (const CaptureValue (&lanes)[Lanes][Size], const std::atomic<std::uint32_t>& count,
                    std::uint32_t frame, float (&out)[Lanes]) noexcept
    {
        if (!holds (frame, published (count), (std::uint32_t) Size))
            return false;

        const auto position = frame & (std::uint32_t) (Size - 1);
        for (std::size_t k = 0; k < Lanes; ++k)
            out[k] = get (lanes[k][position]);

        return holds (frame, recheck (count), (std::uint32_t) Size);
    }

    // Frames copied by readRange: out[k][i] is frame first + i of lane k.
    struct Range
    {
        std::uint32_t first = 0;
        int length = 0;
    };

    // Reader: copies the frames from `from` up to the count, at most maxFrames of the newest, of lanes
    // of `size` frames each (a power of two) into out. Frames the ring no longer holds are left out.
    template <std::size_t Lanes>
    Range readRange (const CaptureValue* const (&lanes)[Lanes], std::uint32_t size,
                     const std::atomic<std::uint32_t>& count, std::uint32_t from, int maxFrames,
                     float* const (&out)[Lanes]) noexcept
    {
        const std::uint32_t end = published (count);
        const std::uint32_t limit = std::min ((std::uint32_t) std::max (0, maxFrames), size - 1u);
        std::uint32_t first = from;
        if ((std::int32_t) (end - first) < 0)
            first = end;
        if (end - first > limit)
            first = end - limit;

        const std::uint32_t length = end - first;
        for (std::uint32_t i = 0; i < length; ++i)
        {
            const auto position = (first + i) & (size - 1u);
            for (std::size_t k = 0; k < Lanes; ++k)
                out[k][i] = get (lanes[k][position]);
        }

        const std::uint32_t lost = lapped (first, length, recheck (count), size);
        if (lost > 0)
            for (std::size_t k = 0; k < Lanes; ++k)
                std::memmove (out[k], out[k] + lost, (length - lost) * sizeof (float));

        return {first + lost, (int) (length - lost)};
    }
} // namespace capture

} // namespace kolvaray
