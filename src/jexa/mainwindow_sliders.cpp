// add_slider and the sliders of the main window's Control dock.
//
// Each slider change becomes a script command that assigns the new value to
// the field of the script's module. The names travel as Lua string literals
// made of escapes only, so no name a script or a file system can hold changes
// what the command runs.

#include <QDockWidget>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <stdexcept>
#include <string>

#include <luabind/luabind.hpp>

#include "jexa/controldock.h"
#include "jexa/focuswheelslider.h"
#include "jexa/mainwindow.h"
#include "jx/script/universe.h"

namespace {

// Pixels a slider gets at least: enough to tune a range of a few dozen
// units a fraction of a unit at a time.
const int kSliderMinWidth = 200;

// A Lua string literal for any bytes: every byte but letters, digits and the
// underscore as a decimal escape.
QString luaStringLiteral(const std::string& bytes) {
  QString lit = QStringLiteral("\"");
  for (unsigned char c : bytes) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
      lit += QLatin1Char(char(c));
    else
      lit += QStringLiteral("\\%1").arg(unsigned(c), 3, 10, QLatin1Char('0'));
  }
  return lit + QLatin1Char('"');
}

// A slider position: cut toward zero and kept in the integer range.
int toPosition(double v) {
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

// Where a range's end stands, given in positions: on a whole position where
// it is one up to the rounding of the product (0.29 * 100 is a hair under
// 29), else cut toward zero, so that the slider stays inside the range.
int endPosition(double scaled) {
  const double whole = std::round(scaled);
  return toPosition(std::fabs(scaled - whole) <= 8 * DBL_EPSILON * std::fabs(scaled) ? whole : scaled);
}

// Where a value stands, given in positions: the nearest one (the slider
// keeps it inside its range).
int nearestPosition(double scaled) { return toPosition(std::round(scaled)); }

/* Positions per unit of a range: 100 under a width of 1, 10 under 10, 100
   under 100, 1000 above, unless that puts an end, or the number of positions
   between the ends, outside the integer range (then the largest power of ten
   below that keeps all three: the style places the handle by max - min in an
   int, so a wider span draws it at the left end whatever the value) or gives
   fewer than ten steps (then the smallest above that gives ten, where the
   integer range has room for them). Either way every slider reaches both its
   ends. */
double scaleFor(double low, double high) {
  const double d = high - low;
  int exponent = d < 1 ? 2 : d < 10 ? 1 : d < 100 ? 2 : 3;
  auto scale = [](int e) { return std::pow(10.0, e); };
  auto steps = [&](int e) { return double(endPosition(high * scale(e))) - endPosition(low * scale(e)); };
  auto fits = [&](int e) {
    const double s = scale(e);
    return std::isfinite(s) && low * s >= double(INT_MIN) && high * s <= double(INT_MAX) &&
           steps(e) <= double(INT_MAX);
  };
  // Finite ends fit at a power of ten well above the smallest double.
  while (!fits(exponent)) --exponent;
  while (d > 0 && steps(exponent) < 10 && fits(exponent + 1)) ++exponent;
  return scale(exponent);
}

/* The width a value label needs to show each value of its slider whole:
   the texts of the range's ends and of the default, and, for each power of
   ten the positions reach past it, the value of most digits there (all
   nines, with the sign where the range is negative), in setNum's six
   significant digits and exponent. Never narrower than "000000", so that an
   ordinary range keeps its look. Fixed once per range, so that the column,
   and with it every groove, stays put as values change. */
int valueLabelWidth(const QFontMetrics& metrics, const QSlider* slider, double scale, double value) {
  int widest = metrics.tightBoundingRect(QStringLiteral("000000")).width();
  auto take = [&](double x) { widest = std::max(widest, metrics.horizontalAdvance(QString::number(x, 'g', 6))); };
  const double first = slider->minimum() / scale, last = slider->maximum() / scale;
  for (double x : {first, last, value}) take(x);
  const double largest = std::max(std::fabs(first), std::fabs(last)), sign = first < 0 ? -1 : 1;
  // A step is one position: 1 / scale, a power of ten.
  const int finest = -int(std::lround(std::log10(scale)));
  int top = largest > 0 ? int(std::floor(std::log10(largest))) : finest - 1;
  // A range that ends at a power of ten reaches nothing else of its decade.
  if (top > finest && largest <= std::pow(10.0, top) * (1 + 1e-9)) --top;
  for (int k = finest; k <= top; ++k) {
    const int digits = std::min(6, k - finest + 1);
    const double nines = (10 - std::pow(10.0, 1 - digits)) * std::pow(10.0, k);
    take(sign * (std::isfinite(nines) ? nines : largest));
  }
  return widest;
}

// Reads one field as a finite number; the strict cast throws on any other
// type, and a value that is not finite is refused the same way.
double finiteField(const luabind::object& params, const char* key) {
  double v = luabind::object_cast<double>(luabind::rawget(params, key));
  if (!std::isfinite(v))
    throw std::runtime_error(std::string("add_slider: \"") + key + "\" is not a finite number");
  return v;
}

// The command that assigns x to the field name of the module's table.
QString sliderCommand(const QString& module, const std::string& name, double x) {
  return QStringLiteral("package.loaded[%1][%2]=%3")
      .arg(luaStringLiteral(QFile::encodeName(module).toStdString()), luaStringLiteral(name),
           QString::number(x, 'g', 6));
}

}  // namespace

