/*
 * Checks that copies of an RcStr share one text and still behave as independent strings. SameAs
 * asks for shared storage, == for equal characters: two strings made apart from "abc" satisfy only
 * the second. Assigning new text to one leaves the other as it was, and a copy keeps the text
 * after its source is gone.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "xxlib/xxrcstr.h"

using xx::RcStr;

TEST(RcStr, CopiesShareTheTextAndOutliveTheOriginal) {
  RcStr b;
  {
    RcStr a(std::string("Long description of the tag"));
    b = a;
    EXPECT_TRUE(b.SameAs(a));
    RcStr c(a);
    EXPECT_TRUE(c.SameAs(a));
  }
  EXPECT_EQ(b, "Long description of the tag");
  EXPECT_EQ(b.size(), 27u);
  EXPECT_STREQ(b.c_str(), "Long description of the tag");
  b = b;  // itself: nothing changes
  EXPECT_EQ(b, std::string("Long description of the tag"));
}

TEST(RcStr, EmptyAndComparisons) {
  // A null pointer is taken as an empty text.
  RcStr e, z(""), n(static_cast<const char*>(nullptr));
  EXPECT_TRUE(e.empty() && z.empty() && n.empty());
  EXPECT_STREQ(e.c_str(), "");
  EXPECT_EQ(e, "");
  EXPECT_EQ(e, z);
  const std::string& ref = e;
  EXPECT_TRUE(ref.empty());

  RcStr a("abc"), b(std::string("abc")), c("abd");
  EXPECT_FALSE(a.SameAs(b));
  EXPECT_EQ(a, b);  // equal texts made apart
  EXPECT_NE(a, c);
  EXPECT_TRUE(std::string("abc") == a && a != std::string("ab") && "abd" == c);
  EXPECT_EQ("<" + a + ">", "<abc>");
  a = "changed by the caller";
  EXPECT_EQ(a, "changed by the caller");
  EXPECT_EQ(b, "abc");
  std::ostringstream os;
  os << c;
  EXPECT_EQ(os.str(), "abd");
  RcStr m(std::move(c));
  EXPECT_TRUE(c.empty());  // NOLINT: a moved-from string is empty
  EXPECT_EQ(m, "abd");
}
