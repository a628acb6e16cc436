#include "sumwick/engine/clock.h"

namespace sumwick::engine {

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

// One system clock, built on first use and kept to program end, so held references stay valid.
const Clock &systemClock() {
    static const SystemClock clock;
    return clock;
}

} // namespace sumwick::engine
