#include "stage/frame_hash.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace m4::stage {

uint64_t FnvPlain(uint64_t h, const uint8_t* p, size_t n, uint32_t keep) {
  if (keep == kKeepAll) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
    return h;
  }
  size_t i = 0;
  if (keep == kKeepXrgb) {
    // The zero byte's xor does nothing: its multiply folds into the one before.
    // The chain of multiplies is what limits this loop, so that takes a quarter off.
    constexpr uint64_t kPrimeSquared = kFnvPrime * kFnvPrime;
    for (; i + 4 <= n; i += 4) {
      h = (h ^ p[i]) * kFnvPrime;
      h = (h ^ p[i + 1]) * kFnvPrime;
      h = (h ^ p[i + 2]) * kPrimeSquared;
    }
  }
  for (; i < n; ++i) h = (h ^ (p[i] & (keep >> (8 * (i % 4))) & 0xFF)) * kFnvPrime;
  return h;
}

#if defined(__x86_64__)
// The compiler's own intrinsic headers start some results from an undefined
// register, which the uninitialized-use warnings report once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
namespace {

// How the wide path gets rid of the chain. One step is h' = (h ^ b) * P with
// P = 2^40 + c, c = 0x1b3. Write l for the low byte of h and d = (l ^ b) - l, so
// h ^ b = h + d; then after N steps h_N = h_0 P^N + sum d_n P^(N-n): given every
// d, a sum with no chain. d needs the low byte at every step, and that byte runs
// on its own: l' = ((l ^ b) * c) mod 256. Bit k of x * c (c odd) is x_k plus what
// the bits below k add, so bit k of the l sequence is a running XOR of terms that
// depend only on the lower bits: the byte stream is cut into bit planes and
// solved plane by plane, each a prefix XOR over 512 steps at once. The low-byte
// chain between blocks is eight bits of carry; blocks of a tile are solved
// plane-major so their work overlaps.
//
// The sum: each d (at most 9 bits with its sign) is weighed by its power of P
// cut into four signed 16-bit digits, by 16-bit dot products into 32-bit lanes
// that stay exact over a block; the lanes are widened and shifted into place
// once a block. The dot products are what bound this part, so the fewer steps
// the better: see the unused top byte of 32-bit pixels below.

constexpr int kBlock = 512;  // steps a block: one 512-bit register per bit plane
constexpr int kTile = 8;     // blocks solved together, plane by plane
constexpr uint64_t kC = 0x1b3;
constexpr int kDigits = 4;  // 16-bit digits of a 64-bit weight
// 32-bit pixels with the top byte unused: that byte's step only multiplies, so
// it folds into the red step's (by c^2), and three steps remain a pixel. Three
// blocks of those steps are one unit of 512 whole pixels.
constexpr int kUnitBlocks = 3;
constexpr int kUnitPixels = kUnitBlocks * kBlock / 3;
constexpr int kTileUnits = 2;  // units solved together: six blocks
static_assert(kUnitBlocks * kTileUnits <= kTile);
constexpr uint32_t kLowC = kC & 0xFF;                  // the low byte's multiplier
constexpr uint32_t kLowCSquared = (kC * kC) & 0xFF;    // ... over a red step and the unused byte

constexpr uint64_t Pow(uint64_t b, uint64_t e) {
  uint64_t r = 1;
  for (; e; e >>= 1, b *= b)
    if (e & 1) r *= b;
  return r;
}

// The step a byte of the 64-byte groups stands for: each group of eight is held
// reversed, as the bit transpose wants it.
constexpr int StepOfByte(int g, int byte) { return 64 * g + 8 * (byte / 8) + 7 - byte % 8; }

// The four signed 16-bit digits of a weight, in the order the 16-bit unpack
// leaves the bytes of each 64-step group: [group][low/high unpack][digit][word].
using cDigits = std::array<std::array<std::array<std::array<int16_t, 32>, kDigits>, 2>, 8>;

template <class F>
constexpr void FillDigits(cDigits& out, F exponentOfStep) {
  for (int g = 0; g < 8; ++g)
    for (int half = 0; half < 2; ++half)
      for (int lane = 0; lane < 4; ++lane)
        for (int w = 0; w < 8; ++w) {
          uint64_t weight = Pow(kFnvPrime, exponentOfStep(StepOfByte(g, 16 * lane + 8 * half + w)));
          for (int d = 0; d < kDigits; ++d) {
            const auto digit = static_cast<int16_t>(static_cast<uint16_t>(weight));
            out[g][half][d][8 * lane + w] = digit;
            weight = (weight - static_cast<uint64_t>(static_cast<int64_t>(digit))) >> 16;
          }
        }
}

struct cTables {
  // Byte permutations around the 8x8 bit transpose (gf2p8affineqb with the data
  // as the matrix): reverse each group of eight, gather a plane's bytes, and back.
  alignas(64) std::array<uint8_t, 64> reverse{};
  alignas(64) std::array<uint8_t, 64> gatherIn{};
  alignas(64) std::array<uint8_t, 64> gatherOut{};
  // P^(512 - j), the weight of step j of a block.
  alignas(64) cDigits digits{};
  // For the 8 parity bits of a plane's qwords: which qwords sit after an odd
  // count (low byte), and the parity of all eight (bit 8).
  std::array<uint16_t, 256> qwordCarry{};
  // Pixels without their top byte: a 64-step group of a unit from two 64-byte
  // loads (16 pixels each), by the group's place among three, reversed as above.
  alignas(64) std::array<std::array<uint8_t, 64>, 3> compact{};
  // Per block of a unit, the steps that are red bytes (multiplied by c^2).
  alignas(64) std::array<std::array<uint64_t, 8>, kUnitBlocks> redSteps{};
  // The weight of each step of a unit: P to the steps left to the unit's end,
  // unused bytes counted.
  alignas(64) std::array<cDigits, kUnitBlocks> unitDigits{};
};

constexpr cTables MakeTables() {
  cTables t;
  for (int q = 0; q < 8; ++q)
    for (int j = 0; j < 8; ++j) {
      t.reverse[8 * q + j] = static_cast<uint8_t>(8 * q + 7 - j);
      t.gatherIn[8 * j + q] = static_cast<uint8_t>(8 * q + j);
      t.gatherOut[8 * q + 7 - j] = static_cast<uint8_t>(8 * j + q);
    }
  FillDigits(t.digits, [](int step) { return kBlock - step; });
  for (int m = 0; m < 256; ++m) {
    int after = 0, parity = 0;
    for (int q = 0; q < 8; ++q) {
      if (parity) after |= 1 << q;
      parity ^= (m >> q) & 1;
    }
    t.qwordCarry[m] = static_cast<uint16_t>(after | (parity << 8));
  }
  for (int v = 0; v < 3; ++v) {
    const int start = 64 * v - 48 * (4 * v / 3);  // the group's first step past the first load's
    for (int byte = 0; byte < 64; ++byte) {
      const int step = start + StepOfByte(0, byte);
      t.compact[v][byte] = static_cast<uint8_t>(4 * (step / 3) + step % 3);
    }
  }
  for (int blk = 0; blk < kUnitBlocks; ++blk) {
    for (int n = 0; n < kBlock; ++n)
      if ((kBlock * blk + n) % 3 == 2) t.redSteps[blk][n / 64] |= uint64_t{1} << (n % 64);
    FillDigits(t.unitDigits[blk], [blk](int step) {
      const int j = kBlock * blk + step;
      return 4 * kUnitPixels - (4 * (j / 3) + j % 3);
    });
  }
  return t;
}

constexpr cTables kTables = MakeTables();

#define M4_HASH_TARGET \
  __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,avx512vnni,gfni")))

// Row r of the result holds qword r of every input: an 8x8 transpose of qwords.
M4_HASH_TARGET inline void TransposeQwords(__m512i r[8]) {
  __m512i a[8], b[8];
#pragma GCC unroll 4
  for (int m = 0; m < 4; ++m) {
    a[2 * m] = _mm512_unpacklo_epi64(r[2 * m], r[2 * m + 1]);
    a[2 * m + 1] = _mm512_unpackhi_epi64(r[2 * m], r[2 * m + 1]);
  }
  const __m512i evenPairs = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
  const __m512i oddPairs = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    const __m512i* s = a + 4 * h;
    b[4 * h + 0] = _mm512_permutex2var_epi64(s[0], evenPairs, s[2]);
    b[4 * h + 1] = _mm512_permutex2var_epi64(s[1], evenPairs, s[3]);
    b[4 * h + 2] = _mm512_permutex2var_epi64(s[0], oddPairs, s[2]);
    b[4 * h + 3] = _mm512_permutex2var_epi64(s[1], oddPairs, s[3]);
  }
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) {
    r[c] = _mm512_shuffle_i64x2(b[c], b[4 + c], 0x44);
    r[c + 4] = _mm512_shuffle_i64x2(b[c], b[4 + c], 0xEE);
  }
}

