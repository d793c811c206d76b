// Line ends of script files. Lua ends a line at LF, CR, CR LF and LF CR;
// the editor must show the lines Lua reads, so that the line in Lua's
// message is the line the user sees, and a file opened and saved must load
// and run as it did.
#include <QRegularExpression>

#include <lua.hpp>

#include "jexa/editor/editor_fixture.h"

using editortest::bytesOf;

namespace {

// The lines Lua counts in a chunk: the line its loader names for a stray
// character put right after the chunk's last byte.
int luaLineCount(const QByteArray& bytes) {
  lua_State* L = luaL_newstate();
  const QByteArray chunk = bytes + "\x01";
  luaL_loadbuffer(L, chunk.constData(), chunk.size(), "=count");
  const QString message = QString::fromUtf8(lua_tostring(L, -1));
  lua_close(L);
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^count:(\\d+):")).match(message);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The line Lua names in a message about text, or -1.
int lineNamed(const std::string& message, const char* text) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral(":(\\d+): ") + QRegularExpression::escape(QString::fromLatin1(text)))
          .match(QString::fromStdString(message));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QByteArray withoutLineEnds(QByteArray bytes) { return bytes.replace('\r', "").replace('\n', ""); }

class LineEndTest : public EditorTest {
 protected:
  // package.loaded[module][key] of the loaded universe, as a string.
  QByteArray field(const QString& module, const char* key) const {
    if (!universe()) return "<no universe>";
    lua_State* L = universe()->luaState();
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_getfield(L, -1, module.toUtf8().constData());
    QByteArray v = "<none>";
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, key);
      size_t n = 0;
      if (const char* s = lua_tolstring(L, -1, &n)) v = QByteArray(s, static_cast<int>(n));
      lua_pop(L, 1);
    }
    lua_pop(L, 3);
    return v;
  }
  // Calls the loaded module's fail() and gives the line Lua names for it.
  int failingLine(const QString& module) {
    apptest::CerrCapture cerr;
    w().runScript("package.loaded['" + module + "'].fail()");
    return lineNamed(cerr.text(), "stop here");
  }
};

// The module of every row: a long string over lines 2 and 3, a function that
// fails on line 6 (counted with plain line feeds).
const char* const kLines[] = {
    "local M = {}",
    "M.s = [[one",
    "two]]",
    "function M.setup() M.jxu:add(jx.meshnode(cube())) end",
    "function M.update(dt) M.steps = (M.steps or 0) + 1 end",
    "function M.fail() error('stop here') end",
    "return M",
};

/* Each row gives the line end after each of the module's lines (the last
   one ends the file). Opened as the active script, the editor holds as many
   lines as Lua counts in the file and Lua names the failing line where the
   editor shows it; a space typed and Ctrl+S write a file of the same lines
   and characters, which loads, runs, fails on the same line and gives the
   long string the same value. Files with LF or CR LF alone are written as
   they always were: CR LF pairs as line feeds. */
TEST_F(LineEndTest, TheEditorHoldsTheLinesLuaCountsAndSavesThem) {
  const struct {
    const char* name;
    const char* ends[7];
    bool asBefore;  // LF or CR LF only
  } rows[] = {
      {"lf", {"\n", "\n", "\n", "\n", "\n", "\n", "\n"}, true},
      {"crlf", {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"}, true},
      {"crlf_unended", {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n", ""}, true},
      {"cr", {"\r", "\r", "\r", "\r", "\r", "\r", "\r"}, false},
      {"lfcr", {"\n\r", "\n\r", "\n\r", "\n\r", "\n\r", "\n\r", "\n\r"}, false},
      {"mixed", {"\r\n", "\r", "\n\r", "\r\r", "\n\r\n", "\r\n\r", "\n\n"}, false},
      {"cr_last", {"\n", "\n", "\n", "\n", "\n", "\n", "\r"}, false},
      {"cr_in_long_string", {"\n", "\r", "\n", "\n", "\n", "\n", "\n"}, false},
      {"cr_after_lf_in_long_string", {"\n", "\n\r\r", "\n", "\n", "\n", "\n", ""}, false},
  };
  for (const auto& row : rows) {
    const QString module = QStringLiteral("ends_") + QString::fromLatin1(row.name);
    QByteArray raw;
    for (int i = 0; i < 7; ++i) raw += QByteArray(kLines[i]) + row.ends[i];
    const QString p = file((module + ".lua").toUtf8().constData(), raw);
    const std::string at = row.name;

    act("actionClose")->trigger();  // the active script: the next one opened is active
    ASSERT_EQ(active(), nullptr) << at;
    w().openFile(p);
    QsciScintilla* e = current();
    ASSERT_EQ(active(), e) << at;
    ASSERT_EQ(state(), MainWindow::STATE_LOADED) << at;  // from the file as it is
    const QByteArray longString = field(module, "s");

    const QString text = e->text();
    EXPECT_FALSE(text.contains(QLatin1Char('\r'))) << at;
    EXPECT_EQ(e->lines(), luaLineCount(raw)) << at;
    EXPECT_EQ(withoutLineEnds(text.toUtf8()), withoutLineEnds(raw)) << at;  // nothing else lost
    const int shown = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                       static_cast<unsigned long>(text.toUtf8().indexOf("stop here"))) + 1;
    EXPECT_EQ(failingLine(module), shown) << at;

    e->insertAt(QStringLiteral(" "), 0, 0);
    ASSERT_TRUE(unsaved(e)) << at;
    act("action_Save")->trigger();
    ASSERT_FALSE(unsaved(e)) << at;
    const QByteArray saved = bytesOf(p);
    EXPECT_EQ(saved, " " + text.toUtf8()) << at;
    if (row.asBefore) {
      EXPECT_EQ(saved, " " + QByteArray(raw).replace('\r', "")) << at;
    }
    EXPECT_EQ(luaLineCount(saved), luaLineCount(raw)) << at;

    {
      apptest::CerrCapture cerr;
      act("actionReload")->trigger();
      ASSERT_EQ(state(), MainWindow::STATE_LOADED) << at << ": " << cerr.text();
    }
    ASSERT_NE(universe(), nullptr) << at;
    EXPECT_EQ(universe()->meshNodes().size(), 1u) << at;
    for (int i = 0; i < 3; ++i) w().step();
    EXPECT_EQ(state(), MainWindow::STATE_PAUSED) << at;
    EXPECT_EQ(field(module, "steps"), "3") << at;
    EXPECT_EQ(field(module, "s"), longString) << at;
    EXPECT_EQ(failingLine(module), shown) << at;
  }
}

}  // namespace
