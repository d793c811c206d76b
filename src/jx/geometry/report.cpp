/*
 * Writes fatal errors to std::cerr and ends the process through an optional hook, and writes
 * warnings to a stream the caller picks.
 */
#include "jx/geometry/report.h"

#include <cstdlib>
#include <iostream>

#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {
fatal_exit_hook sExitHook = nullptr;
}

// Passing the returned hook back in later restores the earlier state; null removes the hook.
fatal_exit_hook set_fatal_exit_hook(fatal_exit_hook hook) {
  fatal_exit_hook old = sExitHook;
  sExitHook = hook;
  return old;
}

namespace report {

void fatal_report(const char* name, const std::string& details) {
  std::cerr << "\n" << name << " - Fatal error!\n" << details;
}

void fatal_exit() {
  std::cout.flush();
  std::cerr.flush();
  // With no hook set, as at the start, control goes straight to std::exit.
  if (sExitHook) sExitHook(1);
  std::exit(1);
}

void fatal(const char* name, const std::string& details) {
  fatal_report(name, details);
  fatal_exit();
}

void warning(std::ostream& os, const char* name, const std::string& details) {
  os << "\n" << name << " - Warning!\n" << details;
}

}  // namespace report
}  // namespace geometry
}  // namespace jx
