// The script lexer: Scintilla's Lua lexer styling real text with our keyword
// sets, and the answers the editor component reads from the lexer.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include "jexa/jxlexer.h"

namespace {

// Words are parted by spaces, and a dotted name counts as one word. The lexer keeps only the
// pointer, so the text must outlive it; a literal does.
const char* const kCommands = "vec3 noise jx.mesh.load ";

// An editor coloured by a lexer with the given keyword set 5 (or none).
struct Styled {
  // The editor comes first because members are built in order and the lexer is given its address.
  QsciScintilla editor;
  JXLexer* lexer;
  // Kept as UTF-8 bytes, because Scintilla counts positions in bytes: an index found here is then
  // also a position in the editor.
  QByteArray text;

  Styled(const char* keywords, const char* lua) : lexer(new JXLexer(&editor)), text(lua) {
    lexer->mKeywords = keywords;  // before attaching: the editor reads the sets then
    editor.setUtf8(true);
    editor.setLexer(lexer);
    editor.setText(QString::fromUtf8(lua));
    // Styles the whole text at once, from 0 to the end (-1). Scintilla otherwise styles when it
    // paints, and this editor is never shown.
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
  }
  // Style of the first character of the n-th occurrence of word.
  int styleOf(const char* word, int n = 1) const {
    int at = -1;
    // Each search starts one byte after the last hit. It finds plain text, not whole words, so a
    // short word needs context to be found in the right place, as "s =" does.
    for (int i = 0; i < n; ++i) at = text.indexOf(word, at + 1);
    EXPECT_GE(at, 0) << word;
    return int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
  }
  // The highest style number in the text, used to show that no character falls outside the lexer's
  // table.
  int maxStyle() const {
    int m = 0;
    for (int i = 0; i < text.size(); ++i)
      m = std::max(m, int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i))));
    return m;
  }
  bool anyStyle(int style) const {
    for (int i = 0; i < text.size(); ++i)
      if (editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i)) == style)
        return true;
    return false;
  }
  long foldCompactProperty() const {
    // The last argument is the value returned for an unset property, so -1 tells "never sent" from
    // a 0 that was sent.
    return editor.SendScintilla(QsciScintillaBase::SCI_GETPROPERTYINT, reinterpret_cast<unsigned long>("fold.compact"),
                                -1L);
  }
};

// One text with every kind of token the table below asks for. The unclosed string stands on the
// last line, so it can't disturb the words before it.
const char* const kScript =
    "local function f(x) -- note here\n"
    "  --[[ block\n"
    "  still ]] local s = \"txt\" .. 'c' .. [[long]]\n"
    "  local v = vec3(1, 2, 3) + noise(0.5) * 42\n"
    "  local m = jx.mesh.load(\"a.ply\")\n"
    "  for k, w in pairs(x) do w = math.sin(k) + os.time() end\n"
    "  return setup, update, jxu, jx\n"
    "end\n"
    "u = \"unclosed\n";

// The numbers are the style numbers of Scintilla's Lua lexer, and StyleTable below lists them by
// index. The second "end" is the one that closes the function; the first closes the loop. "jx\n"
// picks the bare name at the line's end rather than the start of jx.mesh.load or jxu.
TEST(LexerStyles, LuaTextTakesTheStylesOfItsKinds) {
  Styled s(kCommands, kScript);
  struct Case {
    const char* word;
    int n;
    int style;
  } cases[] = {
      {"local", 1, 5},      {"function", 1, 5}, {"return", 1, 5},   {"end", 2, 5},     // keywords (set 1)
      {"note", 1, 2},       {"block", 1, 1},    {"still", 1, 1},                       // comments
      {"txt", 1, 6},        {"'c'", 1, 7},      {"long", 1, 8},     {"unclosed", 1, 12},  // strings
      {"42", 1, 4},         {"0.5", 1, 4},                                             // numbers
      {"+", 1, 10},         {"(", 1, 10},                                              // operators
      {"x", 1, 11},         {"s =", 1, 11},                                            // identifiers
      {"vec3", 1, 16},      {"noise", 1, 16},   {"jx.mesh.load", 1, 16},               // set 5: commands
      {"pairs", 1, 13},     {"math.sin", 1, 14}, {"os.time", 1, 15},                   // sets 2 to 4
      {"setup", 1, 17},     {"update", 1, 17},  {"jxu", 1, 17},     {"jx\n", 1, 17},  // set 6
  };
  for (const Case& c : cases) EXPECT_EQ(s.styleOf(c.word, c.n), c.style) << c.word;
  // The lexer describes styles 0 to 19.
  EXPECT_LE(s.maxStyle(), 19);
}

