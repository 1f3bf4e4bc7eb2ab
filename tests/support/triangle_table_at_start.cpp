// Linked into the test programs: before the first case the software rasteriser's drawing
// variants are filled, as the program's entry fills them at start-up, so that a case draws
// rotated and stretched pictures as the program does.
#include <gtest/gtest.h>

#include "framework/raster/TriangleDrawTable.h"

namespace {

class TriangleTableAtStart : public ::testing::Environment {
public:
    void SetUp() override { Lumo::InitTriangleDrawTable(); }
};

const ::testing::Environment* const triangle_table_at_start =
    ::testing::AddGlobalTestEnvironment(new TriangleTableAtStart);

}  // namespace
