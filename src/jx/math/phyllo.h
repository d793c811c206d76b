#ifndef JX_MATH_PHYLLO_H
#define JX_MATH_PHYLLO_H

namespace jx {

/* Spheroids with equatorial radius a and polar half-axis c along the height
   axis; heights h run from -c to c, measured from the centre. */

/* Surface area at heights <= h: 0 at -c, the whole surface at c. A sphere
   (a == c) gets 2 pi a (a + h), the limit of the spheroids on either side
   of it. */
double getEllipseArea(double a, double c, double h);
/* The height whose area below is area (within 0.001), found by bisection;
   0 for a negative area, c for the whole surface or more. */
double findEllipseH(double a, double c, double area);
/* atan of the slope of the profile radius a·sqrt(1 - h²/c²) at h. */
double getAngleFromH(double a, double c, double h);

}  // namespace jx

#endif
