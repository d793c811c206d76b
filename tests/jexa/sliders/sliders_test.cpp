// Script sliders: add_slider from a script's setup, the Control dock's rows,
// the commands sent back to the script's module, Reset and Reload.
#include <QDockWidget>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QToolBar>

#include <lua.hpp>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "jexa/editor/editor_fixture.h"

namespace {

class SliderTest : public WindowTest {
 protected:
  QDockWidget* dock() const { return MainWindowTestAccess::controlDock(*mWindow); }
  QList<QSlider*> sliders() const { return dock()->findChildren<QSlider*>(); }
  QGridLayout* grid() const {
    for (QWidget* wdg : dock()->findChildren<QWidget*>())
      if (auto* g = qobject_cast<QGridLayout*>(wdg->layout())) return g;
    return nullptr;
  }
  // The row whose name label reads name, as (name label, slider, value label).
  QSlider* slider(const char* name, QLabel** value = nullptr) const {
    QGridLayout* g = grid();
    for (int r = 0; g && r < g->rowCount(); ++r) {
      QLayoutItem* n = g->itemAtPosition(r, 0);
      auto* label = n ? qobject_cast<QLabel*>(n->widget()) : nullptr;
      if (label && label->text() == QString::fromUtf8(name)) {
        if (value) *value = qobject_cast<QLabel*>(g->itemAtPosition(r, 2)->widget());
        return qobject_cast<QSlider*>(g->itemAtPosition(r, 1)->widget());
      }
    }
    return nullptr;
  }
  QString valueText(const char* name) const {
    QLabel* l = nullptr;
    return slider(name, &l) && l ? l->text() : QString("<none>");
  }
  // package.loaded[module][field] of the loaded universe; NaN when absent.
  double field(const char* module, const char* key) const {
    if (!universe()) return NAN;
    lua_State* L = universe()->luaState();
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_getfield(L, -1, module);
    double v = NAN;
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, key);
      if (lua_type(L, -1) == LUA_TNUMBER) v = lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 3);
    return v;
  }
  QString console() const {
    auto* e = mWindow->findChild<QsciScintilla*>(QStringLiteral("console"));
    return e ? e->text() : QString();
  }
  // A new window in place of the fixture's: one window, one capture at a time.
  void freshWindow() {
    mWindow.reset();
    mWindow.reset(new MainWindow());
    mView = apptest::child<JXView>(*mWindow, "jxview");
    mEditors = apptest::child<QTabWidget>(*mWindow, "editors");
  }
  // The window shown where a user has it.
  void showWindow(const QRect& where) {
    w().setGeometry(where);
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  }
  // Where a widget is on the screen.
  static QRect onScreen(const QWidget* wdg) { return QRect(wdg->mapToGlobal(QPoint(0, 0)), wdg->size()); }
  QScrollArea* rowsArea() const { return dock()->findChild<QScrollArea*>(); }
  // Where the slider's style draws its handle for position (by default the
  // slider's own).
  static QRect handleRect(const QSlider* s, int position) {
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = opt.sliderValue = position;
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
  }
  static QRect handleRect(const QSlider* s) { return handleRect(s, s->value()); }
  // How far along its groove the handle is drawn: 0 at the left end, 1 at
  // the right.
  static double handleFraction(const QSlider* s) {
    const int left = handleRect(s, s->minimum()).center().x(), right = handleRect(s, s->maximum()).center().x();
    EXPECT_GT(right - left, 50) << "a slider too narrow to tell";
    if (right <= left) return NAN;
    return double(handleRect(s).center().x() - left) / (right - left);
  }
  // A module returning a local table whose setup runs body.
  void load(const char* module, const std::string& body) {
    std::string text = "local M = {}\nfunction M.setup()\n" + body + "\nend\nfunction M.update(dt) end\nreturn M\n";
    openScript(module, text.c_str());
    mWindow->makeCurrentScriptActive();
  }
  // The name of the i-th of many sliders.
  static std::string many(int i) { return "v" + std::to_string(i); }
  // A tall window, and sixty sliders v0 to v59 of 0.5 on 0..1 in its dock.
  void loadSixty(const char* module) {
    showWindow(QRect(0, 0, 1024, 1100));
    std::string body;
    for (int i = 0; i < 60; ++i) body += "add_slider{var='" + many(i) + "', value=0.5, low=0, high=1}\n";
    load(module, body);
    ASSERT_NE(universe(), nullptr) << console().toStdString();
    ASSERT_EQ(sliders().size(), 60);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock()));
  }
};

