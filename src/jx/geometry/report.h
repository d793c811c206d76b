#ifndef JX_GEOMETRY_REPORT_H
#define JX_GEOMETRY_REPORT_H

/* The one way the geometry routines report: a fatal error to std::cerr, then
   the end of the process; a warning to a given stream, then carry on.
   Library-internal; the exit hook itself is public (geometry.h). */

#include <locale>
#include <ostream>
#include <sstream>
#include <string>

namespace jx {
namespace geometry {
namespace report {

/* The detail text of a report: every part streamed in default format (and
   the classic locale, as std::cerr has it), so values read as "0", "1.5". */
template <class... Part>
std::string text(const Part&... parts) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  (s << ... << parts);
  return s.str();
}

/* "\n", "NAME - Fatal error!\n", then the detail lines (each already "  ..."
   with its newline) to std::cerr. */
void fatal_report(const char* name, const std::string& details);
/* Flushes both streams and ends through the exit hook with status 1; exits
   anyway if the hook returns. A throwing hook unwinds from here. */
[[noreturn]] void fatal_exit();
/* fatal_report, then fatal_exit. Routines that print something more before
   they end (to std::cout) call the two halves themselves. */
[[noreturn]] void fatal(const char* name, const std::string& details);

/* "\n", "NAME - Warning!\n", then the detail lines, to os. */
void warning(std::ostream& os, const char* name, const std::string& details);

}  // namespace report
}  // namespace geometry
}  // namespace jx

#endif
