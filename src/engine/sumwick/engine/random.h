#pragma once

#include <functional>
#include <memory>
#include <random>

namespace sumwick::engine {

// The source of every random draw of a question. reseed() runs once per question, as the
// generator is re-seeded from the clock each time; next() is uniform in [0, 1), never 1.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void reseed() = 0;
    virtual float next() = 0;
};

class ClockRandom final : public RandomSource {
public:
    void reseed() override;
    float next() override;

private:
    std::mt19937 gen_{std::random_device{}()};
};

// A fixed stream from a seed, the same on every machine (std::mt19937 is fully specified), so
// a printed sheet can be made again from its number. reseed() does nothing.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(unsigned seed) : gen_(seed) {}
    void reseed() override {}
    float next() override;

private:
    std::mt19937 gen_;
};

// Replays a fixed list of numbers, then repeats the last one; reseed() does nothing.
class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(std::vector<float> values) : values_(std::move(values)) {}
    void reseed() override {}
    float next() override;
    int drawn() const { return pos_; }

private:
    std::vector<float> values_;
    int pos_ = 0;
};

} // namespace sumwick::engine
