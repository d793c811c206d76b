// What a turtle says it holds (heldBytes), against what the allocator
// counts: scripts' turtles are reported to Lua's collector by it, and an
// estimate far below the truth lets memory climb again.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "jx/gc/turtle.h"
#include "support/heap.h"

namespace {

using jx::gc::Turtle;

struct Recording {
  const char* what;
  int carrierMode;
  int crossSectionMode;
  int framesPerTube;
  bool newProfileEachPoint;
};

/* Two extra seven-point profiles, then ten tubes, each pushed and
   popped as scripts branch. */
void record(Turtle& t, const Recording& r) {
  t.setCarrierMode(r.carrierMode);
  t.setCrossSectionMode(r.crossSectionMode);
  for (int p = 0; p < 2; ++p) {
    t.beginCrossSection();
    for (int k = 0; k < 6; ++k) t.move(0.1).yaw(0.9).addPoint();
    t.endCrossSection();
  }
  for (int i = 0; i < 10; ++i) {
    t.pushState();
    t.roll(0.6 * i).pitch(0.4);
    t.beginCylinder();
    for (int k = 2; k < r.framesPerTube; ++k) {
      if (r.newProfileEachPoint) t.setCrossSection(k % 3);
      t.move(0.1).yaw(0.05).addPoint(3);
    }
    t.move(0.1);
    t.endCylinder(3);
    t.popState();
  }
}

TEST(TurtleMemory, HeldBytesStayWithinAFactorOfTwoOfTheAllocatorsCount) {
  const Recording rows[] = {
      {"short Bezier tubes, morphing", 1, 1, 5, false},
      {"long Bezier tubes, morphing", 1, 1, 100, false},
      {"Bezier tubes, a new profile at every point", 1, 1, 40, true},
      {"Bezier tubes, one profile", 1, 0, 40, false},
      {"Bezier tubes, circles", 1, 2, 40, false},
      {"short straight tubes, morphing", 0, 1, 5, false},
      {"long straight tubes, one profile", 0, 0, 100, false},
      {"straight tubes, a new profile at every point", 0, 1, 40, true},
  };
  for (const Recording& r : rows) {
    const size_t before = jxtest::heapInUse();
    std::unique_ptr<Turtle> t(new Turtle);
    record(*t, r);
    const double counted = static_cast<double>(jxtest::heapInUse() - before);
    const double estimated = static_cast<double>(sizeof(Turtle) + t->heldBytes());
    EXPECT_GT(estimated, counted / 2) << r.what;
    EXPECT_LT(estimated, counted * 2) << r.what;
  }
}

}  // namespace
