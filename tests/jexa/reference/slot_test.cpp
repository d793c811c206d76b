// The window's reference command and the Help entry that opens the page:
// which universe gives the list, what a failure leaves behind, and what a
// script's own list can do to the page.
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "jexa/app/app_fixture.h"
#include "jexa/reference/reference_support.h"
#include "support/fileconditions.h"

using reftest::bytesOf;
using reftest::docRefFile;
using reftest::writeBytes;

/* Records each address opened, with the page's bytes at that moment. */
class PageOpener : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
  QList<QByteArray> pages;
 public slots:
  void open(const QUrl& url) {
    urls << url;
    QFile page(docRefFile("reference.html"));
    pages << (page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray("<missing>"));
  }
};

namespace {

/* Keeps new files out of a folder while it lives, as a folder without write
   permission does (for root, which ignores permissions: the immutable flag). */
class LockedFolder {
 public:
  explicit LockedFolder(const QString& dir) : mDir(dir) {
    if (geteuid() != 0)
      mLocked = QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    else
      mLocked = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), dir}) == 0;
  }
  ~LockedFolder() { unlock(); }
  void unlock() {
    if (!mLocked) return;
    if (geteuid() != 0)
      QFile::setPermissions(mDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    else
      QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), mDir});
    mLocked = false;
  }
  bool locked() const { return mLocked; }

 private:
  QString mDir;
  bool mLocked = false;
};

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const char* const kHostileScript =
    "local m = {}\n"
    "function m.setup()\n"
    "  command_list_by_category = function()\n"
    "    return {\n"
    "      { category = '\"><img src=x onerror=alert(1)>', name = '<script>alert(1)</script>',\n"
    "        docstring = '</p><script>\"q\" \\'a\\' & b' },\n"
    "      { category = 'math', name = 'x.y', docstring = 'caf\\195\\169 \\226\\134\\146 ok' },\n"
    "    }\n"
    "  end\n"
    "end\n"
    "function m.update() end\n"
    "return m\n";

class ReferenceSlot : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    mTemplate = bytesOf(templatePath());
    ASSERT_TRUE(mTemplate.contains("CATEGORIES1"));
    QFile::remove(pagePath());
  }
  void TearDown() override {
    writeBytes(templatePath(), mTemplate);
    QFile::remove(pagePath());
    WindowTest::TearDown();
  }

  static QString pagePath() { return docRefFile("reference.html"); }
  static QString templatePath() { return docRefFile("reference.tmpl"); }
  // A path as the messages give it: absolute and clean.
  static std::string shown(const QString& path) { return QDir::cleanPath(path).toStdString(); }
  static std::string shownPage() { return shown(pagePath()); }

  // What one build writes to std::cerr.
  std::string build() {
    apptest::CerrCapture cerr;
    w().buildReference();
    return cerr.text();
  }
  void unloadScript() {
    act("actionClose")->trigger();
    ASSERT_EQ(universe(), nullptr);
  }

  QByteArray mTemplate;
};

TEST_F(ReferenceSlot, TheLoadedUniverseStaysElseATemporaryOneComesAndGoes) {
  ASSERT_EQ(state(), MainWindow::STATE_LOADED);
  jx::Universe* loaded = universe();
  EXPECT_EQ(build(), "");
  EXPECT_EQ(universe(), loaded);
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  EXPECT_TRUE(bytesOf(pagePath()).contains("<code>noise</code>"));

  unloadScript();
  QFile::remove(pagePath());
  apptest::CerrCapture cerr;
  act("action_Reference")->trigger();  // Help > Dev: BuildHTMLRef()
  EXPECT_EQ(cerr.text(), "");
  EXPECT_EQ(universe(), nullptr);
  const QByteArray page = bytesOf(pagePath());
  EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
  EXPECT_TRUE(page.contains("<code>jx.mesh.load</code>"));
  EXPECT_TRUE(page.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toLatin1()));
}