TEST(LexerStyles, WithoutCommandNamesTheyAreIdentifiers) {
  Styled s(nullptr, kScript);
  EXPECT_EQ(s.lexer->keywords(5), nullptr);
  EXPECT_EQ(s.styleOf("vec3"), 11);
  EXPECT_EQ(s.styleOf("noise"), 11);
  // The whole text is searched, so jx.mesh.load is covered as well.
  EXPECT_FALSE(s.anyStyle(16));
  EXPECT_EQ(s.styleOf("setup"), 17);  // set 6 is there all the same
}

TEST(LexerAnswers, NamesSeparatorsBlocksAndBraces) {
  JXLexer lx(nullptr);
  EXPECT_STREQ(lx.language(), "Lua");
  EXPECT_STREQ(lx.lexer(), "lua");
  // With both separators, completion can go on after a dot as well as after a method's colon.
  EXPECT_EQ(lx.autoCompletionWordSeparators(), QStringList({":", "."}));
  // Starts at a value that is no style, to show that blockStart writes the operator style into it.
  int style = -1;
  EXPECT_STREQ(lx.blockStart(&style), "");
  EXPECT_EQ(style, 10);
  // The style pointer may be null.
  EXPECT_STREQ(lx.blockStart(nullptr), "");
  EXPECT_EQ(lx.braceStyle(), 10);
  EXPECT_EQ(lx.mKeywords, nullptr);
}

TEST(LexerAnswers, KeywordSets) {
  JXLexer lx(nullptr);
  lx.mKeywords = kCommands;
  // Made into a std::string so that the words are compared and not the addresses.
  EXPECT_EQ(std::string(lx.keywords(1)),
            "and break do else elseif end false for function if in local nil not or repeat return then true until "
            "while");
  EXPECT_EQ(lx.keywords(5), kCommands);  // the very text, not a copy
  EXPECT_STREQ(lx.keywords(6), "setup update jxu jx");
  // Sets 2 to 4: first and last words, and the count.
  struct Set {
    int set;
    const char* first;
    const char* last;
    int words;
  } sets[] = {{2, "_ALERT", "debug", 43}, {3, "abs", "math.tan", 77}, {4, "openfile", "os.tmpname", 50}};
  for (const Set& s : sets) {
    // Splitting at each single space also checks the form of the list: a doubled or trailing space
    // would give an empty word and change the count.
    const QStringList words = QString::fromLatin1(lx.keywords(s.set)).split(' ');
    EXPECT_EQ(words.first(), s.first) << s.set;
    EXPECT_EQ(words.last(), s.last) << s.set;
    EXPECT_EQ(words.size(), s.words) << s.set;
  }
  // Sets without words answer null, and so do numbers out of range.
  for (int set : {0, 7, 8, 9, -1}) EXPECT_EQ(lx.keywords(set), nullptr) << set;
}