TEST_F(SliderTest, SliderFollowsScaleRuleAndSetsModuleField) {
  EXPECT_TRUE(dock()->isHidden());
  load("sl", "add_slider{var='x', value=0.5, low=0, high=1}");
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  EXPECT_FALSE(dock()->isHidden());
  QSlider* s = slider("x");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->orientation(), Qt::Horizontal);
  EXPECT_EQ(s->minimum(), 0);
  EXPECT_EQ(s->maximum(), 10);  // d = 1: ten positions per unit
  EXPECT_EQ(s->value(), 5);
  EXPECT_EQ(valueText("x"), "0.5");
  EXPECT_EQ(field("sl", "x"), 0.5);

  s->setValue(7);
  EXPECT_DOUBLE_EQ(field("sl", "x"), 0.7);
  EXPECT_EQ(valueText("x"), "0.7");

  dock()->findChild<QPushButton*>()->click();  // Reset
  EXPECT_EQ(s->value(), 5);
  EXPECT_EQ(field("sl", "x"), 0.5);
}

TEST_F(SliderTest, ScaleAndRangeTable) {
  load("sc",
       "add_slider{var='half', value=0.25, low=0, high=0.5}\n"
       "add_slider{var='five', value=1, low=0, high=5}\n"
       "add_slider{var='fifty', value=1, low=0, high=50}\n"
       "add_slider{var='big', value=1, low=0, high=500}\n"
       "add_slider{var='flat', value=2, low=2, high=2}\n"
       "add_slider{var='neg', value=0, low=-0.555, high=0}\n"
       "add_slider{var='huge', value=0, low=-1e300, high=1e300}\n");
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  struct Row {
    const char* name;
    int min, max, pos;
  } rows[] = {
      {"half", 0, 50, 25},  {"five", 0, 50, 10},    {"fifty", 0, 5000, 100},
      {"big", 0, 500000, 1000}, {"flat", 200, 200, 200}, {"neg", -55, 0, 0},  // cut toward zero
      {"huge", -1000000000, 1000000000, 0},  // a coarser power of ten keeps both ends
  };
  for (const Row& r : rows) {
    QSlider* s = slider(r.name);
    ASSERT_NE(s, nullptr) << r.name;
    EXPECT_EQ(s->minimum(), r.min) << r.name;
    EXPECT_EQ(s->maximum(), r.max) << r.name;
    EXPECT_EQ(s->value(), r.pos) << r.name;
  }
  EXPECT_EQ(sliders().size(), 7);
  EXPECT_EQ(field("sc", "half"), 0.25);
}

/* The handle is drawn where the value stands, over ranges of every width,
   and a position taken by dragging sends the value it shows. Ranges wider
   than the integer range in positions (each end within it) drew the handle
   at the left end whatever the value: the style measures max - min in an
   int. */
TEST_F(SliderTest, TheHandleStandsWhereTheValueIs) {
  const struct {
    const char* var;
    const char* range;
    double low, high, at;  // at: where the default stands, 0 to 1
  } rows[] = {
      {"w", "value=1e9, low=-2e9, high=2e9", -2e9, 2e9, 0.75},
      {"z", "value=0, low=-2e9, high=2e9", -2e9, 2e9, 0.5},
      {"far", "value=0, low=-1.5e308, high=1.5e308", -1.5e308, 1.5e308, 0.5},
      {"g", "value=1e9, low=-1e9, high=1e9", -1e9, 1e9, 1},
      {"h", "value=0, low=-1e300, high=1e300", -1e300, 1e300, 0.5},
      {"up", "value=4e9, low=1e9, high=5e9", 1e9, 5e9, 0.75},
  };
  showWindow(QRect(0, 0, 1024, 768));
  std::string body;
  for (const auto& r : rows) body += std::string("add_slider{var='") + r.var + "', " + r.range + "}\n";
  load("hd", body);
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.var);
    QSlider* s = slider(r.var);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(handleFraction(s), r.at, 0.02);
    // Dragged a quarter of the way: the position the style gives for it.
    s->setValue(QStyle::sliderValueFromPosition(s->minimum(), s->maximum(), 1, 4));
    EXPECT_NEAR(handleFraction(s), 0.25, 0.02);
    const double quarter = 0.75 * r.low + 0.25 * r.high;
    EXPECT_NEAR(field("hd", r.var), quarter, 1e-5 * (0.5 * r.high - 0.5 * r.low));
  }
}

