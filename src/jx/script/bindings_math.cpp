/*
 * Exposes scalar and vector math to scripts as free functions, in two groups the caller can place
 * separately. Plain wrappers pin one signature of an overloaded or template function each, and
 * luabind then chooses among rows of one name by argument count and type. The octave sums also
 * pass through a checked count type, since their cost grows with that argument.
 */
#include <luabind/luabind.hpp>

#include "jx/binding/count_argument.h"
#include "jx/common/costlimits.h"
#include "jx/math/functions.h"
#include "jx/math/phyllo.h"
#include "jx/math/shaping.h"
#include "jx/math/vec3.h"
#include "jx/script/bindings_detail.h"

namespace jx {
namespace bindings {
namespace {

// Overloaded and template functions need one plain function per script row.
double noise1(double x) { return noise(x); }
double noise2(double x, double y) { return noise(x, y); }
double noise3(double x, double y, double z) { return noise(x, y, z); }
// There is no row for a single argument: random() and random(a, b) match, random(a) matches
// nothing.
double random0() { return random(); }
double random2(double a, double b) { return random(a, b); }
double sign1(double x) { return sign(x); }
double sqr1(double x) { return sqr(x); }
double invSqrt1(double x) { return invSqrt(x); }
double gamma2(double gamma, double x) { return gammaCorrect(gamma, x); }
double gain2(double g, double x) { return gain(g, x); }
double bias2(double b, double x) { return bias(b, x); }
double smoothstep3(double a, double b, double x) { return smoothstep(a, b, x); }
double pulse3(double a, double b, double x) { return pulse(a, b, x); }
double step2(double a, double x) { return step(a, x); }
// The value comes first here, whereas smoothstep, pulse and step take it last.
double clamp3(double x, double lo, double hi) { return clamp(x, lo, hi); }
double mix3(double a, double b, double t) { return mix(a, b, t); }
double lerpNumber(double a, double b, double t) { return lerp(a, b, t); }
Vec3 lerpVec3(const Vec3& a, const Vec3& b, double t) { return lerp(a, b, t); }
Vec3 normaliseVec3(const Vec3& v) { return normalise(v); }
// Past limits::kMaxOctaves the sums refuse in words of their own.
constexpr char kOctaves[] = "an octave count";
// Zero is the lowest count accepted, so 0 passes and -1 is refused; no highest is set here.
typedef Count<0, kNoHighest, kOctaves, limits::kMaxOctaves> Octaves;
double fracSum5(double x, double y, double z, Octaves octaves, double amp) {
  return fracSum(x, y, z, octaves, amp);
}
double turbulence5(double x, double y, double z, Octaves octaves, double amp) {
  return turbulence(x, y, z, octaves, amp);
}

}  // namespace

// The commas join the rows into one scope. A semicolon typed between two rows would still compile,
// but end the return there and silently drop the rows after it.
luabind::scope mathFunctions() {
  using luabind::def;
  return
    def("noise", &noise1),
    def("noise", &noise2),
    def("noise", &noise3),
    def("frac_sum", &fracSum5),
    def("turbulence", &turbulence5),
    def("random", &random0),
    def("random", &random2),
    def("randomN", &randomN),
    def("gauss", &randomN),
    def("sign", &sign1),
    def("sqr", &sqr1),
    def("inv_sqrt", &invSqrt1),
    def("gamma", &gamma2),
    def("gain", &gain2),
    def("bias", &bias2),
    def("smoothstep", &smoothstep3),
    def("pulse", &pulse3),
    def("step", &step2),
    def("clamp", &clamp3),
    def("mix", &mix3),
    def("get_ellipse_area", &getEllipseArea),
    def("find_ellipse_h", &findEllipseH),
    def("get_angle_from_h", &getAngleFromH);
}

// Both lerp rows take three arguments and differ by type: lerp(0, 10, 0.25) goes to lerpNumber,
// two vectors and a number to lerpVec3. Functions registered by bare address must have no
// overloads.
luabind::scope vectorFunctions() {
  using luabind::def;
  return
    def("lerp", &lerpNumber),
    def("lerp", &lerpVec3),
    def("slerp", &slerp),
    def("normalise", &normaliseVec3),
    def("cross", &cross),
    def("dot", &dot),
    def("distance", &distance),
    def("length", &length);
}

}  // namespace bindings
}  // namespace jx
