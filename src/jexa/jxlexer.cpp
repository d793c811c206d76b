/*
 * Describes Lua to QScintilla: which Scintilla lexer to run, which words belong to which keyword
 * set, and the colour, font and name of each style. The lexer gives a piece of text a style
 * number, and the methods here answer for that number, so the enum, the keyword sets and the
 * switches have to agree. Keyword set 5 comes from mKeywords, which is filled in from outside. The
 * fold setting is the one property kept here, and it reaches the editor through the
 * propertyChanged signal.
 */
#include "jexa/jxlexer.h"

#include <QApplication>
#include <QColor>
#include <QSettings>
#include <QStringList>

namespace {

// Scintilla's Lua lexer styles, as far as Jexa gives them their own look.
enum {
  // These are the numbers Scintilla's Lua lexer puts on the text, so they cannot be renumbered. 3
  // has no entry: it gets an empty description and the default colour and font.
  kDefault = 0,
  kComment = 1,
  kLineComment = 2,
  kNumber = 4,
  kKeyword = 5,
  kString = 6,
  kCharacter = 7,
  kLiteralString = 8,
  kPreprocessor = 9,
  kOperator = 10,
  kIdentifier = 11,
  kUnclosedString = 12,
  kBasicFunctions = 13,
  kStringTableMaths = 14,
  kCoroutinesIO = 15,
  kUserDefined1 = 16,
  kUserDefined2 = 17,
  kUserDefined3 = 18,
  kUserDefined4 = 19
};

const char* const kPaper = "#272727";
const char* const kText = "#c8c8c8";

const char* const kKeywords1 =
    "and break do else elseif end false for function if in local nil not or repeat return then true until while";

// Adjacent literals are joined into one, so the space at the end of a line keeps its last word
// apart from the first word of the next.
const char* const kKeywords2 =
    "_ALERT _ERRORMESSAGE _INPUT _PROMPT _OUTPUT _STDERR _STDIN _STDOUT call dostring foreach foreachi getn globals "
    "newtype rawget rawset require sort tinsert tremove G getfenv getmetatable ipairs loadlib next pairs pcall "
    "rawegal rawget rawset require setfenv setmetatable xpcall string table math coroutine io os debug";

const char* const kKeywords3 =
    "abs acos asin atan atan2 ceil cos deg exp floor format frexp gsub ldexp log log10 max min mod rad random "
    "randomseed sin sqrt strbyte strchar strfind strlen strlower strrep strsub strupper tan string.byte "
    "string.char string.dump string.find string.len string.lower string.rep string.sub string.upper "
    "string.format string.gfind string.gsub table.concat table.foreach table.foreachi table.getn table.sort "
    "table.insert table.remove table.setn math.abs math.acos math.asin math.atan math.atan2 math.ceil math.cos "
    "math.deg math.exp math.floor math.frexp math.ldexp math.log math.log10 math.max math.min math.mod math.pi "
    "math.rad math.random math.randomseed math.sin math.sqrt math.tan";

const char* const kKeywords4 =
    "openfile closefile readfrom writeto appendto remove rename flush seek tmpfile tmpname read write clock date "
    "difftime execute exit getenv setlocale time coroutine.create coroutine.resume coroutine.status "
    "coroutine.wrap coroutine.yield io.close io.flush io.input io.lines io.open io.output io.read io.tmpfile "
    "io.type io.write io.stdin io.stdout io.stderr os.clock os.date os.difftime os.execute os.exit os.getenv "
    "os.remove os.rename os.setlocale os.time os.tmpname";

// The module protocol and the two globals every script sees.
const char* const kKeywords6 = "setup update jxu jx";

}  // namespace

// With mKeywords still null, set 5 has no words until someone assigns it.
JXLexer::JXLexer(QObject* parent) : QsciLexer(parent), mFoldCompact(true), mKeywords(nullptr) {
  mDefaultFont = QApplication::font();
  mDefaultFont.setFamily(QStringLiteral("Consolas"));
  // Asks for a typewriter-like font where Consolas is not installed.
  mDefaultFont.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
  // Copied after the family and hint are set, so the two fonts differ in weight alone.
  mBoldFont = mDefaultFont;
  mBoldFont.setWeight(75);
}

const char* JXLexer::language() const { return "Lua"; }

// The name by which Scintilla finds its lexer, unlike language(), which is the name of the
// language for people.
const char* JXLexer::lexer() const { return "lua"; }