/* A value label shows every value its slider can take whole, at the ends
   and in between, exponents included, and labels of ordinary ranges keep
   the width of "000000"; no groove changes width as values move, so a
   handle stays under the mouse. Alone in the dock, -2e9..2e9 used to show
   "-1.53757e" for -1537570000; among other rows, the grooves shrank as the
   labels grew. A range that a Reload widens holds the same. */
TEST_F(SliderTest, AValueLabelShowsEveryValueWholeAndNoGrooveMoves) {
  struct Row {
    const char* var;
    const char* range;
    bool ordinary;
  };
  const std::vector<Row> alone{{"x", "value=0, low=-2e9, high=2e9", false}},
      among{
          {"x", "value=0, low=-2e9, high=2e9", false},
          {"b", "value=1e9, low=0, high=3e9", false},
          {"t", "value=-9.87654e-05, low=-1e-4, high=1e-4", false},
          {"u", "value=0.5, low=0, high=1", true},
          {"ten", "value=5, low=0, high=10", true},
      };
  auto groove = [](const QSlider* s) {
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = opt.sliderValue = s->value();
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, s).width();
  };
  // The module's text, the ordinary ranges replaced by widened.
  auto script = [](const std::vector<Row>& rows, const char* widened) {
    std::string body;
    for (const auto& r : rows)
      body += std::string("add_slider{var='") + r.var + "', " + (r.ordinary && widened ? widened : r.range) + "}\n";
    return body;
  };
  for (const std::vector<Row>* rows : {&alone, &among}) {
    const std::string layout = rows == &alone ? "alone" : "among others";
    freshWindow();
    showWindow(QRect(0, 0, 1024, 768));
    load("lb", script(*rows, nullptr));
    ASSERT_NE(universe(), nullptr) << console().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock()));
    QCoreApplication::processEvents();

    std::map<std::string, int> grooves;
    auto takeGrooves = [&] {
      for (const auto& r : *rows) grooves[r.var] = groove(slider(r.var));
    };
    auto expectWholeAndStill = [&](const std::string& when) {
      for (const auto& r : *rows) {
        QLabel* label = nullptr;
        QSlider* s = slider(r.var, &label);
        ASSERT_TRUE(s && label) << r.var;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << layout << ", " << when << ": " << r.var << " shows " << label->text().toStdString();
        EXPECT_EQ(groove(s), grooves[r.var]) << layout << ", " << when << ": " << r.var;
      }
    };
    // Each slider at its ends and between them, at positions of many digits.
    auto moveAll = [&](const char* phase) {
      for (const auto& r : *rows) {
        QSlider* s = slider(r.var);
        std::vector<int> at{s->minimum(), s->maximum()};
        for (int i = 1; i < 17; ++i) at.push_back(s->minimum() + int(double(s->maximum() - s->minimum()) * i / 17));
        if (s->minimum() == -200000000) at.push_back(-153757000);  // -1537570000
        for (int p : at) {
          s->setValue(p);
          QCoreApplication::processEvents();
          expectWholeAndStill(std::string(phase) + ", " + r.var + " at " + std::to_string(p));
        }
      }
    };
    takeGrooves();
    expectWholeAndStill("at load");
    const int zeros = QFontMetrics(slider("x")->font()).tightBoundingRect(QStringLiteral("000000")).width();
    for (const auto& r : *rows) {
      QLabel* label = nullptr;
      slider(r.var, &label);
      if (r.ordinary) {
        EXPECT_EQ(label->minimumWidth(), zeros) << r.var;
      }
    }
    moveAll("loaded");

    const std::string widened = "local M = {}\nfunction M.setup()\n" + script(*rows, "value=0, low=-4e9, high=4e9") +
                                "end\nfunction M.update(dt) end\nreturn M\n";
    apptest::writeFile(scriptPath("lb"), widened.c_str());
    mWindow->reload();
    ASSERT_NE(universe(), nullptr) << console().toStdString();
    QCoreApplication::processEvents();
    takeGrooves();
    expectWholeAndStill("reloaded");
    moveAll("widened");
  }
}

