#pragma once
// FNV-1a 64 over long runs of bytes, as the trace hashes whole frames. The plain
// loop is one chain of dependent multiplies (about a millisecond a frame); the
// wide path gives the same value without that chain, where the processor has it.
#include <cstddef>
#include <cstdint>

namespace m4::stage {

inline constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ULL;
inline constexpr uint64_t kFnvPrime = 0x100000001b3ULL;

// A mask over each 4-byte group of a run: byte i of the run hashes as
// p[i] & (keep >> 8 * (i % 4)). All ones hashes the bytes as they are;
// kKeepXrgb reads the unused top byte of 32-bit pixels as 0.
inline constexpr uint32_t kKeepAll = 0xFFFFFFFFu;
inline constexpr uint32_t kKeepXrgb = 0x00FFFFFFu;

// The reference: h continued over n bytes, one byte a step.
uint64_t FnvPlain(uint64_t h, const uint8_t* p, size_t n, uint32_t keep = kKeepAll);

enum class eHashPath { kPlain, kAvx512 };
// h continued over n bytes by the given path; false (h untouched) where this
// processor lacks the path.
bool FnvWith(eHashPath path, uint64_t& h, const uint8_t* p, size_t n, uint32_t keep = kKeepAll);
// The same value by the fastest path this processor has.
uint64_t Fnv(uint64_t h, const uint8_t* p, size_t n, uint32_t keep = kKeepAll);

}  // namespace m4::stage
