#include "render/pictodata.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define QUORLIN_PICTODATA_SSE2 1
#if defined(__GNUC__)
// Compiled for plain x86-64; the AVX2 functions carry their own target and run
// only when the CPU reports AVX2.
#include <immintrin.h>
#define QUORLIN_PICTODATA_AVX2 1
#define QUORLIN_AVX2 __attribute__((target("avx2")))
// For the pieces of the grey-plane step, which only work as one block of
// register code: out of line, their arrays of registers go through memory.
#define QUORLIN_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#define QUORLIN_UNROLL _Pragma("GCC unroll 8")
#endif
#endif

namespace quorlin {

namespace {

// The picture as 32-bit pixels (0xAARRGGBB; alpha is never looked at). Pixels
// outside it, up to W x H, read as black.
struct Pixels {
    QImage image;
    int width = 0;
    int height = 0;

    explicit Pixels(const QImage& picture) {
        switch (picture.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            image = picture;
            break;
        default:
            image = picture.convertToFormat(QImage::Format_RGB32);
            break;
        }
        width = image.width();
        height = image.height();
    }

    // Row y and how many of its pixels exist (0 below the picture).
    const quint32* Row(int y, int W, int* avail) const {
        if (y >= height) {
            *avail = 0;
            return nullptr;
        }
        *avail = std::min(W, width);
        return reinterpret_cast<const quint32*>(image.constScanLine(y));
    }
};

struct Layout {
    qsizetype B = 0; // bytes per sub-row
    qsizetype P = 0; // bytes per plane: H x B x C
};

bool Valid(int W, int H, int C) {
    return W > 0 && H > 0 && C >= 1 && C <= 3;
}

Layout LayoutOf(int W, int H, int C) {
    Layout l;
    l.B = (W - 1) / 8 + 1;
    l.P = qsizetype(H) * l.B * C;
    return l;
}

// ---------------------------------------------------------------------------
// Portable path; also the only one for single-colour thresholds above 254,
// where the whole colour number has to be compared.

inline quint32 ScalarPixel(const quint32* row, int avail, qsizetype x) {
    return x < avail ? row[x] : 0u;
}

void RowPlanesScalar(const Pixels& px, int W, int H, int C, int T, const Layout& l, uchar* out) {
    for (int y = 0; y < H; ++y) {
        int avail = 0;
        const quint32* row = px.Row(y, W, &avail);
        uchar* sub = out + qsizetype(y) * C * l.B;
        for (qsizetype k = 0; k < l.B; ++k) {
            unsigned acc[3] = {0, 0, 0};
            for (int i = 0; i < 8; ++i) {
                const qsizetype x = k * 8 + i;
                unsigned on[3] = {0, 0, 0};
                if (x < W) {
                    const quint32 p = ScalarPixel(row, avail, x);
                    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
                    if (C == 1) {
                        on[0] = qint64(r) + 256 * qint64(g) + 65536 * qint64(b) > T;
                    } else {
                        on[0] = r > T;
                        on[1] = g > T;
                        on[2] = b > T;
                    }
                }
                for (int c = 0; c < C; ++c)
                    acc[c] = (acc[c] << 1) | on[c];
            }
            for (int c = 0; c < C; ++c)
                sub[c * l.B + k] = uchar(acc[c]);
        }
    }
}

void GreyPlanesScalar(const Pixels& px, int W, int H, int C, const Layout& l, uchar* out) {
    for (int y = 0; y < H; ++y) {
        int avail = 0;
        const quint32* row = px.Row(y, W, &avail);
        const qsizetype rowOffset = qsizetype(y) * C * l.B;
        for (qsizetype k = 0; k < l.B; ++k) {
            unsigned acc[3][8] = {};
            for (int i = 0; i < 8; ++i) {
                const qsizetype x = k * 8 + i;
                const quint32 p = x < W ? ScalarPixel(row, avail, x) : 0u;
                const unsigned v[3] = {unsigned(qRed(p)), unsigned(qGreen(p)), unsigned(qBlue(p))};
                for (int c = 0; c < C; ++c)
                    for (int e = 0; e < 8; ++e)
                        acc[c][e] = (acc[c][e] << 1) | ((v[c] >> (7 - e)) & 1u);
            }
            for (int e = 0; e < 8; ++e)
                for (int c = 0; c < C; ++c)
                    out[e * l.P + rowOffset + c * l.B + k] = uchar(acc[c][e]);
        }
    }
}

#if defined(QUORLIN_PICTODATA_SSE2)
// ---------------------------------------------------------------------------
// SSE2 path, 16 pixels per step. The components of the 16 pixels are gathered
// into one register each, the pixels of each half in reverse order
//   lane  0..7  : pixels 7..0     lane 8..15 : pixels 15..8
// so that _mm_movemask_epi8 yields the two output bytes directly, left-most
// pixel in bit 7, first byte in the low half.

struct Gathered {
    __m128i b, g, r;
};

// Eight pixels (two registers of four BGRA pixels) into one register of eight
// blue then eight green bytes and one of eight red then eight alpha bytes.
inline void Deinterleave8(__m128i p0, __m128i p1, __m128i* bg, __m128i* ra) {
    const __m128i u0 = _mm_unpacklo_epi8(p1, p0);
    const __m128i u1 = _mm_unpackhi_epi8(p1, p0);
    const __m128i w0 = _mm_unpacklo_epi8(u1, u0);
    const __m128i w1 = _mm_unpackhi_epi8(u1, u0);
    *bg = _mm_unpacklo_epi8(w1, w0);
    *ra = _mm_unpackhi_epi8(w1, w0);
}

inline Gathered Gather16(const quint32* p) {
    const __m128i* v = reinterpret_cast<const __m128i*>(p);
    __m128i bgA, raA, bgB, raB;
    Deinterleave8(_mm_loadu_si128(v), _mm_loadu_si128(v + 1), &bgA, &raA);
    Deinterleave8(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3), &bgB, &raB);
    return {_mm_unpacklo_epi64(bgA, bgB), _mm_unpackhi_epi64(bgA, bgB),
            _mm_unpacklo_epi64(raA, raB)};
}

// "component > T" as bit 7 of each byte: with a = 127 - T and s = T - 127
// (each clamped to 0..255) the byte x + a - s crosses 128 exactly when x > T;
// saturation keeps T < 0 all on and T > 254 all off.
struct Threshold {
    __m128i add, sub;
    explicit Threshold(int T)
        : add(_mm_set1_epi8(char(std::clamp(127 - T, 0, 255)))),
          sub(_mm_set1_epi8(char(std::clamp(T - 127, 0, 255)))) {}
    __m128i Above(__m128i x) const { return _mm_subs_epu8(_mm_adds_epu8(x, add), sub); }
};

// The bits of a chunk that lie within W when n = W - x0 (movemask order).
inline unsigned ChunkMask(int n) {
    auto byteMask = [](int m) -> unsigned {
        return m >= 8 ? 0xFFu : m <= 0 ? 0u : (0xFF00u >> m) & 0xFFu;
    };
    return byteMask(n) | byteMask(n - 8) << 8;
}

// Chunk x0 of a row, straight from the picture when all 16 pixels exist,
// otherwise through a copy padded with black.
inline Gathered GatherAt(const quint32* row, int avail, qsizetype x0) {
    if (x0 + 16 <= avail)
        return Gather16(row + x0);
    alignas(16) quint32 pad[16] = {};
    const qsizetype have = std::clamp<qsizetype>(avail - x0, 0, 16);
    if (have > 0)
        std::memcpy(pad, row + x0, size_t(have) * 4);
    return Gather16(pad);
}

// x86 is little-endian: the low byte (left-most pixels) goes first.
template <typename U> inline void Put(uchar* dst, U bits) {
    std::memcpy(dst, &bits, sizeof bits);
}

// The last chunk of a row may cover one byte only.
inline void PutTail(uchar* dst, unsigned bits, bool two) {
    if (two)
        Put(dst, quint16(bits));
    else
        dst[0] = uchar(bits);
}

template <int C> struct RowBits { unsigned bits[C]; };

template <int C>
inline RowBits<C> RowPlaneBits(const Gathered& g, const Threshold& th, __m128i nonzero) {
    if constexpr (C == 1) {
        // Colour number > T with T <= 254: any green or blue, or red above T.
        const __m128i gb = _mm_adds_epu8(_mm_or_si128(g.g, g.b), nonzero);
        return {{unsigned(_mm_movemask_epi8(_mm_or_si128(th.Above(g.r), gb)))}};
    } else if constexpr (C == 2) {
        return {{unsigned(_mm_movemask_epi8(th.Above(g.r))),
                 unsigned(_mm_movemask_epi8(th.Above(g.g)))}};
    } else {
        return {{unsigned(_mm_movemask_epi8(th.Above(g.r))),
                 unsigned(_mm_movemask_epi8(th.Above(g.g))),
                 unsigned(_mm_movemask_epi8(th.Above(g.b)))}};
    }
}

template <int C>
void RowPlanesSse(const Pixels& px, int W, int H, int T, const Layout& l, uchar* out) {
    const Threshold th(T);
    const __m128i nonzero = _mm_set1_epi8(127);
    for (int y = 0; y < H; ++y) {
        int avail = 0;
        const quint32* row = px.Row(y, W, &avail);
        uchar* dst = out + qsizetype(y) * C * l.B;
        qsizetype x0 = 0; // wide enough for W close to INT_MAX
        for (; x0 <= W - 16; x0 += 16) {
            const RowBits<C> r = RowPlaneBits<C>(GatherAt(row, avail, x0), th, nonzero);
            for (int c = 0; c < C; ++c)
                Put(dst + c * l.B + x0 / 8, quint16(r.bits[c]));
        }
        if (x0 < W) {
            // Padding is black, which T < 0 lights: mask what lies beyond W.
            const RowBits<C> r = RowPlaneBits<C>(GatherAt(row, avail, x0), th, nonzero);
            const unsigned mask = ChunkMask(int(W - x0));
            const bool two = x0 / 8 + 1 < l.B;
            for (int c = 0; c < C; ++c)
                PutTail(dst + c * l.B + x0 / 8, r.bits[c] & mask, two);
        }
    }
}

// Plane e takes bit 7 - e; doubling a byte moves the next lower bit to bit 7.
// Two chunks at a time so that each plane gets one 32-bit store.
inline void GreyComponent32(__m128i x0, __m128i x1, uchar* dst, qsizetype P) {
    for (int e = 0; e < 8; ++e) {
        Put(dst + e * P,
            quint32(unsigned(_mm_movemask_epi8(x0)) | unsigned(_mm_movemask_epi8(x1)) << 16));
        x0 = _mm_add_epi8(x0, x0);
        x1 = _mm_add_epi8(x1, x1);
    }
}

inline void GreyComponent16(__m128i x, uchar* dst, qsizetype P, bool two) {
    for (int e = 0; e < 8; ++e) {
        PutTail(dst + e * P, unsigned(_mm_movemask_epi8(x)), two);
        x = _mm_add_epi8(x, x);
    }
}

template <int C> void GreyPlanesSse(const Pixels& px, int W, int H, const Layout& l, uchar* out) {
    for (int y = 0; y < H; ++y) {
        int avail = 0;
        const quint32* row = px.Row(y, W, &avail);
        uchar* dst = out + qsizetype(y) * C * l.B;
        qsizetype x0 = 0; // wide enough for W close to INT_MAX
        for (; x0 <= W - 32; x0 += 32) {
            const Gathered g0 = GatherAt(row, avail, x0);
            const Gathered g1 = GatherAt(row, avail, x0 + 16);
            uchar* d = dst + x0 / 8;
            GreyComponent32(g0.r, g1.r, d, l.P);
            if constexpr (C >= 2)
                GreyComponent32(g0.g, g1.g, d + l.B, l.P);
            if constexpr (C == 3)
                GreyComponent32(g0.b, g1.b, d + 2 * l.B, l.P);
        }
        // Positions beyond W come from the black padding: 0 bits, no mask.
        for (; x0 < W; x0 += 16) {
            const Gathered g = GatherAt(row, avail, x0);
            uchar* d = dst + x0 / 8;
            const bool two = x0 / 8 + 1 < l.B;
            GreyComponent16(g.r, d, l.P, two);
            if constexpr (C >= 2)
                GreyComponent16(g.g, d + l.B, l.P, two);
            if constexpr (C == 3)
                GreyComponent16(g.b, d + 2 * l.B, l.P, two);
        }
    }
}
#endif

#if defined(QUORLIN_PICTODATA_AVX2)
// ---------------------------------------------------------------------------
// AVX2 path, 32 pixels per step. The 32 pixels are read as eight runs of four,
// runs k and k + 4 sharing a register, so that lane 0 holds pixels 0..15 and
// lane 1 pixels 16..31 and no step after the loads crosses lanes. Each
// component ends up in the SSE2 order within each lane:
//   bytes 0..7 : pixels 7..0     bytes 8..15 : pixels 15..8     (lane 1: +16)
// and _mm256_movemask_epi8 yields four output bytes, left-most pixel in bit 7.

struct Gathered32 {
    __m256i b, g, r;
};

QUORLIN_AVX2 inline __m256i LoadRuns(const quint32* p, int k) {
    const __m128i* v = reinterpret_cast<const __m128i*>(p);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(v + k)),
                                   _mm_loadu_si128(v + k + 4), 1);
}

