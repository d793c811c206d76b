// Shared by the reference tests: the fixed places, commands lists, and the
// page checker.
#ifndef TESTS_JEXA_REFERENCE_SUPPORT_H
#define TESTS_JEXA_REFERENCE_SUPPORT_H

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>

#include <initializer_list>
#include <string>

#include "jexa/reference.h"
#include "jx/tmpl/html_template.h"
#include "jx/script/universe.h"

namespace reftest {

// As the window builds them: the parent of the program's folder, then doc/ref.
inline QString docRefFile(const char* name) {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/.././doc/ref/") + QString::fromLatin1(name);
}
inline std::string shippedTemplate() { return QFile::encodeName(docRefFile("reference.tmpl")).toStdString(); }

struct Row {
  const char* category;
  const char* name;
  const char* doc;
};

inline jx::Universe::CommandList commands(std::initializer_list<Row> rows) {
  jx::Universe::CommandList list;
  for (const Row& r : rows) list.push_back(jx::Universe::Command(r.category, r.name, r.doc));
  return list;
}

// The rows a hostile script could hand over.
inline jx::Universe::CommandList hostileCommands() {
  return commands({{"\"><img src=x onerror=alert(1)>", "<script>alert(1)</script>", "</p><script>\"q\" 'a' & b"},
                   {"math", "x.y", "caf\xC3\xA9 \xE2\x86\x92 ok"}});
}

struct Tidy {
  int code = -1;  // 0 clean, 1 warnings, 2 errors
  QString output;
};

/* tidy's verdict on an HTML file (quiet, errors and warnings only). */
inline Tidy tidy(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("tidy"), {QStringLiteral("-q"), QStringLiteral("-e"), path});
  Tidy t;
  if (!p.waitForFinished(120000)) {
    t.output = QStringLiteral("tidy did not run: ") + p.errorString();
    return t;
  }
  t.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  t.output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
  return t;
}

inline QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

/* Markup a command list must never bring into the page. */
inline void expectNoHostileMarkup(const QByteArray& page) {
  for (const char* bad : {"<script", "<img", "onerror=alert(1)>", "&amp;amp;", "&amp;lt;"})
    EXPECT_FALSE(page.contains(bad)) << bad;
}

}  // namespace reftest

#endif