struct cTile {
  __m512i bytes[kTile][8];  // the input, 64 steps a register, groups of eight reversed
  __m512i b[kTile][8];      // its bit planes, bit n of plane k = bit k of byte n
  __m512i sum[kTile][8];    // bit planes of (known low bits of l ^ b) * c
  __m512i both[kTile][8];   // bit planes of l & b
};

// Bit plane K of the low byte over the first `blocks` blocks of the tile. `carry`
// is that bit at the tile's first step, all ones or zero, and leaves as the bit
// after it. With kCompact, red steps (redSteps, per block of a unit) multiply by
// c^2 instead of c.
template <int K, bool kCompact>
M4_HASH_TARGET inline void SolvePlane(cTile& t, int blocks, uint32_t& carry) {
  // The prefix XOR of a qword's bits by bytes: within each byte by a bit matrix,
  // across them by counting the odd bytes below each (a multiply; counts stay
  // under 8) and spreading each count's low bit over its byte.
  const __m512i prefixInByte = _mm512_set1_epi64(0x0103070F1F3F7FFFLL);
  const __m512i byteParity = _mm512_set1_epi64(static_cast<int64_t>(0xFF00000000000000ULL));
  const __m512i countBelow = _mm512_set1_epi64(0x0101010101010100LL);
  const __m512i lowBitEverywhere = _mm512_set1_epi64(0x0101010101010101LL);
  const __m512i ones = _mm512_set1_epi64(-1);
  for (int i = 0; i < blocks; ++i) {
    const __m512i bk = t.b[i][K];
    // Bit K of l flips at each step where bit K of (l ^ b) * c differs from l's.
    const __m512i flips = K == 0 ? bk : _mm512_xor_si512(bk, t.sum[i][K]);
    const __m512i inByte = _mm512_gf2p8affine_epi64_epi8(flips, prefixInByte, 0);
    const __m512i parities = _mm512_gf2p8affine_epi64_epi8(flips, byteParity, 0);
    const __m512i below = _mm512_gf2p8affine_epi64_epi8(_mm512_mullo_epi64(parities, countBelow), lowBitEverywhere, 0);
    const __m512i inclusive = _mm512_xor_si512(inByte, below);
    const __m512i within = _mm512_xor_si512(inclusive, flips);
    const __mmask8 odd = _mm512_movepi64_mask(inclusive);
    const uint32_t across = kTables.qwordCarry[odd];
    const __mmask8 invert = static_cast<__mmask8>((across & 0xFF) ^ carry);
    carry ^= (0u - (across >> 8)) & 0xFF;
    const __m512i l = _mm512_mask_xor_epi64(within, invert, within, ones);
    const __m512i x = _mm512_xor_si512(l, bk);
    t.both[i][K] = _mm512_and_si512(l, bk);
    if constexpr (K < 7) {
      // Add x_K * (multiplier << K) to the running product, columns above K only.
      // The addend of a column: x where both multipliers have the bit, else x on
      // the steps whose multiplier has it.
      __m512i xPlain = x, xRed = x;
      if constexpr (kCompact) {
        const __m512i red = _mm512_load_si512(kTables.redSteps[i % kUnitBlocks].data());
        xRed = _mm512_and_si512(x, red);
        xPlain = _mm512_andnot_si512(red, x);
      }
      __m512i cy = K == 0 ? _mm512_setzero_si512() : _mm512_and_si512(t.sum[i][K], x);
#pragma GCC unroll 8
      for (int col = K + 1; col < 8; ++col) {
        const bool inPlain = (kLowC >> (col - K)) & 1;
        const bool inRed = kCompact && ((kLowCSquared >> (col - K)) & 1);
        const bool any = inPlain || inRed;
        const __m512i add = !kCompact || (inPlain && inRed) ? x : inPlain ? xPlain : xRed;
        if (K == 0) {
          t.sum[i][col] = any ? add : _mm512_setzero_si512();
          continue;
        }
        const __m512i s = t.sum[i][col];
        if (any) {
          t.sum[i][col] = _mm512_ternarylogic_epi64(s, add, cy, 0x96);
          if (col < 7) cy = _mm512_ternarylogic_epi64(s, add, cy, 0xE8);
        } else {
          t.sum[i][col] = _mm512_xor_si512(s, cy);
          if (col < 7) cy = _mm512_and_si512(s, cy);
        }
      }
    }
  }
}