QUORLIN_AVX2 inline Gathered32 Gather32(const quint32* p) {
    // Per run of four BGRA pixels, per lane:
    //   dword 0 : blue  of pixels 3 2 1 0     dword 2 : red   of pixels 3 2 1 0
    //   dword 1 : green of pixels 3 2 1 0     dword 3 : alpha of pixels 3 2 1 0
    const __m256i split = _mm256_setr_epi8(12, 8, 4, 0, 13, 9, 5, 1, 14, 10, 6, 2, 15, 11, 7, 3, //
                                           12, 8, 4, 0, 13, 9, 5, 1, 14, 10, 6, 2, 15, 11, 7, 3);
    const __m256i u0 = _mm256_shuffle_epi8(LoadRuns(p, 0), split);
    const __m256i u1 = _mm256_shuffle_epi8(LoadRuns(p, 1), split);
    const __m256i u2 = _mm256_shuffle_epi8(LoadRuns(p, 2), split);
    const __m256i u3 = _mm256_shuffle_epi8(LoadRuns(p, 3), split);
    // Run 1 before run 0 and run 3 before run 2 puts pixels 7..0 and 15..8 in
    // the reversed order above.
    const __m256i bg01 = _mm256_unpacklo_epi32(u1, u0);
    const __m256i ra01 = _mm256_unpackhi_epi32(u1, u0);
    const __m256i bg23 = _mm256_unpacklo_epi32(u3, u2);
    const __m256i ra23 = _mm256_unpackhi_epi32(u3, u2);
    return {_mm256_unpacklo_epi64(bg01, bg23), _mm256_unpackhi_epi64(bg01, bg23),
            _mm256_unpacklo_epi64(ra01, ra23)};
}

