// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/random_source.h"
#include "preview/preview_file.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <set>

namespace tarvello {
namespace {

// A generator seeded from a clock that does not move: every Randomize starts the same sequence again.
class StoppedClockRandom final : public platform::RandomSource {
public:
    void Randomize() override { engine_.seed(1234); }
    double Rnd() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

private:
    std::mt19937 engine_;
};

TEST(PreviewFileNameTest, NamesDifferHoweverSlowlyTheClockMoves)
{
    StoppedClockRandom random;
    random.Randomize();
    std::set<std::string> names;
    for (int k = 0; k < 200; ++k) {
        const std::string name = PreviewFileName(random);
        EXPECT_TRUE(std::regex_match(name, std::regex("plemor[1-9]{8}\\.htm"))) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 200u);
}

} // namespace
} // namespace tarvello
