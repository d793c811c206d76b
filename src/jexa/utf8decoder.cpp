/*
 * Decodes UTF-8 as a state machine: a lead byte sets how many continuation bytes must follow and
 * the range of the first, each of those shifts six bits into mCode, and put appends the finished
 * character as UTF-16. The state stays in members between calls.
 */
#include "jexa/utf8decoder.h"

static void put(unsigned code, QString& out) {
  if (code >= 0x10000) {
    out += QChar(QChar::highSurrogate(code));
    out += QChar(QChar::lowSurrogate(code));
  } else {
    out += QChar(static_cast<ushort>(code));
  }
}

void Utf8Decoder::decode(const char* bytes, int length, QString& out) {
  for (int i = 0; i < length; ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (mNeed > 0) {
      if (b >= mLow && b <= mHigh) {
        mCode = (mCode << 6) | (b & 0x3F);
        ++mHave;
        // Only the first continuation byte can have a narrowed range.
        mLow = 0x80;
        mHigh = 0xBF;
        if (--mNeed == 0) put(mCode, out);
        continue;
      }
      // The sequence ends unfinished; this byte starts afresh below.
      out += QString(mHave, QChar(QChar::ReplacementCharacter));
      mNeed = 0;
      mLow = 0x80;
      mHigh = 0xBF;
    }
    // Here mNeed is 0 and the range is back to 0x80 to 0xBF, so the lead bytes below need only
    // narrow it.
    if (b < 0x80) {
      out += QChar(static_cast<ushort>(b));
    } else if (b >= 0xC2 && b <= 0xDF) {
      mCode = b & 0x1F;
      mHave = 1;
      mNeed = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      mCode = b & 0x0F;
      mHave = 1;
      mNeed = 2;
      if (b == 0xE0) mLow = 0xA0;   // shorter forms are overlong
      if (b == 0xED) mHigh = 0x9F;  // surrogates are no characters
    } else if (b >= 0xF0 && b <= 0xF4) {
      mCode = b & 0x07;
      mHave = 1;
      mNeed = 3;
      if (b == 0xF0) mLow = 0x90;
      if (b == 0xF4) mHigh = 0x8F;  // nothing past U+10FFFF
    } else {
      out += QChar(QChar::ReplacementCharacter);
    }
  }
}