QUORLIN_AVX2 inline Gathered32 Gather32At(const quint32* row, int avail, qsizetype x0) {
    if (x0 + 32 <= avail)
        return Gather32(row + x0);
    alignas(32) quint32 pad[32] = {};
    const qsizetype have = std::clamp<qsizetype>(avail - x0, 0, 32);
    if (have > 0)
        std::memcpy(pad, row + x0, size_t(have) * 4);
    return Gather32(pad);
}

// The same saturating comparison as Threshold.
struct Threshold32 {
    __m256i add, sub;
    QUORLIN_AVX2 explicit Threshold32(int T)
        : add(_mm256_set1_epi8(char(std::clamp(127 - T, 0, 255)))),
          sub(_mm256_set1_epi8(char(std::clamp(T - 127, 0, 255)))) {}
    QUORLIN_AVX2 __m256i Above(__m256i x) const {
        return _mm256_subs_epu8(_mm256_adds_epu8(x, add), sub);
    }
};

QUORLIN_AVX2 inline unsigned Bits32(__m256i x) {
    return unsigned(_mm256_movemask_epi8(x));
}

// The last step of a row may cover fewer than four bytes.
inline void PutBytes(uchar* dst, quint32 bits, qsizetype n) {
    if (n >= 4)
        Put(dst, bits);
    else
        std::memcpy(dst, &bits, size_t(n));
}