TEST_F(ReferenceSlot, AnUnwritableFolderSaysWhoopsBeforeTheTemplateIsRead) {
  ASSERT_TRUE(writeBytes(pagePath(), "old page"));
  ASSERT_TRUE(writeBytes(templatePath(), "<TMPL_VAR NAME=123>"));  // read, it would be reported
  for (bool loaded : {true, false}) {
    if (!loaded) unloadScript();
    jx::Universe* before = universe();
    std::string err;
    {
      LockedFolder lock(QFileInfo(pagePath()).absolutePath());
      if (!lock.locked()) GTEST_SKIP() << "this machine cannot keep files out of a folder";
      err = build();
    }
    // One line that names the page and why; no template error.
    const std::string lead = "Whoops, can't open reference.html. " + shownPage() + " cannot be written: ";
    EXPECT_EQ(err.rfind(lead, 0), 0u) << err;
    EXPECT_GT(err.size(), lead.size() + 2) << err;  // with the reason
    EXPECT_TRUE(endsWith(err, ".\n")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(bytesOf(pagePath()), QByteArray("old page")) << loaded;
    EXPECT_EQ(universe(), before) << loaded;
    EXPECT_EQ(QDir(QFileInfo(pagePath()).absolutePath()).entryList(QDir::Files).size(), 2) << loaded;
  }
}

TEST_F(ReferenceSlot, ABrokenTemplateIsOneLineAndTheOldPageStays) {
  const std::string tmpl = QFile::encodeName(templatePath()).toStdString();
  const struct {
    const char* text;  // null: no template at all
    std::string report;
  } cases[] = {
      {"a\n<TMPL_VAR NAME=123>\n", "Malformed tag (" + tmpl + ", line 2): Could not parse tag"},
      {"<TMPL_LOOP x>\n", "Block not terminated (" + tmpl + ", line 1): 'X' not terminated"},
      {"</TMPL_IF>\n", "Unmatched tag (" + tmpl + ", line 1): Unmatched 'IF' tag"},
      {"<TMPL_INCLUDE NAME=\"gone.tmpl\">", "Could not open file for reading (" + tmpl + ")"},
      {nullptr, "the template " + shown(templatePath()) + " is missing."},
  };
  ASSERT_TRUE(writeBytes(pagePath(), "old page"));
  for (bool loaded : {true, false}) {
    if (!loaded) unloadScript();
    jx::Universe* before = universe();
    for (const auto& c : cases) {
      if (c.text)
        ASSERT_TRUE(writeBytes(templatePath(), c.text));
      else
        ASSERT_TRUE(QFile::remove(templatePath()));
      EXPECT_EQ(build(), "Reference not built: " + c.report + "\n");
      EXPECT_EQ(bytesOf(pagePath()), QByteArray("old page")) << c.report;
      EXPECT_EQ(universe(), before) << c.report;
    }
  }
  EXPECT_EQ(QDir(QFileInfo(pagePath()).absolutePath()).entryList(QDir::Files).size(), 1);  // no leftovers
  EXPECT_NE(state(), MainWindow::STATE_ERROR);
}

/* A page past the process's file-size limit is not built, the old one
   stays, and the window goes on: the limit's signal would end it with
   every unsaved tab. */
TEST_F(ReferenceSlot, AFileSizeLimitLeavesTheOldPageAndTheWindow) {
  ASSERT_TRUE(writeBytes(pagePath(), "old page"));
  const QDir folder(QFileInfo(pagePath()).absolutePath());
  const QStringList files = folder.entryList(QDir::Files);
  std::string said;
  {
    jxtest::FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.set());
    said = build();
  }
  EXPECT_EQ(said, "Reference not built: " + std::string(std::strerror(EFBIG)) + "\n");
  EXPECT_EQ(bytesOf(pagePath()), QByteArray("old page"));
  EXPECT_EQ(folder.entryList(QDir::Files), files);  // no leftovers
  EXPECT_EQ(build(), "");
}

TEST_F(ReferenceSlot, AScriptsOwnHostileListGivesASafePage) {
  QWidget* tab = openScript("ref_hostile", kHostileScript);
  mEditors->setCurrentWidget(tab);
  w().makeCurrentScriptActive();
  ASSERT_EQ(state(), MainWindow::STATE_LOADED);
  EXPECT_EQ(build(), "");
  const QByteArray page = bytesOf(pagePath());
  reftest::expectNoHostileMarkup(page);
  EXPECT_TRUE(page.contains("&lt;/p&gt;&lt;script&gt;\"q\" 'a' &amp; b")) << page.toStdString();
  EXPECT_TRUE(page.contains("caf\xC3\xA9 \xE2\x86\x92 ok"));  // UTF-8 bytes as the script gave them
  EXPECT_TRUE(page.contains("id=\"math-xdoty\""));
  const reftest::Tidy verdict = reftest::tidy(pagePath());
  EXPECT_GE(verdict.code, 0) << verdict.output.toStdString();
  EXPECT_LT(verdict.code, 2) << verdict.output.toStdString();
}

