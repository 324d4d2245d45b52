/*
 * Doubles the pause per attempt and caps it after the random factor, so attempt 10 at 0.8 gives
 * 30000, not 40960.
 */
#include "app/orm/retry_rule.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace molv::retry_rule {

int pauseMs(int attempt, double factor) {
    const double ms = 50.0 * std::pow(2.0, attempt) * factor;
    return int(std::lround(std::min(ms, 30000.0)));
}

double randomFactor() {
    return 0.8 + 0.4 * QRandomGenerator::global()->generateDouble();
}

} // namespace molv::retry_rule