/* A default at the range's start arrives as any other: the slider's
   position does not change, but the script has the default and the label
   shows it. It used to send nothing and read "0". */
TEST_F(SliderTest, DefaultAtRangeStartArrives) {
  load("st", "M.y = 42\nadd_slider{var='y', value=1, low=1, high=5}");
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  EXPECT_EQ(slider("y")->value(), 10);
  EXPECT_EQ(valueText("y"), "1");
  EXPECT_EQ(field("st", "y"), 1);
  slider("y")->setValue(25);
  EXPECT_EQ(field("st", "y"), 2.5);
}

/* The script's own default reaches it exactly, at load and on a Reload of
   a slider the user has not moved, and the label shows it; the handle
   stands at the nearest position. Each slider reaches both ends of its
   range in at least ten steps, and once moved, Reload sends the moved
   value. These used to arrive cut to a position (0.35 as 0.3, 2.75 as
   2.7), clamped to the integer range (5e6 as 2147480, no higher than
   2.14748e+06), or never (a range under 0.01 had no positions). */
TEST_F(SliderTest, DefaultsArriveExactlyAndRangesAreReachedWhole) {
  const struct {
    const char* var;
    double value, low, high;
    const char* label;
  } rows[] = {
      {"a", 0.35, 0, 1, "0.35"},
      {"b", 2.75, 0, 5, "2.75"},
      {"c", 5e6, 0, 1e7, "5e+06"},
      {"e", 0.003, 0, 0.005, "0.003"},
      {"f", 0.1, 0, 0.29, "0.1"},  // 0.29 * 100 is a hair under 29
  };
  std::string body;
  for (const auto& r : rows)
    body += std::string("add_slider{var='") + r.var + "', value=" + QString::number(r.value, 'g', 17).toStdString() +
            ", low=" + QString::number(r.low, 'g', 17).toStdString() +
            ", high=" + QString::number(r.high, 'g', 17).toStdString() + "}\n";
  load("df", body);
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  auto expectDefaults = [&](const char* when) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(when) + " " + r.var);
      QSlider* s = slider(r.var);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(field("df", r.var), r.value);
      EXPECT_EQ(valueText(r.var), r.label);
      const double perUnit = (s->maximum() - s->minimum()) / (r.high - r.low);
      EXPECT_LE(std::fabs(s->value() - r.value * perUnit), 0.5) << s->value();
    }
  };
  expectDefaults("at load");
  mWindow->reload();
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  expectDefaults("reloaded unmoved");

  for (const auto& r : rows) {
    SCOPED_TRACE(r.var);
    QSlider* s = slider(r.var);
    EXPECT_GE(s->maximum() - s->minimum(), 10);
    s->setValue(s->minimum());
    EXPECT_EQ(field("df", r.var), r.low);
    s->setValue(s->maximum());
    EXPECT_EQ(field("df", r.var), r.high);
    EXPECT_EQ(valueText(r.var), QString::number(r.high));
  }
  mWindow->reload();
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  for (const auto& r : rows) EXPECT_EQ(field("df", r.var), r.high) << r.var;
  dock()->findChild<QPushButton*>()->click();  // Reset: back to the defaults
  expectDefaults("reset");
  mWindow->reload();
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  expectDefaults("reset, reloaded");
}

