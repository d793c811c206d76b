// Damaged templates: every cut and every single-byte deletion of the
// fixture, and seeded mutations of it, give a text or an engine error;
// nothing else leaves Process, and the run ends (the test's time limit
// would catch a hang).
#include <map>
#include <random>
#include <string>

#include "jx/tmpl/tmpl_support.h"

namespace {

using tmpltest::Outcome;
using tmpltest::TmplTest;

class TmplSweep : public TmplTest {
 protected:
  // What went wrong, or "" when the outcome is an acceptable one.
  std::string check(const std::string& text) {
    tmpl::html_template t(writeFixture(text));
    fillFixture(t);
    const Outcome o = tmpltest::process(t);
    ++mSeen[o.kind];
    if (o.kind == "" || o.kind == "syntax" || o.kind == "runtime") return "";
    return o.kind + ": " + o.what;
  }
  std::map<std::string, int> mSeen;
};

TEST_F(TmplSweep, EveryCutAndEveryDeletedByte) {
  const std::string text = fixtureText();
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const std::string cut = text.substr(0, n);
    ASSERT_EQ(check(cut), "") << "cut at " << n;
    if (n < text.size()) {
      std::string deleted = text;
      deleted.erase(n, 1);
      ASSERT_EQ(check(deleted), "") << "byte " << n << " deleted";
    }
  }
  // Both kinds of outcome were met, so the sweep reached the processor.
  EXPECT_GT(mSeen[""], 0);
  EXPECT_GT(mSeen["syntax"], 0);
}

TEST_F(TmplSweep, SeededMutations) {
  const std::string text = fixtureText();
  const char* pieces[] = {"<",           ">",           "/",          "\"",          "'",
                          "=",           " ",           "\r\n",       "TMPL_",       "<TMPL_IF show>",
                          "</TMPL_IF>",  "<TMPL_ELSE>", "</TMPL_LOOP>", "<TMPL_LOOP items>", "<TMPL_UNLESS n>",
                          "<TMPL_VAR n ESCAPE=JS>", "<TMPL_INCLUDE NAME=\"head.tmpl\">",
                          "<TMPL_INCLUDE NAME=\"main.tmpl\">", "<TMPL_ELSE x>", "\xC3\xA9"};
  std::mt19937 random(20240615u);
  for (int round = 0; round < 3000; ++round) {
    std::string m = text;
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = m.empty() ? 0 : random() % m.size();
      const std::size_t length = 1 + random() % 12;
      switch (random() % 5) {
        case 0:  // insert a piece
          m.insert(at, pieces[random() % (sizeof pieces / sizeof pieces[0])]);
          break;
        case 1:  // delete a run
          if (!m.empty()) m.erase(at, length);
          break;
        case 2:  // overwrite a byte with any byte
          if (!m.empty()) m[at] = static_cast<char>(random() % 256);
          break;
        case 3:  // repeat a run somewhere else
          if (!m.empty()) m.insert(random() % m.size(), m.substr(at, length));
          break;
        default:  // swap case of a run
          for (std::size_t i = at; i < at + length && i < m.size(); ++i)
            if ((m[i] >= 'a' && m[i] <= 'z') || (m[i] >= 'A' && m[i] <= 'Z')) m[i] ^= 0x20;
          break;
      }
    }
    ASSERT_EQ(check(m), "") << "round " << round << ":\n" << m;
  }
  EXPECT_GT(mSeen[""], 0);
  EXPECT_GT(mSeen["syntax"], 0);
}

}  // namespace
