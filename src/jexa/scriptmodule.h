#ifndef JEXA_SCRIPTMODULE_H
#define JEXA_SCRIPTMODULE_H

#include <QString>

// What a script file loads as. The active script is required by its module
// name, the file name less ".lua", with the file's folder followed by
// "/?.lua" in front of the search path; some names and folders cannot load
// that way, and Save As, opening and reloading all ask here.
struct ScriptModule {
  QString file;     // the file's name, as the refusal names it
  QString name;     // the module name given to require
  QString pattern;  // the search-path entry put in front for it: the folder, "/?.lua"
  QString refusal;  // one line: why it cannot load and what would; empty when it loads

  bool loads() const { return refusal.isEmpty(); }
};

// Of the file at path (its folder made absolute as the search path does).
ScriptModule scriptModule(const QString& path);

#endif