TEST_F(SliderTest, ResetSendsExactDefaultsRoundedToSixDigits) {
  load("rs",
       "add_slider{var='p', value=0.123456789, low=0, high=1}\n"
       "add_slider{var='out', value=3, low=0, high=1}");
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  slider("p")->setValue(9);
  slider("out")->setValue(0);
  EXPECT_DOUBLE_EQ(field("rs", "p"), 0.9);
  dock()->findChild<QPushButton*>()->click();
  EXPECT_EQ(slider("p")->value(), 1);
  EXPECT_EQ(field("rs", "p"), 0.123457);
  EXPECT_EQ(valueText("p"), "0.123457");
  EXPECT_EQ(slider("out")->value(), 10);  // the nearest end
  EXPECT_EQ(field("rs", "out"), 3);       // but the exact default
}

TEST_F(SliderTest, ReloadKeepsTunedPositionsAndTakesNewRanges) {
  load("rl",
       "add_slider{var='x', value=0.5, low=0, high=1}\n"
       "add_slider{var='z', value=0.5, low=0, high=1}");
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  QSlider* x = slider("x");
  QSlider* z = slider("z");
  x->setValue(8);
  z->setValue(8);

  // Unchanged parameters: the fresh script gets the tuned value.
  mWindow->reload();
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  EXPECT_EQ(slider("x"), x);
  EXPECT_EQ(x->value(), 8);
  EXPECT_DOUBLE_EQ(field("rl", "x"), 0.8);
  EXPECT_EQ(valueText("x"), "0.8");

  // A changed range: same row and slider, new range and default.
  apptest::writeFile(scriptPath("rl"),
                     "local M = {}\nfunction M.setup()\n"
                     "add_slider{var='x', value=0.5, low=0, high=1}\n"
                     "add_slider{var='z', value=1.5, low=0, high=2}\n"
                     "end\nfunction M.update(dt) end\nreturn M\n");
  mWindow->reload();
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  EXPECT_EQ(slider("z"), z);
  EXPECT_EQ(z->maximum(), 20);
  EXPECT_EQ(z->value(), 15);
  EXPECT_EQ(field("rl", "z"), 1.5);
  EXPECT_DOUBLE_EQ(field("rl", "x"), 0.8);
  EXPECT_EQ(sliders().size(), 2);
  z->setValue(3);  // still connected
  EXPECT_DOUBLE_EQ(field("rl", "z"), 0.3);

  // Another script made active removes every slider.
  load("other", "");
  EXPECT_TRUE(sliders().isEmpty());
  EXPECT_EQ(grid()->count(), 0);
  EXPECT_TRUE(console().contains("Resetting sliders\n"));
}

TEST_F(SliderTest, ParameterErrors) {
  struct Case {
    const char* call;
    const char* message;  // expected in the console
    bool loads;           // false: a script error fails the load
    bool showsDock;
  } cases[] = {
      {"add_slider{var='a', value=0.5, low=0}", "add_slider needs the following params: \"var\", \"value\", \"low\", \"high\"\n", true, true},
      {"add_slider{var='a', value=0.5, low=0, high=false}", "add_slider needs the following params", true, true},
      {"add_slider{var='a', value=0.5, low=1, high=0}", "add_slider parameter error (high < low)", true, true},
      {"add_slider{var=1, value=0.5, low=0, high=1}", "unable to make cast", false, true},
      {"add_slider{var='a', value='0.5', low=0, high=1}", "unable to make cast", false, true},
      {"add_slider{var='a', value=0/0, low=0, high=1}", "\"value\" is not a finite number", false, true},
      {"add_slider{var='a', value=0.5, low=-math.huge, high=1}", "\"low\" is not a finite number", false, true},
      {"add_slider(5)", "attempt to index a number value", false, true},
      {"add_slider('var')", "attempt to index a string value", false, true},
      {"add_slider()", "No matching overload", false, false},
      {"add_slider({var='a', value=0.5, low=0, high=1}, 2)", "No matching overload", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    freshWindow();
    load("pe", c.call);
    const QString text = console();
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.message))) << text.toStdString();
    EXPECT_EQ(universe() != nullptr, c.loads);
    EXPECT_EQ(!dock()->isHidden(), c.showsDock);
    EXPECT_TRUE(sliders().isEmpty());
  }
  // The message without a line end runs on into the next text.
  freshWindow();
  load("pe", "add_slider{var='a', value=0.5, low=1, high=0}\nerror('next')");
  EXPECT_TRUE(console().contains("add_slider parameter error (high < low)Lua error in")) << console().toStdString();
}

