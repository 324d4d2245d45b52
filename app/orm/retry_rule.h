// The retry rule of the engine link: at most ten attempts, a growing pause between them.
#pragma once

namespace molv::retry_rule {

inline constexpr int kAttempts = 10;

// The pause after the n-th failed attempt (n from 1): 50 ms x 2^n x factor (0.8 to 1.2), at most 30 s.
int pauseMs(int attempt, double factor);
// A factor drawn from 0.8 to 1.2.
double randomFactor();

} // namespace molv::retry_rule