void MainWindow::setupAddSliderCallback(lua_State* L) {
  luabind::module(L)[luabind::def("add_slider", &MainWindow::lua_add_slider)];
}

void MainWindow::lua_add_slider(luabind::object const& params) {
  MainWindow* w = sInstance;
  if (!w) return;
  // Called by a finalizer while the universe is deleted: nothing of a
  // universe on its way out reaches the window.
  if (params.interpreter() && jx::Universe::isClosing(params.interpreter())) return;
  if (!w->mControlDockShown) {
    w->mControlDockShown = true;
    w->mControlDock->setVisible(true);
  }
  // Indexing a value that is not a table could raise a Lua error, which would
  // jump over the C++ frames below: refuse it here with the interpreter's
  // words, raised once luabind has unwound.
  if (luabind::type(params) != LUA_TTABLE) {
    lua_State* L = params.interpreter();
    lua_pushfstring(L, "attempt to index a %s value", lua_typename(L, luabind::type(params)));
    throw luabind::error(L);
  }
  for (const char* key : {"var", "low", "high", "value"}) {
    luabind::object field = luabind::rawget(params, key);
    if (!field.is_valid() || luabind::type(field) == LUA_TNIL ||
        (luabind::type(field) == LUA_TBOOLEAN && !luabind::object_cast<bool>(field))) {
      std::cerr << "add_slider needs the following params: \"var\", \"value\", \"low\", \"high\"\n";
      return;
    }
  }
  const std::string var = luabind::object_cast<std::string>(luabind::rawget(params, "var"));
  const double value = finiteField(params, "value");
  const double low = finiteField(params, "low");
  const double high = finiteField(params, "high");

  QSlider* slider = nullptr;
  for (auto it = w->mSliderVariables.constBegin(); it != w->mSliderVariables.constEnd(); ++it)
    if (it.value().name == var) {
      slider = it.key();
      break;
    }
  if (slider) {
    const BoundVariable& b = w->mSliderVariables[slider];
    if (b.low == low && b.high == high && b.value == value) {
      // Unchanged: the fresh script gets the value tuned by hand, or the
      // exact default where the user has not moved the slider since.
      const double x = b.moved ? slider->value() / b.scale : b.value;
      w->mSliderValueLabels.value(slider)->setNum(x);
      w->runScript(sliderCommand(w->mLoadedModule.name, var, x));
      return;
    }
  }

  const double d = high - low;
  if (d < 0) {
    std::cerr << "add_slider parameter error (high < low)";
    return;
  }
  const double scale = scaleFor(low, high);
  const bool isNew = !slider;
  if (isNew) {
    slider = new FocusWheelSlider();
    slider->setMinimumWidth(kSliderMinWidth);
  }
  {
    // A position the new range moves is not sent: the default follows.
    const QSignalBlocker quiet(slider);
    slider->setMinimum(endPosition(scale * low));
    slider->setMaximum(endPosition(scale * high));
  }
  if (isNew) {
    QLabel* nameLabel = new QLabel(QString::fromStdString(var));
    QLabel* valueLabel = new QLabel(QStringLiteral("0"));
    QGridLayout* grid = static_cast<QGridLayout*>(w->mSlidersPanel->layout());
    const int row = grid->rowCount();
    grid->addWidget(nameLabel, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(valueLabel, row, 2);
    connect(slider, &QSlider::valueChanged, w, &MainWindow::paramSliderValueChanged);
    w->mSliderValueLabels.insert(slider, valueLabel);
    // Shown now, for the dock to make room for the row at once.
    for (QWidget* part : std::initializer_list<QWidget*>{nameLabel, slider, valueLabel}) part->show();
  }
  QLabel* valueLabel = w->mSliderValueLabels.value(slider);
  const int labelWidth = valueLabelWidth(QFontMetrics(valueLabel->font()), slider, scale, value);
  // A new row, or a range that widened or narrowed the label: the dock
  // makes room at once; a new range of the same width lays out nothing.
  if (labelWidth != valueLabel->minimumWidth()) {
    valueLabel->setMinimumWidth(labelWidth);
    static_cast<ControlDock*>(w->mControlDock)->fitRows();
  }
  w->mSliderVariables.insert(slider, BoundVariable{var, scale, low, high, value});
  w->_applySliderDefault(slider);
}

bool MainWindow::_applySliderDefault(QSlider* slider) {
  const BoundVariable b = mSliderVariables.value(slider);
  // The exact default, also where no position shows it.
  if (!_runCommand(sliderCommand(mLoadedModule.name, b.name, b.value))) return false;
  mSliderValueLabels.value(slider)->setNum(b.value);
  {
    const QSignalBlocker quiet(slider);
    slider->setValue(nearestPosition(b.scale * b.value));
  }
  _markSliderSent(slider, slider->value(), false);
  return true;
}

void MainWindow::paramSliderValueChanged(int position) {
  QSlider* slider = qobject_cast<QSlider*>(sender());
  if (!slider || !mSliderVariables.contains(slider)) return;
  const BoundVariable b = mSliderVariables.value(slider);
  const double x = position / b.scale;
  if (!_runCommand(sliderCommand(mLoadedModule.name, b.name, x))) {
    // Back to what the script has, without sending it again.
    const QSignalBlocker quiet(slider);
    slider->setValue(b.sent);
    return;
  }
  mSliderValueLabels.value(slider)->setNum(x);
  _markSliderSent(slider, position, true);
}

void MainWindow::_markSliderSent(QSlider* slider, int position, bool moved) {
  // Found again: the command may have run add_slider (a module's
  // __newindex), which changes the hash of bindings.
  auto bound = mSliderVariables.find(slider);
  if (bound == mSliderVariables.end()) return;
  bound->sent = position;
  bound->moved = moved;
}

void MainWindow::resetSlidersToDefaults() {
  // Refused for one, refused for all.
  for (QSlider* slider : mSliderVariables.keys())
    if (!_applySliderDefault(slider)) return;
}

void MainWindow::resetSliders() {
  std::cout << "Resetting sliders\n";
  QLayout* grid = mSlidersPanel->layout();
  while (QLayoutItem* item = grid->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  mSliderVariables.clear();
  mSliderValueLabels.clear();
}