// The weighted sum of one block's d = (l ^ b) - l, in 64-bit lanes.
M4_HASH_TARGET inline __m512i BlockSum(const cTile& t, int i, const cDigits& digits) {
  const __m512i gatherOut = _mm512_load_si512(kTables.gatherOut.data());
  // Reversed column order: the bytes come out in the input's reversed groups.
  const __m512i bitSelectReversed = _mm512_set1_epi64(0x0102040810204080LL);
  const __m512i byteMinusTwice = _mm512_set1_epi16(static_cast<short>(0xFE01));  // b * 1 + (l & b) * -2
  __m512i both[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) both[k] = t.both[i][k];
  TransposeQwords(both);
  // One 32-bit sum per digit and unpack half: each lane takes two products of
  // at most 2^23 per group, so eight groups stay exact.
  __m512i sums[kDigits][2];
#pragma GCC unroll 4
  for (int d = 0; d < kDigits; ++d) sums[d][0] = sums[d][1] = _mm512_setzero_si512();
#pragma GCC unroll 8
  for (int g = 0; g < 8; ++g) {
    const __m512i a = _mm512_gf2p8affine_epi64_epi8(bitSelectReversed, _mm512_permutexvar_epi8(gatherOut, both[g]), 0);
    const __m512i b = t.bytes[i][g];
    // d = b - 2 (l & b), as 16-bit words.
    const __m512i dLo = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(b, a), byteMinusTwice);
    const __m512i dHi = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(b, a), byteMinusTwice);