inline quint32 ChunkMask32(int n) {
    return n >= 32 ? 0xFFFFFFFFu : ChunkMask(n) | ChunkMask(n - 16) << 16;
}

template <int C>
QUORLIN_AVX2 inline RowBits<C> RowPlaneBits32(const Gathered32& g, const Threshold32& th,
                                              __m256i nonzero) {
    if constexpr (C == 1) {
        const __m256i gb = _mm256_adds_epu8(_mm256_or_si256(g.g, g.b), nonzero);
        return {{Bits32(_mm256_or_si256(th.Above(g.r), gb))}};
    } else if constexpr (C == 2) {
        return {{Bits32(th.Above(g.r)), Bits32(th.Above(g.g))}};
    } else {
        return {{Bits32(th.Above(g.r)), Bits32(th.Above(g.g)), Bits32(th.Above(g.b))}};
    }
}

template <int C>
QUORLIN_AVX2 void RowPlanesAvx2(const Pixels& px, int W, int H, int T, const Layout l, uchar* out) {
    const Threshold32 th(T);
    const __m256i nonzero = _mm256_set1_epi8(127);
    for (int y = 0; y < H; ++y) {
        int avail = 0;
        const quint32* row = px.Row(y, W, &avail);
        uchar* dst = out + qsizetype(y) * C * l.B;
        qsizetype x0 = 0;
        for (; x0 <= W - 32; x0 += 32) {
            const RowBits<C> r = RowPlaneBits32<C>(Gather32At(row, avail, x0), th, nonzero);
            for (int c = 0; c < C; ++c)
                Put(dst + c * l.B + x0 / 8, quint32(r.bits[c]));
        }
        if (x0 < W) {
            // Padding is black, which T < 0 lights: mask what lies beyond W.
            const RowBits<C> r = RowPlaneBits32<C>(Gather32At(row, avail, x0), th, nonzero);
            const quint32 mask = ChunkMask32(int(W - x0));
            const qsizetype n = l.B - x0 / 8;
            for (int c = 0; c < C; ++c)
                PutBytes(dst + c * l.B + x0 / 8, r.bits[c] & mask, n);
        }
    }
}

