#include "sumwick/engine/random.h"

#include <chrono>

namespace sumwick::engine {

void ClockRandom::reseed()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seq{static_cast<unsigned>(ticks), static_cast<unsigned>(ticks >> 32)};
    gen_.seed(seq);
}

float ClockRandom::next()
{
    // 24 random bits give every float of the form k / 2^24 in [0, 1) and can never round
    // up to 1.0, which would let a range draw exceed the range.
    return static_cast<float>(gen_() >> 8) * (1.0f / 16777216.0f);
}

float SeededRandom::next()
{
    return static_cast<float>(gen_() >> 8) * (1.0f / 16777216.0f);
}

float FixedRandom::next()
{
    if (values_.empty())
        return 0.0f;
    const auto i = std::min<std::size_t>(static_cast<std::size_t>(pos_), values_.size() - 1);
    ++pos_;
    return values_[i];
}

} // namespace sumwick::engine