TEST_F(SliderTest, NamesNeverBecomeSource) {
  // A file name with a hyphen, and a variable name that would run code if
  // it were pasted into a command.
  const char* evil = "y]=1 os.exit(3) --'\"";
  load("my-sliders", "add_slider{var='x', value=0.5, low=0, high=1}\n"
                     "add_slider{var='y]=1 os.exit(3) --\\'\"', value=0.3, low=0, high=1}");
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  EXPECT_EQ(field("my-sliders", "x"), 0.5);
  EXPECT_EQ(field("my-sliders", evil), 0.3);
  slider("x")->setValue(3);
  EXPECT_DOUBLE_EQ(field("my-sliders", "x"), 0.3);
  EXPECT_FALSE(console().contains("Lua error")) << console().toStdString();
}

/* However it is first shown, by a script's first slider or from the View
   menu, the dock stands in the window's right part, below the menu bar and
   the tool bars, at least 300 px wide, and shows its rows whole; a pixel of
   travel moves a 3..64 slider by less than half a unit. It used to appear
   at the screen's corner over the menus, 200 px wide, where such a slider
   jumped by about 4 units a pixel. */
TEST_F(SliderTest, TheDockFirstStandsInTheWindowBelowTheBars) {
  struct Case {
    const char* name;
    bool fromMenu;
  } cases[] = {{"by the first slider", false}, {"from the View menu", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshWindow();
    showWindow(QRect(120, 60, 1024, 768));
    if (c.fromMenu) dock()->toggleViewAction()->trigger();
    load("dk", "add_slider{var='n', value=10, low=3, high=64}\nadd_slider{var='x', value=0.5, low=0, high=1}");
    ASSERT_NE(universe(), nullptr) << console().toStdString();
    ASSERT_TRUE(dock()->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock()));
    QCoreApplication::processEvents();  // the scroll bar takes the rows in

    const QRect d = dock()->frameGeometry();
    std::vector<QWidget*> bars{w().menuBar()};
    for (QToolBar* t : w().findChildren<QToolBar*>()) bars.push_back(t);
    for (QWidget* bar : bars) EXPECT_FALSE(d.intersects(onScreen(bar))) << bar->objectName().toStdString();
    EXPECT_TRUE(w().frameGeometry().contains(d));
    EXPECT_GT(d.left(), w().frameGeometry().center().x()) << "not in the window's right part";
    EXPECT_GE(dock()->width(), 300);
    QSlider* n = slider("n");
    ASSERT_NE(n, nullptr);
    EXPECT_LT(61.0 / n->width(), 0.5) << n->width() << " px";
    ASSERT_NE(rowsArea(), nullptr);
    EXPECT_EQ(rowsArea()->verticalScrollBar()->maximum(), 0) << "two rows do not fit";
  }
}

/* A window partly off the screen, or small and off it: the dock still
   stands whole on the screen, 300 px wide at least, and shows its rows
   where the window's area below it has room for them (else they scroll). */
TEST_F(SliderTest, TheDockStaysOnTheScreenWhereTheWindowDoesNot) {
  const QRect screen = w().screen()->availableGeometry();
  const struct {
    const char* name;
    QRect window;
    bool room;
  } cases[] = {
      {"off the right", QRect(screen.right() - 250, 60, 1024, 768), true},
      {"off the top", QRect(120, screen.top() - 500, 1024, 768), false},
      {"small, off the left", QRect(screen.left() - 200, 60, 320, 400), true},
      {"near the bottom", QRect(120, screen.bottom() - 120, 1024, 768), false},
      {"off the bottom", QRect(120, screen.bottom() - 40, 1024, 768), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshWindow();
    showWindow(c.window);
    load("dk", "add_slider{var='n', value=10, low=3, high=64}\nadd_slider{var='x', value=0.5, low=0, high=1}");
    ASSERT_NE(universe(), nullptr) << console().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock()));
    QCoreApplication::processEvents();
    const QRect d = dock()->frameGeometry();
    EXPECT_TRUE(screen.contains(d)) << d.x() << "," << d.y() << " " << d.width() << "x" << d.height();
    EXPECT_GE(dock()->width(), 300);
    ASSERT_NE(rowsArea(), nullptr);
    if (c.room) {
      EXPECT_EQ(rowsArea()->verticalScrollBar()->maximum(), 0) << "two rows do not fit";
    }
  }
}