// Grey planes by bit-matrix transposition rather than one movemask per plane
// and 32 pixels, which this kind of CPU runs at one per cycle, too slow for
// 24 of them per 32 pixels of three colours. Eight registers, one per pixel
// position i of a group of eight, carry one component of 32 groups; three
// delta swaps between register pairs exchange the register index with the bit
// position, after which register e holds plane e of the 32 groups, left-most
// pixel in bit 7.

// Swaps bits S..2S-1 of each byte-sized block of a with bits 0..S-1 of b.
template <int S> QUORLIN_AVX2_INLINE void SwapBitBlocks(__m256i& a, __m256i& b, __m256i mask) {
    const __m256i t = _mm256_and_si256(_mm256_xor_si256(_mm256_srli_epi16(a, S), b), mask);
    b = _mm256_xor_si256(b, t);
    a = _mm256_xor_si256(a, _mm256_slli_epi16(t, S));
}

// The four groups of eight pixels at px, one register per pixel position j,
// pixel j in lane 0 and pixel j + 4 in lane 1:
//   per lane: bytes 0..3 red of groups 0..3, 4..7 green, 8..11 blue, 12..15 alpha
// Each group comes in with one whole load, its first four pixels in lane 0. A
// 4 x 4 transposition of pixels made of one dword shuffle and two blends per
// register pair leaves register j with group d ^ j in dword d, which its byte
// shuffle puts back in order along with splitting the components.
QUORLIN_AVX2_INLINE void GatherPositions(const quint32* px, __m256i x[4]) {
    __m256i a[4];
    QUORLIN_UNROLL
    for (int k = 0; k < 4; ++k)
        a[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + 8 * k));
    // p0 = [a0.0 a1.0 a0.2 a1.2]  p1 = [a1.1 a0.1 a1.3 a0.3], likewise p2, p3.
    const __m256i s1 = _mm256_shuffle_epi32(a[1], _MM_SHUFFLE(2, 3, 0, 1));
    const __m256i s3 = _mm256_shuffle_epi32(a[3], _MM_SHUFFLE(2, 3, 0, 1));
    const __m256i p0 = _mm256_blend_epi32(a[0], s1, 0xAA);
    const __m256i p1 = _mm256_blend_epi32(s1, a[0], 0xAA);
    const __m256i p2 = _mm256_blend_epi32(a[2], s3, 0xAA);
    const __m256i p3 = _mm256_blend_epi32(s3, a[2], 0xAA);
    const __m256i s2 = _mm256_shuffle_epi32(p2, _MM_SHUFFLE(1, 0, 3, 2));
    const __m256i t3 = _mm256_shuffle_epi32(p3, _MM_SHUFFLE(1, 0, 3, 2));
    const __m256i q[4] = {_mm256_blend_epi32(p0, s2, 0xCC), _mm256_blend_epi32(p1, t3, 0xCC),
                          _mm256_blend_epi32(s2, p0, 0xCC), _mm256_blend_epi32(t3, p1, 0xCC)};
    // Byte c * 4 + k takes byte (k ^ j) * 4 + {2, 1, 0, 3}[c].
