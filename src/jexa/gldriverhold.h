#ifndef JEXA_GLDRIVERHOLD_H
#define JEXA_GLDRIVERHOLD_H

/* Mesa's GL driver keeps memory in its own statics until the process ends,
   and is unloaded when the application closes its display: under
   AddressSanitizer what it kept would then look leaked, with no library
   name left to suppress it by. holdGLDriversToExit, called while the
   display is still open, takes one more reference to every GL driver
   loaded, so each stays mapped to the end and what it keeps stays
   reachable. In other builds it does nothing. */
void holdGLDriversToExit();

#endif