#pragma GCC unroll 4
    for (int d = 0; d < kDigits; ++d) {
      sums[d][0] = _mm512_dpwssd_epi32(sums[d][0], dLo, _mm512_load_si512(digits[g][0][d].data()));
      sums[d][1] = _mm512_dpwssd_epi32(sums[d][1], dHi, _mm512_load_si512(digits[g][1][d].data()));
    }
  }
  // The digits' sums to 64-bit lanes, each shifted to its place.
  __m512i blockSum = _mm512_setzero_si512();
#pragma GCC unroll 4
  for (int d = 0; d < kDigits; ++d) {
    const __m512i s = _mm512_add_epi32(sums[d][0], sums[d][1]);
    const __m512i wide = _mm512_add_epi64(_mm512_srai_epi64(s, 32), _mm512_srai_epi64(_mm512_slli_epi64(s, 32), 32));
    blockSum = _mm512_add_epi64(blockSum, _mm512_slli_epi64(wide, 16 * d));
  }
  return blockSum;
}

template <bool kCompact>
M4_HASH_TARGET inline void SolveTile(cTile& t, int n, uint32_t carry[8]) {
  SolvePlane<0, kCompact>(t, n, carry[0]);
  SolvePlane<1, kCompact>(t, n, carry[1]);
  SolvePlane<2, kCompact>(t, n, carry[2]);
  SolvePlane<3, kCompact>(t, n, carry[3]);
  SolvePlane<4, kCompact>(t, n, carry[4]);
  SolvePlane<5, kCompact>(t, n, carry[5]);
  SolvePlane<6, kCompact>(t, n, carry[6]);
  SolvePlane<7, kCompact>(t, n, carry[7]);
}

// The 64-step groups of one block, reversed in eights, to bit planes.
M4_HASH_TARGET inline void ToPlanes(cTile& t, int i) {
  const __m512i gatherIn = _mm512_load_si512(kTables.gatherIn.data());
  const __m512i bitSelect = _mm512_set1_epi64(static_cast<int64_t>(0x8040201008040201ULL));
  __m512i planes[8];
#pragma GCC unroll 8
  for (int g = 0; g < 8; ++g)
    planes[g] = _mm512_permutexvar_epi8(gatherIn, _mm512_gf2p8affine_epi64_epi8(bitSelect, t.bytes[i][g], 0));
  TransposeQwords(planes);
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) t.b[i][k] = planes[k];
}

// The sum of the eight lanes, wrapping as the hash does. The library's reduce
// adds them as signed numbers, whose overflow the undefined-behaviour checks stop.
M4_HASH_TARGET inline uint64_t LaneSum(__m512i v) {
  alignas(64) uint64_t lanes[8];
  _mm512_store_si512(lanes, v);
  uint64_t sum = 0;
  for (uint64_t lane : lanes) sum += lane;
  return sum;
}

