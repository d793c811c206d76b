#ifndef JEXA_REFERENCE_H
#define JEXA_REFERENCE_H

// The HTML command reference: the script command list, grouped by category,
// sorted by name and spread over three columns, filled into the reference
// template. MainWindow::buildReference writes the page.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "jx/script/universe.h"

// One text replacement of an encoding table.
struct HTMLReplace {
  std::string from;
  std::string to;
};

// "&", "<" and ">" to their entities ("&" first, so no entity is encoded twice).
extern const std::vector<HTMLReplace> codes;
// "." to "dot", for names used as HTML identifiers.
extern const std::vector<HTMLReplace> idcodes;

std::string HTMLEncode(const std::string& text);
std::string IDEncode(const std::string& text);

// A command of one category: (name, documentation).
typedef std::pair<std::string, std::string> NamedDoc;

// By name alone, in byte order (a name before any longer one it begins).
bool sortByName(const NamedDoc& a, const NamedDoc& b);

/* The list with each extra command placed after the last command of its
   category, or at the end when the list has none of that category: the
   categories stay whole for the page. */
jx::Universe::CommandList withCommands(jx::Universe::CommandList list, const jx::Universe::CommandList& extra);

/* The page's text: the template at templatePath (8-bit, as the file system
   takes it) filled with the date and the commands. Throws what the template
   engine throws. */
std::string renderReference(const jx::Universe::CommandList& commands, const std::string& date,
                            const std::string& templatePath);

/* Runs f; whatever leaves it is written to std::cerr as one line that begins
   "Reference not built: ", and the result is false. */
bool referenceGuard(const std::function<void()>& f);

#endif
