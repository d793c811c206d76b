#ifndef JEXA_UTF8DECODER_H
#define JEXA_UTF8DECODER_H

#include <QString>

/* Turns a stream of UTF-8 bytes that arrives in pieces into text, as the
   editor reads a script. A character split between two pieces comes out
   whole with the second. Each byte of an ill-formed sequence (a stray
   continuation byte, a byte that never starts a character, an unfinished or
   overlong sequence, a surrogate or a value past U+10FFFF) becomes one
   U+FFFD, as in the editor, and the byte that ended it is read afresh, so no
   neighbour is lost. Qt's own stateful UTF-8 decoder is not used: fed the
   same bytes in pieces, it garbles characters split at some cuts. */
class Utf8Decoder {
public:
  Utf8Decoder() : mCode(0), mHave(0), mNeed(0), mLow(0x80), mHigh(0xBF) {}

  // Appends the text of these bytes to out; an unfinished character waits.
  void decode(const char* bytes, int length, QString& out);
  QString decode(const char* bytes, int length) {
    QString out;
    decode(bytes, length, out);
    return out;
  }

private:
  unsigned mCode;       // the bits of the character read so far
  int mHave;            // its bytes so far
  int mNeed;            // continuation bytes still to come
  unsigned char mLow;   // the range the next continuation byte must lie in
  unsigned char mHigh;
};

#endif
