#pragma once
// Runs pixel tests through every kernel set this processor has (portable, AVX2): a scoped
// choice of the set and the fixture that skips a set the processor or build lacks.
#include <gtest/gtest.h>

#include <string>

#include "framework/display/BlitKernels.h"

namespace kerneltest {

using Lumo::kernels::KernelLevel;

// Makes one kernel set current for the life of a test; the best one comes back after.
class ScopedKernelLevel {
public:
    explicit ScopedKernelLevel(KernelLevel level) : used_(Lumo::kernels::UseKernelLevel(level)) {}
    ~ScopedKernelLevel() { Lumo::kernels::UseKernelLevel(Lumo::kernels::BestKernelLevel()); }
    ScopedKernelLevel(const ScopedKernelLevel&) = delete;
    ScopedKernelLevel& operator=(const ScopedKernelLevel&) = delete;
    bool Used() const { return used_; }

private:
    bool used_;
};

inline std::string LevelName(const testing::TestParamInfo<KernelLevel>& info)
{
    return info.param == KernelLevel::kAvx2 ? "Avx2" : "Portable";
}

// A test parameterised by kernel level; the level is current while the test runs.
class EveryKernelLevel : public testing::TestWithParam<KernelLevel> {
protected:
    void SetUp() override
    {
        if (!level_.Used())
            GTEST_SKIP() << "this processor or build has no such kernel set";
    }
    ScopedKernelLevel level_{GetParam()};
};

inline auto KernelLevels() { return testing::Values(KernelLevel::kPortable, KernelLevel::kAvx2); }

}  // namespace kerneltest
