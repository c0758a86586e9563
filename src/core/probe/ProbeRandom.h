#pragma once

#include <QtGlobal>

namespace tarvik {

// The pseudo-random generator behind the probe scrambler. The monitor and every gateway peer
// must draw the same values, so this is the one definition both link.
//
// State: a 24-bit number x.
// Next value: x <- (1140671485 * x + 12820163) mod 2^24, then x / 2^24. The multiplier is 1
// modulo 4 and the increment odd, so every state comes round once in 2^24 draws, and x / 2^24
// is exact in single precision (0 included, 1 excluded).
// Reset with a negative number: x <- fold(bits of the number as a single-precision float),
// then one value is drawn and discarded. fold(b) = (b xor (b >> 24)) mod 2^24.
// Seeding with a number: x <- x xor fold(bits of the number as a single-precision float).
// fold tells apart every whole number from -32768 to 32767, so distinct seeds give distinct
// states after the same reset.
// Seeding from the clock: x <- x xor the nanoseconds of the system time, folded to 24 bits.
class ProbeRandom final {
public:
    void reset(float negative);
    void seed(float number);
    void seedFromClock();
    float next();

private:
    quint32 state_ = 0;
};

} // namespace tarvik
