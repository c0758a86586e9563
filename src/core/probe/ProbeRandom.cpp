/*
 * Keeps a 24-bit state that seeding mixes into and each draw advances. A repeatable run needs
 * reset first and then seed, because seed and seedFromClock only xor into the state already there.
 */
#include "core/probe/ProbeRandom.h"

#include <bit>
#include <chrono>
#include <cstdint>

namespace tarvik {
namespace {

constexpr quint32 kMask = (1u << 24) - 1;
constexpr quint32 kMultiplier = 1140671485u;
constexpr quint32 kIncrement = 12820163u;

quint32 foldFloat(float number) {
    const auto bits = std::bit_cast<quint32>(number);
    // For -1 the bits are BF800000 in hexadecimal; the xor with BF and the mask leave 8000BF.
    return (bits ^ (bits >> 24)) & kMask;
}

} // namespace

void ProbeRandom::reset(float negative) {
    state_ = foldFloat(negative);
    next();
}

void ProbeRandom::seed(float number) {
    state_ = (state_ ^ foldFloat(number)) & kMask;
}

void ProbeRandom::seedFromClock() {
    auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                            std::chrono::nanoseconds(1));
    quint32 folded = 0;
    for (; ticks != 0; ticks >>= 24) {
        folded ^= static_cast<quint32>(ticks) & kMask;
    }
    state_ = (state_ ^ folded) & kMask;
}

float ProbeRandom::next() {
    // The product may wrap at 2^32 without changing the result, since the mask keeps only the low
    // 24 bits.
    state_ = (kMultiplier * state_ + kIncrement) & kMask;
    return static_cast<float>(state_) / static_cast<float>(1u << 24);
}

} // namespace tarvik
