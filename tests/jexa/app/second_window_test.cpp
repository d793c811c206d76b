// New Window starts a second Jexa process on the same settings store: what
// each window writes back at exit when the other has reset the store.
#include <QProcess>
#include <QSettings>

#include <cstdio>

#include "jexa/app/app_fixture.h"

using apptest::BoxAnswerer;

namespace {

const char* const kReady = "second window ready\n";
const char* const kChangesVariable = "JEXA_SECOND_WINDOW_TOGGLES";

QSettings& store() {
  static QSettings s(QStringLiteral("VarnholmUniversity"), QStringLiteral("Jexa"));
  s.sync();
  return s;
}

// Runs only inside the process the test below starts: a window built and
// shown as main does it, which toggles the actions it is told to, says it is
// ready on C stderr (never captured), and closes when a line arrives.
TEST(SecondWindowChild, DISABLED_Run) {
  QSettings settings(QStringLiteral("VarnholmUniversity"), QStringLiteral("Jexa"));
  MainWindow window;
  if (settings.value(QStringLiteral("window/maximised"), false).toBool())
    window.showMaximized();
  else
    window.show();
  for (const QString& name : QString::fromLatin1(qgetenv(kChangesVariable)).split(' ', Qt::SkipEmptyParts))
    apptest::action(window, name.toLatin1().constData())->trigger();
  std::fputs(kReady, stderr);
  std::fflush(stderr);
  char line[16];
  ASSERT_NE(std::fgets(line, sizeof line, stdin), nullptr);
  EXPECT_TRUE(window.close());
}

TEST_F(WindowTest, AResetHoldsForWhatASecondWindowLeftAlone) {
  struct Case {
    const char* toggles;  // what the second window changes
    const char* keys;     // what the store holds at the end
    bool showLineNumbers;
    bool hasLighting;
  } cases[] = {
      {"", "editor/showLineNumbers window/maximised", true, false},
      {"actionToggleLighting actionShowLineNumbers", "editor/showLineNumbers view/lighting window/maximised", false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toggles);
    // An earlier session left options that are not the defaults.
    mWindow.reset();
    store().clear();
    store().setValue(QStringLiteral("window/maximised"), true);
    store().setValue(QStringLiteral("editor/showLineNumbers"), true);
    store().setValue(QStringLiteral("view/ground"), true);
    store().setValue(QStringLiteral("view/bgsky"), QColor(1, 2, 3));
    store().sync();
    mWindow.reset(new MainWindow());
    w().show();

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChangesVariable), QString::fromLatin1(c.toggles));
    second.setProcessEnvironment(env);
    second.setReadChannel(QProcess::StandardError);
    second.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=SecondWindowChild.*", "--gtest_also_run_disabled_tests"});
    QByteArray said;
    while (!said.contains(kReady) && second.waitForReadyRead(240000)) said += second.readAllStandardError();
    ASSERT_TRUE(said.contains(kReady)) << said.constData() << second.readAllStandardOutput().constData();

    // The first window, shown normal, resets and goes.
    {
      BoxAnswerer answer{QMessageBox::Ok};
      ASSERT_TRUE(apptest::exitsEventLoop([&] { w().resetToFactorySettings(); }));
    }
    mWindow.reset();

    second.write("close\n");
    second.closeWriteChannel();
    ASSERT_TRUE(second.waitForFinished(240000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().constData()
                                    << second.readAllStandardError().constData();

    // The reset's keys as the first window wrote them, and the second
    // window's own changes.
    EXPECT_EQ(store().allKeys().join(' ').toStdString(), c.keys);
    EXPECT_FALSE(store().value(QStringLiteral("window/maximised")).toBool());
    EXPECT_EQ(store().value(QStringLiteral("editor/showLineNumbers")).toBool(), c.showLineNumbers);
    EXPECT_FALSE(store().value(QStringLiteral("view/lighting"), false).toBool());

    // The next start shows it.
    mWindow.reset(new MainWindow());
    JXView* view = apptest::child<JXView>(w(), "jxview");
    EXPECT_FALSE(view->mDrawGround);
    EXPECT_EQ(view->getBackgroundSkyColour(), QColor(16, 16, 16));
    EXPECT_EQ(view->mLighting, !c.hasLighting);
    EXPECT_EQ(act("actionShowLineNumbers")->isChecked(), c.showLineNumbers);
  }
  mView = nullptr;
}

}  // namespace