TEST_F(ReferenceSlot, JexaReferenceBuildsAMissingOrStalePageFirst) {
  PageOpener opener;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &opener, "open");
  auto setModified = [](const QDateTime& when) {
    QFile f(pagePath());
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
  };

  act("actionJexa_Reference")->trigger();  // missing: built, then opened
  ASSERT_TRUE(writeBytes(pagePath(), "stale page"));
  ASSERT_TRUE(setModified(QDateTime(QDate(2000, 1, 1), QTime(0, 0))));
  act("actionJexa_Reference")->trigger();  // older than the command list: built again
  ASSERT_TRUE(writeBytes(pagePath(), "fresh page"));
  ASSERT_TRUE(setModified(QDateTime::currentDateTime().addSecs(3600)));
  act("actionJexa_Reference")->trigger();  // newer: opened as it is
  QFile::remove(pagePath());
  QSettings(QStringLiteral("VarnholmUniversity"), QStringLiteral("Jexa"))
      .setValue(QStringLiteral("help/website"), QStringLiteral("https://jexa.example/"));
  act("actionJexa_Reference")->trigger();  // elsewhere: opened without a build

  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(opener.urls.size(), 4);
  const QUrl local =
      QUrl::fromLocalFile(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../doc/ref/reference.html"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(opener.urls[i], local) << i;
  EXPECT_TRUE(opener.pages[0].contains("<code>noise</code>"));
  EXPECT_TRUE(opener.pages[1].contains("<code>noise</code>"));
  EXPECT_EQ(opener.pages[2], QByteArray("fresh page"));
  EXPECT_EQ(opener.urls[3], QUrl(QStringLiteral("https://jexa.example/reference.html")));
  EXPECT_EQ(opener.pages[3], QByteArray("<missing>"));
}

/* add_slider is registered by the window, not by the core scripts, and has
   its entry on the page all the same: under the universe, with its fields. */
TEST_F(ReferenceSlot, ThePageHasAnEntryForAddSlider) {
  EXPECT_EQ(build(), "");
  const std::string page = bytesOf(pagePath()).toStdString();
  const std::size_t entry = page.find("id=\"universe-" + tmpl::rfc1738_encode("add_slider") + "\"");
  ASSERT_NE(entry, std::string::npos) << page;
  // Inside the universe's section, not a section of its own.
  const std::size_t section = page.rfind("<section", entry);
  ASSERT_NE(section, std::string::npos);
  const std::size_t heading = page.find("<h2>", section);
  EXPECT_EQ(page.compare(heading, 17, "<h2>universe</h2>"), 0) << page.substr(heading, 40);
  EXPECT_EQ(page.find("<h2>universe</h2>"), page.rfind("<h2>universe</h2>"));
  const std::size_t end = page.find("</div>\n</div>", entry);
  ASSERT_NE(end, std::string::npos);
  const std::string text = page.substr(entry, end - entry);
  EXPECT_NE(text.find("<code>add_slider</code>"), std::string::npos) << text;
  for (const char* field : {"var", "value", "low", "high", "string", "numbers", "package.loaded[module][var]",
                            "six significant digits"})
    EXPECT_NE(text.find(field), std::string::npos) << field << " in " << text;
}

/* When the page cannot be written, Help > Jexa Reference says what was
   missing, on lines of their own, and names no page; the desktop is not
   asked to open one. */
TEST_F(ReferenceSlot, AnUnwrittenPageIsNamedNowhere) {
  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  ASSERT_NE(console, nullptr);
  static int opened;
  opened = 0;
  struct Restore {
    bool (*desktop)(const QUrl&);
    ~Restore() { MainWindow::sOpenUrl = desktop; }
  } restore{MainWindow::sOpenUrl};
  MainWindow::sOpenUrl = [](const QUrl&) {
    ++opened;
    return false;
  };
  auto said = [&] {
    const int before = console->text().size();
    act("actionJexa_Reference")->trigger();
    return console->text().mid(before).toStdString();
  };

  ASSERT_TRUE(QFile::remove(templatePath()));
  EXPECT_EQ(said(), "Reference not built: the template " + shown(templatePath()) + " is missing.\n");
  EXPECT_FALSE(QFileInfo::exists(pagePath()));
  writeBytes(templatePath(), mTemplate);

  const QString folder = QFileInfo(pagePath()).absolutePath();
  const QString moved = folder + QStringLiteral(".moved");
  ASSERT_TRUE(QDir().rename(folder, moved));
  const std::string missing = said();
  ASSERT_TRUE(QDir().rename(moved, folder));
  EXPECT_EQ(missing, "Whoops, can't open reference.html. The folder " + shown(folder) + " is missing.\n");

  {
    LockedFolder lock(folder);
    if (lock.locked()) {
      const std::string locked = said();
      EXPECT_EQ(locked.rfind("Whoops, can't open reference.html. " + shownPage() + " cannot be written: ", 0), 0u)
          << locked;
      EXPECT_EQ(std::count(locked.begin(), locked.end(), '\n'), 1) << locked;
      EXPECT_TRUE(endsWith(locked, ".\n")) << locked;
    }
  }
  EXPECT_EQ(opened, 0);

  // Written, it is named.
  EXPECT_EQ(said(), "Could not open a browser; the page is at " + shownPage() + "\n");
  EXPECT_EQ(opened, 1);
}

}  // namespace

#include "slot_test.moc"
