// Whether the CPU has the instructions of the hardware path (rijndael.h).

#include "aes_target.h"
#include "rijndael.h"

#if SEALIX_AES_ARM && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace sealix {
namespace {

bool CpuHasAes() {
#if SEALIX_AES_X86
    // The rounds are compiled for both; every CPU with AES-NI has SSE4.1, but the
    // compiler may use the latter anywhere in those functions, so ask for both.
    __builtin_cpu_init();
    return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
#elif SEALIX_AES_ARM && defined(__linux__)
    return (getauxval(AT_HWCAP) & HWCAP_AES) != 0;
#elif SEALIX_AES_ARM && defined(__APPLE__)
    return true;  // every ARM64 Apple CPU has the cryptography extensions
#else
    return false;
#endif
}

}  // namespace

bool HardwareAesAvailable() {
    static const bool available = hardware::Built() && CpuHasAes();
    return available;
}

}  // namespace sealix
