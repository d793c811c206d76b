#ifndef JX_GEOMETRY_CONSTANTS_H
#define JX_GEOMETRY_CONSTANTS_H

/* The collection's angles, each the double nearest the exact value.
   Library-internal; callers have r8_pi(). */

namespace jx {
namespace geometry {
namespace k {

constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;
constexpr double three_half_pi = 4.71238898038469;
constexpr double two_pi = 6.283185307179586;
constexpr double deg_to_rad = 0.017453292519943295;

}  // namespace k
}  // namespace geometry
}  // namespace jx

#endif