#define QUORLIN_SPLIT(j)                                                                           \
    2 + 4 * (0 ^ j), 2 + 4 * (1 ^ j), 2 + 4 * (2 ^ j), 2 + 4 * (3 ^ j), 1 + 4 * (0 ^ j),           \
        1 + 4 * (1 ^ j), 1 + 4 * (2 ^ j), 1 + 4 * (3 ^ j), 0 + 4 * (0 ^ j), 0 + 4 * (1 ^ j),       \
        0 + 4 * (2 ^ j), 0 + 4 * (3 ^ j), 3 + 4 * (0 ^ j), 3 + 4 * (1 ^ j), 3 + 4 * (2 ^ j),       \
        3 + 4 * (3 ^ j)
    const __m256i split[4] = {_mm256_setr_epi8(QUORLIN_SPLIT(0), QUORLIN_SPLIT(0)),
                              _mm256_setr_epi8(QUORLIN_SPLIT(1), QUORLIN_SPLIT(1)),
                              _mm256_setr_epi8(QUORLIN_SPLIT(2), QUORLIN_SPLIT(2)),
                              _mm256_setr_epi8(QUORLIN_SPLIT(3), QUORLIN_SPLIT(3))};
#undef QUORLIN_SPLIT
    QUORLIN_UNROLL
    for (int j = 0; j < 4; ++j)
        x[j] = _mm256_shuffle_epi8(q[j], split[j]);
}

// The 16 groups at px, one register per component and pixel position j:
//   lane 0: byte k = pixel j of group k     lane 1: pixel j + 4 of group k
// A 4 x 4 dword transposition of four GatherPositions puts the groups in
// order and leaves alpha out before the costly bit work.
template <int C> QUORLIN_AVX2_INLINE void GatherComponents(const quint32* px, __m256i x[C][4]) {
    __m256i q[4][4];
    QUORLIN_UNROLL
    for (int j = 0; j < 4; ++j)
        GatherPositions(px + 32 * j, q[j]);
    QUORLIN_UNROLL
    for (int i = 0; i < 4; ++i) {
        const __m256i t0 = _mm256_unpacklo_epi32(q[0][i], q[1][i]);
        const __m256i t2 = _mm256_unpacklo_epi32(q[2][i], q[3][i]);
        x[0][i] = _mm256_unpacklo_epi64(t0, t2);
        if constexpr (C >= 2)
            x[1][i] = _mm256_unpackhi_epi64(t0, t2);
        if constexpr (C == 3) {
            const __m256i t1 = _mm256_unpackhi_epi32(q[0][i], q[1][i]);
            const __m256i t3 = _mm256_unpackhi_epi32(q[2][i], q[3][i]);
            x[2][i] = _mm256_unpacklo_epi64(t1, t3);
        }
    }
}

