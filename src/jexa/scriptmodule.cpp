#include "jexa/scriptmodule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include "jx/script/universe.h"

namespace {

const QString kSuffix = QStringLiteral(".lua");

// The window's texts, translated in its context.
QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

// A stem whose file would load: dots (folders to require) made underscores,
// and a library's name made the user's own.
QString loadableStem(const QString& stem) {
  QString s = stem.split(QLatin1Char('.'), Qt::SkipEmptyParts).join(QLatin1Char('_'));
  if (s.isEmpty()) s = QStringLiteral("script");
  if (jx::Universe::isLibraryName(s.toStdString())) s.prepend(QStringLiteral("my_"));
  return s;
}

}  // namespace

ScriptModule scriptModule(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  const bool suffixed = name.endsWith(kSuffix);
  // ".LUA" and the like: the right suffix but for its case, which require
  // does not fold.
  const bool casedSuffix = !suffixed && name.endsWith(kSuffix, Qt::CaseInsensitive);
  ScriptModule module;
  module.file = name;
  module.name = suffixed || casedSuffix ? name.left(name.size() - kSuffix.size()) : name;

  // The folder goes into the search path as it stands, and that path's own
  // separators are ";" between places and "?" for the module's name.
  const QString folder = info.absolutePath();
  module.pattern = folder + QStringLiteral("/?") + kSuffix;
  if (folder.contains(QLatin1Char(';')))
    module.refusal = tr("%1 cannot load as a script from %2: a \";\" in a folder's name splits the module search "
                        "path there. Save it in a folder whose path holds no \";\" or \"?\".")
                         .arg(name, folder);
  else if (folder.contains(QLatin1Char('?')))
    module.refusal = tr("%1 cannot load as a script from %2: a \"?\" in a folder's name stands for the module's name "
                        "in the module search path. Save it in a folder whose path holds no \";\" or \"?\".")
                         .arg(name, folder);
  else if (module.name.contains(QLatin1Char('.')))
    module.refusal = tr("%1 cannot load as a script: a script's file is named after its module, followed by \".lua\", "
                        "and a dot in a module's name stands for a folder. Save it as %2.")
                         .arg(name, loadableStem(module.name) + kSuffix);
  else if (jx::Universe::isLibraryName(module.name.toStdString()))
    module.refusal = tr("%1 cannot load as a script: Lua has already loaded its own library \"%2\", and require "
                        "hands that back for a module of this name. Save it as %3.")
                         .arg(name, module.name, loadableStem(module.name) + kSuffix);
  else if (casedSuffix)
    module.refusal = tr("%1 cannot load as a script: require looks for a module in the file named after it, followed "
                        "by \".lua\" in lower case. Save it as %2.")
                         .arg(name, module.name + kSuffix);
  else if (!suffixed)
    module.refusal = tr("%1 cannot load as a script: require looks for a module in the file named after it, followed "
                        "by \".lua\". Save it as %2.")
                         .arg(name, module.name + kSuffix);
  return module;
}
