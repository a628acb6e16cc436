#pragma once

// The time every rule that depends on it reads: the wall clock in the program, a clock that
// a test sets and moves in the tests. Handed by reference to what needs it; it keeps no
// state of its own, so every copy of this library reads the same time.

#include <QDateTime>

namespace sumwick::engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

// The wall clock.
const Clock &systemClock();

// A clock that stands where a test puts it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(const QDateTime &at) { at_ = at; }
    void advance(qint64 ms) { at_ = at_.addMSecs(ms); }

private:
    QDateTime at_;
};

} // namespace sumwick::engine