// One step of 256 pixels (32 groups): C runs of 32 bytes per plane, written to
// dst + e * P + c * B. The three swap stages commute: the two between pixel
// positions that share a lane come first, on each half of the step; the last
// one pairs lane 0 with lane 1 after the lanes of the two halves are
// exchanged, which also puts the 32 groups of a plane in one register.
template <int C>
QUORLIN_AVX2_INLINE void GreyStep256(const quint32* px, uchar* dst, qsizetype B, qsizetype P) {
    const __m256i m4 = _mm256_set1_epi8(0x0F);
    const __m256i m2 = _mm256_set1_epi8(0x33);
    const __m256i m1 = _mm256_set1_epi8(0x55);
    __m256i x[2][C][4];
    QUORLIN_UNROLL
    for (int h = 0; h < 2; ++h) {
        GatherComponents<C>(px + 128 * h, x[h]);
        QUORLIN_UNROLL
        for (int c = 0; c < C; ++c) {
            SwapBitBlocks<2>(x[h][c][2], x[h][c][0], m2);
            SwapBitBlocks<2>(x[h][c][3], x[h][c][1], m2);
            SwapBitBlocks<1>(x[h][c][1], x[h][c][0], m1);
            SwapBitBlocks<1>(x[h][c][3], x[h][c][2], m1);
        }
    }
    QUORLIN_UNROLL
    for (int c = 0; c < C; ++c) {
        QUORLIN_UNROLL
        for (int j = 0; j < 4; ++j) {
            __m256i lo = _mm256_permute2x128_si256(x[0][c][j], x[1][c][j], 0x20);
            __m256i hi = _mm256_permute2x128_si256(x[0][c][j], x[1][c][j], 0x31);
            SwapBitBlocks<4>(hi, lo, m4);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + j * P + c * B), lo);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + (j + 4) * P + c * B), hi);
        }
    }
}

// A single colour keeps one movemask per plane and 32 pixels: eight of them per
// 32 pixels are within what the CPU runs, while the transposition's gathering
// costs as much for one component as for three. Two steps at a time: each
// plane's address is worked out once for eight bytes.
QUORLIN_AVX2 inline void GreyComponent64(__m256i x0, __m256i x1, uchar* dst, qsizetype P) {
    for (int e = 0; e < 8; ++e) {
        Put(dst + e * P, quint32(Bits32(x0)));
        Put(dst + e * P + 4, quint32(Bits32(x1)));
        x0 = _mm256_add_epi8(x0, x0);
        x1 = _mm256_add_epi8(x1, x1);
    }
}

QUORLIN_AVX2 inline void GreyComponent32(__m256i x, uchar* dst, qsizetype P, qsizetype n) {
    for (int e = 0; e < 8; ++e) {
        PutBytes(dst + e * P, Bits32(x), n);
        x = _mm256_add_epi8(x, x);
    }
}

QUORLIN_AVX2 void GreyPlanesRedAvx2(const Pixels& px, int W, int H, const Layout l, uchar* out) {
    for (int y = 0; y < H; ++y) {
        int avail = 0;
        const quint32* row = px.Row(y, W, &avail);
        uchar* dst = out + qsizetype(y) * l.B;
        const qsizetype inside = std::min(W, avail);
        qsizetype x0 = 0;
        for (; x0 + 64 <= inside; x0 += 64)
            GreyComponent64(Gather32(row + x0).r, Gather32(row + x0 + 32).r, dst + x0 / 8, l.P);
        // Positions beyond W come from the black padding: 0 bits, no mask.
        for (; x0 < W; x0 += 32)
            GreyComponent32(Gather32At(row, avail, x0).r, dst + x0 / 8, l.P, l.B - x0 / 8);
    }
}

// Layout by value: stores through uchar* could otherwise alias it and force a
// reload of B and P after each one. When P is a multiple of 4 KB the eight
// planes of a row share L1 sets and lines get fetched twice; gathering rows in
// a buffer to write whole lines cost more than that here.
template <int C>
QUORLIN_AVX2 void GreyPlanesAvx2(const Pixels& px, int W, int H, const Layout l, uchar* out) {
    for (int y = 0; y < H; ++y) {
        int avail = 0;
        const quint32* row = px.Row(y, W, &avail);
        uchar* dst = out + qsizetype(y) * C * l.B;
        const qsizetype inside = std::min(W, avail);
        qsizetype x0 = 0;
        for (; x0 + 256 <= inside; x0 += 256)
            GreyStep256<C>(row + x0, dst + x0 / 8, l.B, l.P);
        for (; x0 < W; x0 += 256) {
            // The rest through a copy padded with black, which also gives 0
            // for positions beyond W, and a scratch block of 32 bytes per run.
            alignas(32) quint32 pad[256] = {};
            if (inside > x0)
                std::memcpy(pad, row + x0, size_t(std::min<qsizetype>(inside - x0, 256)) * 4);
            alignas(32) uchar part[8][C][32];
            GreyStep256<C>(pad, &part[0][0][0], 32, C * 32);
            const size_t n = size_t(std::min<qsizetype>(32, l.B - x0 / 8));
            for (int e = 0; e < 8; ++e)
                for (int c = 0; c < C; ++c)
                    std::memcpy(dst + e * l.P + c * l.B + x0 / 8, part[e][c], n);
        }
    }
}
#endif

