#pragma once

namespace kolvaray
{

// Whether the processor offers AVX and the operating system saves its registers. Read once; the first call
// initialises a static, so make it from prepare or a constructor, never first from the audio thread.
bool cpuHasAvx() noexcept;

} // namespace kolvaray
