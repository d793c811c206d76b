/*
 * Refuses while mAsking is set, with a console line for USER only.
 */
#include "jexa/universegate.h"

#include <iostream>

bool UniverseGate::opens(Asker asker) const {
  if (!mAsking) return true;
  if (asker == USER) std::cerr << "The script is still running: answer whether to stop it first.\n";
  return false;
}
