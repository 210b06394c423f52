#pragma once
// Which hardware path this build carries, decided by the compiler's target alone, so
// that the rounds and the CPU detection agree. Not part of the contract.

#if defined(__GNUC__) && defined(__x86_64__)
#define SEALIX_AES_X86 1
#elif defined(__GNUC__) && defined(__aarch64__) && defined(__ARM_NEON) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define SEALIX_AES_ARM 1
#endif

namespace sealix::hardware {

// Whether this build has hardware rounds at all; the CPU is asked separately.
bool Built();

}  // namespace sealix::hardware