// h continued over `blocks` blocks of 512 bytes, each byte masked by `keep`.
M4_HASH_TARGET uint64_t FnvBlocksAvx512(uint64_t h, const uint8_t* p, size_t blocks, uint32_t keep) {
  const __m512i keepBytes = _mm512_set1_epi32(static_cast<int>(keep));
  const __m512i reverse = _mm512_load_si512(kTables.reverse.data());
  const __m512i blockPower = _mm512_set1_epi64(static_cast<int64_t>(Pow(kFnvPrime, kBlock)));
  // Lane sums of the hash so far, each block's sum added after a multiply by P^512;
  // h itself rides in lane 0.
  __m512i acc = _mm512_setr_epi64(static_cast<int64_t>(h), 0, 0, 0, 0, 0, 0, 0);
  uint32_t carry[8];
  for (int k = 0; k < 8; ++k) carry[k] = ((h >> k) & 1) ? 0xFF : 0;
  alignas(64) cTile t;
  while (blocks) {
    const int n = blocks < static_cast<size_t>(kTile) ? static_cast<int>(blocks) : kTile;
    for (int i = 0; i < n; ++i, p += kBlock) {
#pragma GCC unroll 8
      for (int g = 0; g < 8; ++g)
        t.bytes[i][g] = _mm512_permutexvar_epi8(reverse, _mm512_and_si512(_mm512_loadu_si512(p + 64 * g), keepBytes));
      ToPlanes(t, i);
    }
    SolveTile<false>(t, n, carry);
    for (int i = 0; i < n; ++i)
      acc = _mm512_add_epi64(_mm512_mullo_epi64(acc, blockPower), BlockSum(t, i, kTables.digits));
    blocks -= static_cast<size_t>(n);
  }
  return LaneSum(acc);
}

// h continued over `units` units of 512 pixels whose top byte reads as 0.
M4_HASH_TARGET uint64_t FnvUnitsAvx512(uint64_t h, const uint8_t* p, size_t units) {
  const __m512i unitPower = _mm512_set1_epi64(static_cast<int64_t>(Pow(kFnvPrime, 4 * kUnitPixels)));
  __m512i acc = _mm512_setr_epi64(static_cast<int64_t>(h), 0, 0, 0, 0, 0, 0, 0);
  uint32_t carry[8];
  for (int k = 0; k < 8; ++k) carry[k] = ((h >> k) & 1) ? 0xFF : 0;
  alignas(64) cTile t;
  while (units) {
    const int u = units < kTileUnits ? static_cast<int>(units) : kTileUnits;
    for (int unit = 0; unit < u; ++unit, p += 4 * kUnitPixels)
      for (int blk = 0; blk < kUnitBlocks; ++blk) {
        const int i = kUnitBlocks * unit + blk;
#pragma GCC unroll 8
        for (int g = 0; g < 8; ++g) {
          const int r = 8 * blk + g;  // the group's place in the unit
          const uint8_t* from = p + 64 * (4 * r / 3);
          t.bytes[i][g] = _mm512_permutex2var_epi8(_mm512_loadu_si512(from),
                                                   _mm512_load_si512(kTables.compact[r % 3].data()),
                                                   _mm512_loadu_si512(from + 64));
        }
        ToPlanes(t, i);
      }
    SolveTile<true>(t, kUnitBlocks * u, carry);
    for (int unit = 0; unit < u; ++unit) {
      acc = _mm512_mullo_epi64(acc, unitPower);
      for (int blk = 0; blk < kUnitBlocks; ++blk)
        acc = _mm512_add_epi64(acc, BlockSum(t, kUnitBlocks * unit + blk, kTables.unitDigits[blk]));
    }
    units -= static_cast<size_t>(u);
  }
  return LaneSum(acc);
}

bool HasAvx512Hash() {
  // Read once: the processor does not change under a running program.
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
                          __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vnni") &&
                          __builtin_cpu_supports("gfni");
  return has;
}

}  // namespace
#pragma GCC diagnostic pop
#endif

bool FnvWith(eHashPath path, uint64_t& h, const uint8_t* p, size_t n, uint32_t keep) {
  switch (path) {
    case eHashPath::kPlain: h = FnvPlain(h, p, n, keep); return true;
    case eHashPath::kAvx512: {
#if defined(__x86_64__)
      if (!HasAvx512Hash()) return false;
      // The tail starts on a multiple of 4, so the keep mask lines up.
      size_t done = 0;
      if (keep == kKeepXrgb) {
        const size_t units = n / (4 * kUnitPixels);
        if (units) h = FnvUnitsAvx512(h, p, units);
        done = units * 4 * kUnitPixels;
      }
      const size_t blocks = (n - done) / kBlock;
      if (blocks) h = FnvBlocksAvx512(h, p + done, blocks, keep);
      done += blocks * kBlock;
      h = FnvPlain(h, p + done, n - done, keep);
      return true;
#else
      return false;
#endif
    }
  }
  return false;
}

uint64_t Fnv(uint64_t h, const uint8_t* p, size_t n, uint32_t keep) {
  if (!FnvWith(eHashPath::kAvx512, h, p, n, keep)) h = FnvPlain(h, p, n, keep);
  return h;
}

}  // namespace m4::stage