/* Sixty sliders: the dock grows down to the bottom of the window's central
   area and no further, stays on the screen, and its rows scroll, so that
   the last can be reached. It used to grow past the screen's bottom (1459
   px tall) and never scroll. */
TEST_F(SliderTest, SixtySlidersStayOnTheScreenAndScroll) {
  ASSERT_NO_FATAL_FAILURE(loadSixty("many"));
  QCoreApplication::processEvents();

  const QRect d = dock()->frameGeometry();
  EXPECT_TRUE(dock()->screen()->availableGeometry().contains(d)) << d.height() << " px tall";
  EXPECT_EQ(d.bottom(), onScreen(w().centralWidget()).bottom());
  QScrollArea* area = rowsArea();
  ASSERT_NE(area, nullptr);
  QScrollBar* bar = area->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  QCoreApplication::processEvents();
  QSlider* last = slider("v59");
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(area->viewport()->rect().contains(QRect(last->mapTo(area->viewport(), QPoint(0, 0)), last->size())))
      << "the last row cannot be reached";
  last->setValue(3);
  EXPECT_DOUBLE_EQ(field("many", "v59"), 0.3);
}

/* The wheel over the rows scrolls them, also where the pointer passes
   over sliders, and changes no value; a slider the user has chosen (here
   clicked on its handle) takes the wheel. Over 60 rows it used to move
   every slider the pointer passed, sending each value to the script. */
TEST_F(SliderTest, TheWheelScrollsTheRowsUntilASliderIsChosen) {
  ASSERT_NO_FATAL_FAILURE(loadSixty("wh"));
  dock()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dock()));
  QCoreApplication::processEvents();
  QScrollBar* bar = rowsArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // A notch down at a point on the screen, delivered as the window system
  // delivers it: to the widget under the pointer, passed on to its parents
  // while ignored.
  auto notchDown = [&](const QPoint& global) {
    QWidget* under = dock()->childAt(dock()->mapFromGlobal(global));
    ASSERT_NE(under, nullptr);
    QWheelEvent e(under->mapFromGlobal(global), global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(under, &e);
  };
  auto positions = [&] {
    std::vector<int> v;
    for (int i = 0; i < 60; ++i) v.push_back(slider(many(i).c_str())->value());
    return v;
  };
  const std::vector<int> before = positions();
  QSlider* first = slider("v1");
  const QPoint over = first->mapToGlobal(first->rect().center());
  for (int i = 0; i < 10; ++i) notchDown(over);
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(positions(), before);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(field("wh", many(i).c_str()), 0.5) << i;

  // Chosen: clicked on its handle, which moves nothing.
  QSlider* chosen = nullptr;
  int index = -1;
  for (int i = 0; i < 60 && !chosen; ++i) {
    QSlider* s = slider(many(i).c_str());
    if (rowsArea()->viewport()->rect().contains(s->mapTo(rowsArea()->viewport(), s->rect().center()))) {
      chosen = s;
      index = i;
    }
  }
  ASSERT_NE(chosen, nullptr);
  const QRect handle = handleRect(chosen);
  QTest::mouseClick(chosen, Qt::LeftButton, Qt::NoModifier, handle.center());
  ASSERT_TRUE(chosen->hasFocus());
  const int at = chosen->value(), scrolled = bar->value();
  notchDown(chosen->mapToGlobal(handle.center()));
  EXPECT_NE(chosen->value(), at);
  EXPECT_EQ(bar->value(), scrolled);
  EXPECT_DOUBLE_EQ(field("wh", many(index).c_str()), chosen->value() / 10.0);
  EXPECT_EQ(valueText(many(index).c_str()), QString::number(chosen->value() / 10.0));

  // The keyboard chooses the next one; the first one is left as it is.
  QTest::keyClick(chosen, Qt::Key_Tab);
  QSlider* next = slider(many(index + 1).c_str());
  ASSERT_TRUE(next->hasFocus());
  const int left = chosen->value(), nextAt = next->value();
  notchDown(next->mapToGlobal(next->rect().center()));
  EXPECT_NE(next->value(), nextAt);
  notchDown(chosen->mapToGlobal(handle.center()));
  EXPECT_EQ(chosen->value(), left);
  EXPECT_GT(bar->value(), scrolled);
}

