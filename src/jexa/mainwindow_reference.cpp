// The HTML command reference built from the script command list, and the
// Help entry that opens it.

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QUrl>

#include <iostream>
#include <string>

#include "jexa/mainwindow.h"
#include "jexa/reference.h"
#include "jx/script/universe.h"

QString MainWindow::_referenceFile(const char* name) {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral("./") +
         QStringLiteral("doc/ref/") + QString::fromLatin1(name);
}

void MainWindow::buildReference() {
  bool temporary = false;
  jx::Universe* universe = _beginListUniverse(&temporary);
  if (!universe) return;
  // The old page stays until the new one is complete.
  QSaveFile page(_referenceFile("reference.html"));
  if (!page.open(QIODevice::WriteOnly)) {
    std::cerr << "Whoops, can't open reference.html.";
    _endListUniverse(temporary);
    return;
  }
  std::string text;
  const bool built = referenceGuard([&] {
    // Western digits whatever the desktop's locale.
    const std::string date = QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd/MM/yyyy")).toStdString();
    const std::string templatePath = QFile::encodeName(_referenceFile("reference.tmpl")).toStdString();
    text = renderReference(universe->commandListByCategory(), date, templatePath);
  });
  _endListUniverse(temporary);
  if (!built) return;  // page unwritten: the old one stays
  // The engine's bytes as they are: UTF-8 stays UTF-8.
  page.write(text.data(), static_cast<qint64>(text.size()));
  if (!page.commit()) std::cerr << "Reference not built: " << page.errorString().toStdString() << "\n";
}

void MainWindow::openJexaReference() {
  const QString address = websiteAddress();
  if (address == _localWebsiteAddress()) {
    // The page on disk goes with the command list it was built from.
    const QFileInfo page(_referenceFile("reference.html"));
    const QFileInfo list(QCoreApplication::applicationDirPath() + QStringLiteral("/core/main.lua"));
    if (!page.exists() || (list.exists() && page.lastModified() < list.lastModified())) buildReference();
  }
  _openInBrowser(QUrl(address + QStringLiteral("reference.html")));
}