LedDataPath BestPath() {
    static const LedDataPath best = [] {
#if defined(QUORLIN_PICTODATA_AVX2)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2"))
            return LedDataPath::Avx2;
#endif
#if defined(QUORLIN_PICTODATA_SSE2)
        return LedDataPath::Sse2;
#else
        return LedDataPath::Scalar;
#endif
    }();
    return best;
}

} // namespace

QList<LedDataPath> LedDataPaths() {
    QList<LedDataPath> paths;
    for (LedDataPath p : {LedDataPath::Scalar, LedDataPath::Sse2, LedDataPath::Avx2})
        if (p <= BestPath())
            paths.append(p);
    return paths;
}

QByteArray BitmapToRowPlanes(const QImage& picture, int W, int H, int C, int T) {
    return BitmapToRowPlanes(picture, W, H, C, T, BestPath());
}

QByteArray BitmapToRowPlanes(const QImage& picture, int W, int H, int C, int T, LedDataPath path) {
    if (!Valid(W, H, C))
        return {};
    const Layout l = LayoutOf(W, H, C);
    QByteArray data(l.P, Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(data.data());
    const Pixels px(picture);
    path = std::min(path, BestPath());
    // A single colour compares the whole colour number; only a threshold that
    // red alone can cross fits the byte-wise paths.
    if (C == 1 && T > 254)
        path = LedDataPath::Scalar;
    switch (path) {
#if defined(QUORLIN_PICTODATA_AVX2)
    case LedDataPath::Avx2:
        if (C == 1)
            RowPlanesAvx2<1>(px, W, H, T, l, out);
        else if (C == 2)
            RowPlanesAvx2<2>(px, W, H, T, l, out);
        else
            RowPlanesAvx2<3>(px, W, H, T, l, out);
        return data;
#endif
#if defined(QUORLIN_PICTODATA_SSE2)
    case LedDataPath::Sse2:
        if (C == 1)
            RowPlanesSse<1>(px, W, H, T, l, out);
        else if (C == 2)
            RowPlanesSse<2>(px, W, H, T, l, out);
        else
            RowPlanesSse<3>(px, W, H, T, l, out);
        return data;
#endif
    default:
        RowPlanesScalar(px, W, H, C, T, l, out);
        return data;
    }
}

QByteArray BitmapToGreyPlanes(const QImage& picture, int W, int H, int C) {
    return BitmapToGreyPlanes(picture, W, H, C, BestPath());
}

QByteArray BitmapToGreyPlanes(const QImage& picture, int W, int H, int C, LedDataPath path) {
    if (!Valid(W, H, C))
        return {};
    const Layout l = LayoutOf(W, H, C);
    QByteArray data(8 * l.P, Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(data.data());
    const Pixels px(picture);
    switch (std::min(path, BestPath())) {
#if defined(QUORLIN_PICTODATA_AVX2)
    case LedDataPath::Avx2:
        if (C == 1)
            GreyPlanesRedAvx2(px, W, H, l, out);
        else if (C == 2)
            GreyPlanesAvx2<2>(px, W, H, l, out);
        else
            GreyPlanesAvx2<3>(px, W, H, l, out);
        return data;
#endif
#if defined(QUORLIN_PICTODATA_SSE2)
    case LedDataPath::Sse2:
        if (C == 1)
            GreyPlanesSse<1>(px, W, H, l, out);
        else if (C == 2)
            GreyPlanesSse<2>(px, W, H, l, out);
        else
            GreyPlanesSse<3>(px, W, H, l, out);
        return data;
#endif
    default:
        GreyPlanesScalar(px, W, H, C, l, out);
        return data;
    }
}

int ModelCode(int scrCardMode) {
    switch (scrCardMode) {
    case 1:
        return 0xC0;
    case 2:
        return 0xC1;
    case 3:
        return 0x90;
    default:
        return 0x87;
    }
}

int LayoutSelector(int modelCode) {
    switch (modelCode) {
    case 0xC0:
        return 3;
    case 0xC1:
        return 4;
    default:
        return 2;
    }
}

} // namespace quorlin
