// The HTML command reference built from the script command list, and the
// Help entry that opens it.

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "jexa/filepath.h"
#include "jexa/mainwindow.h"
#include "jexa/reference.h"
#include "jx/common/filesizesignal.h"
#include "jx/script/universe.h"

namespace {

// What the window registers in every universe besides the core scripts'
// commands (setupAddSliderCallback), so their list cannot hold it.
jx::Universe::CommandList windowCommands() {
  jx::Universe::CommandList list;
  list.push_back(jx::Universe::Command(
      "universe", "add_slider",
      "add_slider{var = name, value = v, low = a, high = b}: a slider from low to high, set to value, in the Control "
      "dock; var is a string, value, low and high are numbers; each change of the slider sets the field var of the table "
      "the script's module returned (package.loaded[module][var], whatever global names the table), to six "
      "significant digits; usually called from setup(); the field changes at once, the model "
      "when update next reads it: at the next step while playing, at Play or Step while paused"));
  return list;
}

// A path as the user should look for it: absolute, without "..".
QString shown(const QString& path) { return QDir::toNativeSeparators(cleanFilePath(path)); }

}  // namespace

QString MainWindow::_referenceFile(const char* name) {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral("./") +
         QStringLiteral("doc/ref/") + QString::fromLatin1(name);
}

void MainWindow::buildReference() { _writeReference(); }

bool MainWindow::_writeReference() {
  bool temporary = false;
  jx::Universe* universe = _beginListUniverse(&temporary);
  if (!universe) return false;
  // The old page stays until the new one is complete.
  QSaveFile page(_referenceFile("reference.html"));
  if (!page.open(QIODevice::WriteOnly)) {
    const QString folder = shown(QFileInfo(page.fileName()).absolutePath());
    std::cerr << "Whoops, can't open reference.html. ";
    if (!QFileInfo(folder).isDir())
      std::cerr << "The folder " << folder.toUtf8().constData() << " is missing.\n";
    else
      std::cerr << shown(page.fileName()).toUtf8().constData() << " cannot be written: "
                << page.errorString().toUtf8().constData() << ".\n";
    _endListUniverse(temporary);
    return false;
  }
  const QString templateFile = _referenceFile("reference.tmpl");
  if (!QFileInfo::exists(templateFile)) {
    std::cerr << "Reference not built: the template " << shown(templateFile).toUtf8().constData()
              << " is missing.\n";
    _endListUniverse(temporary);
    return false;
  }
  std::string text;
  const bool built = referenceGuard([&] {
    // Western digits whatever the desktop's locale.
    const std::string date = QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd/MM/yyyy")).toStdString();
    const std::string templatePath = QFile::encodeName(templateFile).toStdString();
    text = renderReference(withCommands(universe->commandListByCategory(), windowCommands()), date, templatePath);
  });
  _endListUniverse(temporary);
  if (!built) return false;  // page unwritten: the old one stays
  // The engine's bytes as they are: UTF-8 stays UTF-8. A file-size limit
  // fails the page, not the program.
  jx::FileSizeSignalIgnored quiet;
  // A short write is no page: commit would put the cut one in place.
  const qint64 size = static_cast<qint64>(text.size());
  errno = 0;
  const bool whole = page.write(text.data(), size) == size && page.flush();
  // Qt words a failed buffered write as an unknown error; the system knows.
  const int reason = errno;
  if (whole && page.commit()) return true;
  const std::string why = !whole && reason != 0 ? std::strerror(reason) : page.errorString().toStdString();
  page.cancelWriting();
  std::cerr << "Reference not built: " << why << "\n";
  return false;
}

void MainWindow::openJexaReference() {
  const QString address = websiteAddress();
  if (address == _localWebsiteAddress()) {
    // The page on disk goes with the command list it was built from.
    const QFileInfo page(_referenceFile("reference.html"));
    const QFileInfo list(QCoreApplication::applicationDirPath() + QStringLiteral("/core/main.lua"));
    if (!page.exists() || (list.exists() && page.lastModified() < list.lastModified())) _writeReference();
    // Said why it is not there; a page that does not exist is named nowhere.
    if (!QFileInfo::exists(page.filePath())) return;
  }
  _openInBrowser(QUrl(address + QStringLiteral("reference.html")));
}
