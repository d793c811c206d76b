#include "jexa/scripttext.h"

#include <QCoreApplication>
#include <QTextCodec>

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

QByteArray withLineFeeds(const QByteArray& bytes) {
  if (!bytes.contains('\r')) return bytes;
  QByteArray out;
  out.reserve(bytes.size());
  for (int i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    out += '\n';
    if (i + 1 < bytes.size() && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n') && bytes[i + 1] != c) ++i;
  }
  return out;
}

}  // namespace

QString ScriptText::problem() const {
  // A UTF-16 file of plain letters is half NUL bytes: its encoding is the
  // reason a user can act on.
  if (utf16) return tr("is UTF-16, not UTF-8");
  if (notUtf8 && cutAtNul) return tr("is not UTF-8 and holds a NUL byte");
  if (cutAtNul) return tr("holds a NUL byte");
  if (notUtf8) return tr("is not UTF-8");
  return QString();
}

QString ScriptText::lossOnSave() const {
  // The text is written as UTF-8: what showed as U+FFFD becomes its three
  // bytes, and nothing follows the cut.
  if (notUtf8 && cutAtNul)
    return tr("Yes leaves out all that follows its first NUL byte and writes each character before it that the tab "
              "could not show as \uFFFD (U+FFFD).");
  if (cutAtNul) return tr("Yes leaves out all that follows its first NUL byte.");
  if (notUtf8) return tr("Yes writes each character the tab could not show as \uFFFD (U+FFFD).");
  return QString();
}

ScriptText scriptTextOf(const QByteArray& bytes) {
  ScriptText script;
  script.byteOrderMark = bytes.startsWith(kUtf8Mark);
  script.utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
  QByteArray shown = withLineFeeds(bytes);
  const int nul = shown.indexOf('\0');
  if (nul >= 0) {
    shown.truncate(nul);
    script.cutAtNul = true;
  }
  // The decoder leaves out UTF-8's byte order mark.
  QTextCodec::ConverterState state;
  script.text = QTextCodec::codecForName("UTF-8")->toUnicode(shown.constData(), shown.size(), &state);
  // An unfinished character at the end is kept back for more bytes that
  // never come: shown as the bytes of one in the middle are shown.
  if (state.remainingChars > 0) script.text += QString(state.remainingChars, QChar(QChar::ReplacementCharacter));
  script.notUtf8 = state.invalidChars > 0 || state.remainingChars > 0;
  return script;
}

QByteArray scriptBytesOf(const QString& text, bool byteOrderMark) {
  QByteArray bytes = text.toUtf8();
  if (byteOrderMark) bytes.prepend(kUtf8Mark);
  return bytes;
}