TEST(LexerAnswers, StyleTable) {
  JXLexer lx(nullptr);
  // A row's index is its style number, so the order of the rows matters. Style 3 has no
  // description but still has colours and a font.
  struct Row {
    const char* description;
    const char* colour;
    bool bold;
    bool eolFill;
  } rows[] = {
      {"Default", "#c8c8c8", false, false},
      {"Comment", "#959595", false, true},
      {"Line comment", "#959595", false, false},
      {nullptr, "#c8c8c8", false, false},
      {"Number", "#c8c8c8", false, false},
      {"Keyword", "#dc9d68", true, false},
      {"String", "#87ceeb", false, false},
      {"Character", "#87ceeb", false, false},
      {"Literal string", "#87ceeb", false, false},
      {"Preprocessor", "#804000", false, false},
      {"Operator", "#dc9d68", true, false},
      {"Identifier", "#c8c8c8", false, false},
      {"Unclosed string", "#eb5684", false, true},
      {"Basic functions", "#2773e2", false, false},
      {"String, table and maths functions", "#2773e2", false, false},
      {"Coroutines, i/o and system facilities", "#2773e2", false, false},
      {"User defined 1", "#2773e2", true, false},
      {"User defined 2", "#2773e2", false, false},
      {"User defined 3", "#2773e2", false, false},
      {"User defined 4", "#2773e2", false, false},
  };
  // The expected fonts start from the application's font, so size and other attributes follow it.
  // The bold font differs from the plain one in weight alone.
  QFont plain = QApplication::font();
  plain.setFamily("Consolas");
  plain.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
  QFont bold = plain;
  bold.setWeight(75);
  for (int style = 0; style < 20; ++style) {
    const Row& r = rows[style];
    if (r.description)
      EXPECT_EQ(lx.description(style), r.description) << style;
    else
      EXPECT_TRUE(lx.description(style).isNull()) << style;
    EXPECT_EQ(lx.defaultColor(style), QColor(r.colour)) << style;
    EXPECT_EQ(lx.defaultFont(style), r.bold ? bold : plain) << style;
    EXPECT_EQ(lx.defaultEolFill(style), r.eolFill) << style;
    EXPECT_EQ(lx.defaultPaper(style), QColor("#272727")) << style;
    // What the editor reads starts from those defaults.
    EXPECT_EQ(lx.color(style), QColor(r.colour)) << style;
    EXPECT_EQ(lx.paper(style), QColor("#272727")) << style;
  }
  EXPECT_EQ(plain.family(), "Consolas");
  // Numbers outside the table fall back to the plain look without a description. Among them is 32,
  // Scintilla's own default style, so the text's base look matches.
  for (int style : {20, 32, 127, -1}) {
    EXPECT_TRUE(lx.description(style).isNull()) << style;
    EXPECT_EQ(lx.defaultColor(style), QColor("#c8c8c8")) << style;
    EXPECT_EQ(lx.defaultFont(style), plain) << style;
    EXPECT_FALSE(lx.defaultEolFill(style)) << style;
    EXPECT_EQ(lx.defaultPaper(style), QColor("#272727")) << style;
  }
}

TEST(LexerFolding, FoldCompactReachesTheEditorAndTheSettings) {
  Styled s(nullptr, "if x then\n\nend\n");
  EXPECT_TRUE(s.lexer->foldCompact());
  EXPECT_EQ(s.foldCompactProperty(), 1);  // sent when the lexer was attached
  // A change after attaching has to reach the editor too, not just the lexer's own flag.
  s.lexer->setFoldCompact(false);
  EXPECT_FALSE(s.lexer->foldCompact());
  EXPECT_EQ(s.foldCompactProperty(), 0);
  // Through the meta-object too: it is a slot.
  ASSERT_TRUE(QMetaObject::invokeMethod(s.lexer, "setFoldCompact", Q_ARG(bool, true)));
  EXPECT_EQ(s.foldCompactProperty(), 1);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QSettings qs(dir.filePath("lexer.ini"), QSettings::IniFormat);
  // False is saved because it differs from the default: reading back true would not show whether
  // the key had been read at all.
  s.lexer->setFoldCompact(false);
  ASSERT_TRUE(s.lexer->writeSettings(qs, "jexa"));
  EXPECT_EQ(qs.value("jexa/Lua/properties/foldcompact"), QVariant(false));
  JXLexer other(nullptr);
  ASSERT_TRUE(other.readSettings(qs, "jexa"));
  EXPECT_FALSE(other.foldCompact());
  // The second lexer holds false at this point, so the true below shows that reading a missing key
  // resets the flag rather than leaving it alone.
  qs.remove("jexa/Lua/properties/foldcompact");
  ASSERT_TRUE(other.readSettings(qs, "jexa"));
  EXPECT_TRUE(other.foldCompact());  // missing key: the default
}

}  // namespace
