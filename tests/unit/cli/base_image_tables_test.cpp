#include "cli/base_image_tables.hpp"

#include <gtest/gtest.h>

namespace vexmar::cli {
namespace {

TEST(FindImageName, LeftmostMatchUpToWhiteSpace) {
  struct Case {
    const char* text;
    const char* want;  // null: no match
  };
  for (const Case& c : {
           Case{"Halvora-Server-4.2-a\nHalvora-Server-4.2-b\n", "Halvora-Server-4.2-a"},
           Case{"Welcome to xHalvora-Server-4.2-a!\ttoday", "Halvora-Server-4.2-a!"},
           Case{"qorvix qorvix2.2-64bit-x.qcow2", "qorvix2.2-64bit-x.qcow2"},
           Case{"image: qorvix2.2\r\n", "qorvix2.2"},
           Case{"Halvora-Server\fHalvora-Server-4.4-z", "Halvora-Server-4.4-z"},
           Case{"halvora-server-4.2-a QORVIX2.2", nullptr},
           Case{"Halvora-Server", nullptr},
           Case{"", nullptr},
       }) {
    SCOPED_TRACE(c.text);
    auto got = FindImageName(c.text);
    if (c.want == nullptr) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.want);
    }
  }
}

TEST(CleanImageName, CutsFirstQcow2ThenFirstSqfs) {
  EXPECT_EQ(CleanImageName("qorvix2.2-xyz.qcow2"), "qorvix2.2-xyz");
  EXPECT_EQ(CleanImageName("Halvora-Server-4.2-a.sqfs.qcow2"), "Halvora-Server-4.2-a");
  EXPECT_EQ(CleanImageName("Halvora-Server-4.2-a.qcow2.qcow2"), "Halvora-Server-4.2-a.qcow2");
  EXPECT_EQ(CleanImageName("Halvora-Server-4.2.sq.qcow2fs"), "Halvora-Server-4.2");
}

TEST(CleanImageName, KeepsBytesThatAreNotUtf8) {
  EXPECT_EQ(CleanImageName("Halvora-Server-4.2-\xff.qcow2"), "Halvora-Server-4.2-\xff");
  // Cutting ".qcow2" joins the bytes around it.
  EXPECT_EQ(CleanImageName("qorvix2.2-\xc3.qcow2\xa9"), "qorvix2.2-\xc3\xa9");
}

TEST(FindVersionId, FirstQuotedValueAnywhere) {
  struct Case {
    const char* text;
    const char* want;
  };
  for (const Case& c : {
           Case{"NAME=x\nVERSION_ID=\"4.2\"\n", "4.2"},
           Case{"XVERSION_ID=\"3.1\" VERSION_ID=\"4.4\"", "3.1"},
           Case{"VERSION_ID=\"\"\nVERSION_ID=\"2.6\"", "2.6"},
           Case{"VERSION_ID=4.2\n", nullptr},
           Case{"VERSION_ID=\"4.2", nullptr},
           Case{"version_id=\"4.2\"", nullptr},
       }) {
    SCOPED_TRACE(c.text);
    auto got = FindVersionId(c.text);
    if (c.want == nullptr) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.want);
    }
  }
}

TEST(DefaultImage, EveryDefaultCarriesItsFamilyPrefixAndForm) {
  for (const char* version : {"2.2", "2.4", "2.6", "3.1", "3.2", "3.3", "4.0", "4.2", "4.4"}) {
    SCOPED_TRACE(version);
    auto prefix = FamilyPrefix(version);
    auto image = DefaultImage(version);
    ASSERT_TRUE(prefix && image);
    EXPECT_EQ(image->rfind(std::string(*prefix) + "-", 0), 0u);
    EXPECT_EQ(FindImageName(*image).value_or(""), *image);
    if (std::string_view(version) == "2.2") {
      EXPECT_EQ(image->rfind("qorvix2.2-64bit-", 0), 0u);
    } else {
      EXPECT_TRUE(image->ends_with("-x86_64"));
    }
  }
  EXPECT_FALSE(FamilyPrefix("5.0").has_value());
  EXPECT_FALSE(DefaultImage("4.2 ").has_value());
}

}  // namespace
}  // namespace vexmar::cli