// QScintilla takes the first entry as the separator used in its API word lists, so the order
// matters.
QStringList JXLexer::autoCompletionWordSeparators() const {
  return QStringList() << QStringLiteral(":") << QStringLiteral(".");
}

// The style is an optional output: the header's default argument makes it null.
const char* JXLexer::blockStart(int* style) const {
  if (style) *style = kOperator;
  return "";
}

// Only braces in the operator style take part in brace matching.
int JXLexer::braceStyle() const { return kOperator; }

// Sets count from 1. The Lua lexer gives words of set 1 the style kKeyword, those of sets 2 to 4
// the styles 13 to 15, and those of sets 5 and 6 the styles 16 and 17. So a script command in set
// 5 comes out as kUserDefined1, blue and bold.
const char* JXLexer::keywords(int set) const {
  switch (set) {
    case 1: return kKeywords1;
    case 2: return kKeywords2;
    case 3: return kKeywords3;
    case 4: return kKeywords4;
    case 5: return mKeywords;
    case 6: return kKeywords6;
    default: return nullptr;
  }
}

QString JXLexer::description(int style) const {
  switch (style) {
    case kDefault: return tr("Default");
    case kComment: return tr("Comment");
    case kLineComment: return tr("Line comment");
    case kNumber: return tr("Number");
    case kKeyword: return tr("Keyword");
    case kString: return tr("String");
    case kCharacter: return tr("Character");
    case kLiteralString: return tr("Literal string");
    case kPreprocessor: return tr("Preprocessor");
    case kOperator: return tr("Operator");
    case kIdentifier: return tr("Identifier");
    case kUnclosedString: return tr("Unclosed string");
    case kBasicFunctions: return tr("Basic functions");
    case kStringTableMaths: return tr("String, table and maths functions");
    case kCoroutinesIO: return tr("Coroutines, i/o and system facilities");
    case kUserDefined1: return tr("User defined 1");
    case kUserDefined2: return tr("User defined 2");
    case kUserDefined3: return tr("User defined 3");
    case kUserDefined4: return tr("User defined 4");
    // An empty name tells QScintilla that the style is not in use.
    default: return QString();
  }
}

QColor JXLexer::defaultColor(int style) const {
  switch (style) {
    case kComment:
    case kLineComment: return QColor(QStringLiteral("#959595"));
    case kKeyword:
    case kOperator: return QColor(QStringLiteral("#dc9d68"));
    case kString:
    case kCharacter:
    case kLiteralString: return QColor(QStringLiteral("#87ceeb"));
    case kPreprocessor: return QColor(QStringLiteral("#804000"));
    case kUnclosedString: return QColor(QStringLiteral("#eb5684"));
    case kBasicFunctions:
    case kStringTableMaths:
    case kCoroutinesIO:
    case kUserDefined1:
    case kUserDefined2:
    case kUserDefined3:
    case kUserDefined4: return QColor(QStringLiteral("#2773e2"));
    // Plain text, numbers and identifiers end up here, as does a style without an entry.
    default: return QColor(QLatin1String(kText));
  }
}

// For these two styles the paper runs on from the end of the line to the editor's edge.
bool JXLexer::defaultEolFill(int style) const { return style == kComment || style == kUnclosedString; }

QFont JXLexer::defaultFont(int style) const {
  switch (style) {
    case kKeyword:
    case kOperator:
    case kUserDefined1: return mBoldFont;
    default: return mDefaultFont;
  }
}

// One paper for all styles, so the background does not change from word to word.
QColor JXLexer::defaultPaper(int) const { return QColor(QLatin1String(kPaper)); }

// Sends the current value out again, for an editor that has not received it yet.
void JXLexer::refreshProperties() { setCompactProp(); }

void JXLexer::setFoldCompact(bool fold) {
  mFoldCompact = fold;
  setCompactProp();
}

void JXLexer::setCompactProp() { emit propertyChanged("fold.compact", mFoldCompact ? "1" : "0"); }

// Changes the field without a signal; the value goes out with the next setCompactProp. The key
// must stay the one writeProperties uses.
bool JXLexer::readProperties(QSettings& qs, const QString& prefix) {
  mFoldCompact = qs.value(prefix + QStringLiteral("foldcompact"), true).toBool();
  return true;
}

bool JXLexer::writeProperties(QSettings& qs, const QString& prefix) const {
  qs.setValue(prefix + QStringLiteral("foldcompact"), mFoldCompact);
  return true;
}
