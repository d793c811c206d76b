// The decoder of captured text: in whatever pieces the bytes come, the text
// is the one the editor shows for the same bytes read at once.
#include <QTextCodec>

#include <string>

#include <gtest/gtest.h>

#include "jexa/utf8decoder.h"

namespace {

QString editorText(const std::string& bytes) {
  QTextCodec::ConverterState state;
  return QTextCodec::codecForName("UTF-8")->toUnicode(bytes.data(), static_cast<int>(bytes.size()), &state);
}

QString inPieces(const std::string& bytes, size_t cut1, size_t cut2) {
  Utf8Decoder d;
  QString out;
  d.decode(bytes.data(), static_cast<int>(cut1), out);
  d.decode(bytes.data() + cut1, static_cast<int>(cut2 - cut1), out);
  d.decode(bytes.data() + cut2, static_cast<int>(bytes.size() - cut2), out);
  return out;
}

TEST(Utf8Decoder, AnyCutGivesTheEditorsText) {
  const struct {
    const char* bytes;
    QString text;
  } cases[] = {
      {"caf\xc3\xa9", QStringLiteral("caf\u00e9")},
      {"\xe2\x82\xac 5", QStringLiteral("\u20ac 5")},
      {"a\xf0\x9d\x84\x9e" "b", QString("a") + QChar(0xd834) + QChar(0xdd1e) + "b"},
      {"\xf4\x8f\xbf\xbf", QString(QChar(0xdbff)) + QChar(0xdfff)},  // the last character
      // One replacement a byte, the neighbours untouched.
      {"ab\xff" "cd", QStringLiteral("ab\ufffdcd")},
      {"a\x80\x80" "b", QStringLiteral("a\ufffd\ufffdb")},
      {"a\xe2\x82z", QStringLiteral("a\ufffd\ufffdz")},          // cut short
      {"\xc3\xc3\xa9", QStringLiteral("\ufffd\u00e9")},         // a lead byte ends the last
      {"\xc0\xaf|\xe0\x80\x80|", QStringLiteral("\ufffd\ufffd|\ufffd\ufffd\ufffd|")},  // overlong
      {"\xed\xa0\x80.", QStringLiteral("\ufffd\ufffd\ufffd.")},  // a surrogate
      {"\xf4\x90\x80\x80.", QStringLiteral("\ufffd\ufffd\ufffd\ufffd.")},  // past U+10FFFF
      {"\xf5\xfe" "e\xc3", QStringLiteral("\ufffd\ufffde")},     // the unfinished end waits
  };
  for (const auto& c : cases) {
    const std::string bytes(c.bytes);
    EXPECT_EQ(inPieces(bytes, 0, bytes.size()), c.text) << c.bytes;
    if (bytes.back() != '\xc3') {
      EXPECT_EQ(editorText(bytes), c.text) << c.bytes;
    }
    for (size_t a = 0; a <= bytes.size(); ++a)
      for (size_t b = a; b <= bytes.size(); ++b) EXPECT_EQ(inPieces(bytes, a, b), c.text) << c.bytes << " " << a << " " << b;
  }
}

}  // namespace
