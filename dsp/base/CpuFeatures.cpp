/*
 * Answers whether AVX code may run, which takes both a processor that has it and an operating
 * system that preserves its registers; builds without the x86 path answer false.
 */
#include "CpuFeatures.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#define KOLVARAY_CPUID_X86 1
#else
#define KOLVARAY_CPUID_X86 0
#endif

namespace kolvaray
{
namespace
{
    bool readCpuAvx() noexcept
    {
#if KOLVARAY_CPUID_X86
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (__get_cpuid (1, &eax, &ebx, &ecx, &edx) == 0)
            return false;
        // Must be checked before xgetbv, which is an illegal instruction while this bit is clear.
        const bool osxsave = (ecx & (1u << 27)) != 0;
        const bool avx = (ecx & (1u << 28)) != 0;
        if (!osxsave || !avx)
            return false;
        unsigned int xcr0Low = 0, xcr0High = 0;
        __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
        // Both bits are required: 0x7 passes, 0x3 does not.
        return (xcr0Low & 0x6u) == 0x6u; // SSE and AVX state saved by the OS
#else
        return false;
#endif
    }
} // namespace

bool cpuHasAvx() noexcept
{
    static const bool hasAvx = readCpuAvx();
    return hasAvx;
}

} // namespace kolvaray