/* Finalizers run while a universe is deleted (here at unload) and may call
   add_slider: nothing of the closing universe reaches the window, neither a
   new slider nor a new range for one it has. */
TEST_F(SliderTest, FinalizersOfAClosingUniverseReachNothing) {
  const char* const late = "add_slider{var='x', value=1, low=0, high=5} add_slider{var='late', value=1, low=0, high=2}";
  struct Case {
    const char* what;
    std::string body;
  } cases[] = {
      {"a proxy's __gc", std::string("M.keep = newproxy(true)\ngetmetatable(M.keep).__gc = function() ") + late + " end"},
      {"a class's __finalize",
       std::string("class 'Keeper'\nfunction Keeper:__init() end\nfunction Keeper:__finalize() ") + late +
           " end\nM.keep = Keeper()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshWindow();
    load("fz", "add_slider{var='x', value=1, low=0, high=2}\n" + c.body);
    ASSERT_NE(universe(), nullptr) << console().toStdString();
    ASSERT_NE(slider("x"), nullptr);
    mWindow->unload();
    EXPECT_EQ(universe(), nullptr);
    EXPECT_EQ(sliders().size(), 1);
    EXPECT_EQ(slider("late"), nullptr);
    EXPECT_EQ(slider("x")->maximum(), 20);
  }
}

/* The sliders example, the active script, saved under a name of one's
   own: its sliders (and Reset) still reach the module as it was loaded,
   and nothing is printed. The next load takes the new name, and the
   sliders, found again, reach that module. */
TEST_F(SliderTest, SlidersReachTheLoadedModuleAfterSaveAs) {
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  mWindow->openFile(QCoreApplication::applicationDirPath() + "/scripts/ex/basic/sliders_ex.lua");
  QWidget* tab = mEditors->currentWidget();
  mWindow->makeCurrentScriptActive();
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  QSlider* size = slider("size");
  ASSERT_NE(size, nullptr);

  ASSERT_TRUE(QDir(mDir.path()).mkdir(QStringLiteral("mine")));
  const QString tuned = mDir.filePath(QStringLiteral("mine/tuned_ex.lua"));
  {
    editortest::Dialogs d;
    d.pick({tuned});
    act("actionSave_As")->trigger();
    ASSERT_EQ(d.log(), "file: Save As...\n");
  }
  ASSERT_EQ(QFileInfo(MainWindowTestAccess::path(*mWindow, tab)).canonicalFilePath(),
            QFileInfo(tuned).canonicalFilePath());
  // What setup printed has come through.
  ASSERT_TRUE(QTest::qWaitFor([&] { return console().contains("drag size"); }, 30000));
  const int before = console().size();
  size->setValue(25);
  EXPECT_EQ(field("sliders_ex", "size"), 2.5);
  dock()->findChild<QPushButton*>()->click();  // Reset
  EXPECT_EQ(field("sliders_ex", "size"), 1);
  size->setValue(20);
  EXPECT_EQ(field("sliders_ex", "size"), 2);
  EXPECT_TRUE(std::isnan(field("tuned_ex", "size")));
  QTest::qWait(200);  // anything printed arrives
  EXPECT_EQ(console().mid(before), "");

  act("actionReload")->trigger();
  ASSERT_NE(universe(), nullptr) << console().toStdString();
  EXPECT_EQ(slider("size"), size);
  EXPECT_EQ(field("tuned_ex", "size"), 2);  // the tuned position, in the module of the new name
  EXPECT_TRUE(std::isnan(field("sliders_ex", "size")));
  size->setValue(5);
  EXPECT_EQ(field("tuned_ex", "size"), 0.5);
  EXPECT_FALSE(console().mid(before).contains("attempt to index")) << console().mid(before).toStdString();
}

}  // namespace
