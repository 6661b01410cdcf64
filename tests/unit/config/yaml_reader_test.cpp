/*
 * Checks the YAML reader from two sides: ResolvePlain, which gives an unquoted scalar its kind,
 * and ParseYaml, whose messages, limits, aliases, merges and scalar forms are pinned down exactly.
 * The last tests check that ParseJson and ParseToml report their own failures under their own
 * prefixes. Most checks compare whole message strings, so a change of wording in a reader breaks
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/format.hpp"
#include "config/parsers.hpp"
#include "config/yaml_scalar.hpp"

namespace vexmar::config {
namespace {

// Only exact spellings count as words: null, NULL and the true/false families do, while nULL, yes,
// off and y stay texts. Numbers come in several forms: "0755" reads as decimal 755, not octal;
// "1:30" is base 60, 1*60+30 = 90; "1:60", with a field of 60, stays a text.
TEST(ResolvePlain, OnlyStrictWordsAndNumberFormsAreNotTexts) {
  struct Case {
    const char* text;
    Node want;
  };
  const Case cases[] = {
      {"", Node()}, {"~", Node()}, {"null", Node()}, {"NULL", Node()},
      {"nULL", Node(std::string("nULL"))}, {"True", Node(true)}, {"FALSE", Node(false)},
      {"yes", Node(std::string("yes"))}, {"off", Node(std::string("off"))},
      {"y", Node(std::string("y"))}, {"42", Node(std::int64_t{42})},
      {"-17", Node(std::int64_t{-17})}, {"+3", Node(std::int64_t{3})},
      {"0755", Node(std::int64_t{755})}, {"0x1F", Node(std::int64_t{31})},
      {"0o17", Node(std::int64_t{15})}, {"0b101", Node(std::int64_t{5})},
      {"1_000", Node(std::int64_t{1000})}, {"1:30", Node(std::int64_t{90})},
      {"-1:30", Node(std::int64_t{-90})}, {"1:60", Node(std::string("1:60"))},
      {"4.2", Node(4.2)}, {".5", Node(0.5)}, {"1e3", Node(1000.0)}, {"-2.5E-1", Node(-0.25)},
      {"1.2.3", Node(std::string("1.2.3"))}, {"0x", Node(std::string("0x"))},
      {"2001-12-14", Node(std::string("2001-12-14"))}, {"10.0.0.1", Node(std::string("10.0.0.1"))},
      {"host:50066", Node(std::string("host:50066"))},
      // Past the int64 range a decimal integer keeps its exact digits, other bases up to 64
      // bits; beyond those they are texts.
      {"99999999999999999999", Node(BigInt{"99999999999999999999"})},
      {"-000099999999999999999999", Node(BigInt{"-99999999999999999999"})},
      {"0xFFFFFFFFFFFFFFFF", Node(BigInt{"18446744073709551615"})},
      {"0xFFFFFFFFFFFFFFFFFF", Node(std::string("0xFFFFFFFFFFFFFFFFFF"))},
      {"-9223372036854775808", Node(std::int64_t{INT64_MIN})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Node equality decides the match, so kind and value must both agree, e.g. the integer 42 and
    // not the text "42".
    EXPECT_EQ(ResolvePlain(c.text), c.want);
  }
  // Infinity and NaN are checked through real() and the std predicates because NaN compares
  // unequal to itself under ==, so a table entry could not express it.
  EXPECT_TRUE(std::isinf(ResolvePlain("-.inf").real()));
  EXPECT_TRUE(std::isnan(ResolvePlain(".NaN").real()));
}

// Turns a parse into one string so a table can compare messages; a successful parse gives "no
// error", which matches no expected message.
std::string parseError(std::string_view text) {
  auto parsed = ParseYaml(text);
  return parsed.has_value() ? "no error" : parsed.error().message();
}

// "k0: 0" to "k<count-1>: <count-1>", one per line.
std::string manyKeys(int count) {
  // Builds a mapping of as many keys as asked, so the repeat cases can cross the size at which the
  // duplicate check changes method.
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    text.append("k").append(number).append(": ").append(number).append("\n");
  }
  return text;
}

TEST(ParseYaml, ErrorsNameTheLine) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"a: 1\nb: 2\nc: d: e\n", "yaml: line 3: mapping values are not allowed in this context"},
      {"a: 1\na: 2\n", "yaml: line 2: mapping key \"a\" already defined at line 1"},
      // From 16 keys up the check goes through a hash index: a key repeated from before the
      // index was built, and one added to it afterwards.
      {manyKeys(16) + "k0: again\n", "yaml: line 17: mapping key \"k0\" already defined at line 1"},
      {manyKeys(17) + "k16: again\n",
       "yaml: line 18: mapping key \"k16\" already defined at line 17"},
      {"a: *nope\n", "yaml: line 1: unknown anchor 'nope' referenced"},
      {"a: 1\n<<: 5\n", "yaml: line 2: map merge requires map or sequence of maps as the value"},
      {"? [a]\n: b\n", "yaml: line 1: a mapping key must be a scalar"},
      {std::string("a: 1\nb: x\0y\n", 12), "yaml: line 2: control characters are not allowed"},
      {std::string("a: 1\nb: \xff\n"), "yaml: line 2: invalid leading UTF-8 octet"},
      {"scalar\n", "yaml: line 1: the top level must be a mapping, not a text"},
      {"a: 'open\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string got = parseError(c.text);
    // An empty expectation accepts any message that names a line, used for the unclosed quote,
    // whose wording is not pinned.
    if (c.want.empty()) {
      EXPECT_TRUE(got.starts_with("yaml: line ")) << got;
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

TEST(ParseYaml, HostileInputFailsFastAndBounded) {
  // 100000 opening brackets must stop at the depth bound of 1000 rather than descend through all
  // of them.
  EXPECT_EQ(parseError("a: " + std::string(100000, '[')),
            "yaml: line 1: nesting deeper than 1000 levels");
  // Each level doubles the tree: 2^40 nodes if aliases were expanded freely.
  std::string bomb = "a0: &a0 [x, y]\n";
  for (int i = 1; i <= 40; ++i) {
    bomb += base::Sprintf("a%d: &a%d [*a%d, *a%d]\n", i, i, i - 1, i - 1);
  }
  // This message carries no line number, unlike the per-line errors above.
  EXPECT_EQ(parseError(bomb), "yaml: document contains excessive aliasing");
}

TEST(ParseYaml, TreeMemoryIsBoundedInBytes) {
  // Both inputs below must fail with this message, so the bound counts bytes taken by values, not
  // only the number of nodes or aliases.
  const std::string tooLarge = "yaml: document too large: its values take more than 32 MiB";
  // Few aliases of one large text: within any count bound, far past the byte bound.
  std::string aliases = "a: &a " + std::string(1 << 20, 'x') + "\nb: [";
  for (int i = 0; i < 40; ++i) aliases += "*a, ";
  aliases += "*a]\n";
  // One text of 1 << 20 bytes with 41 aliases (40 in the loop plus the last) adds up to 42 MiB
  // with the anchored value itself, past 32 MiB; the final check below uses three aliases, 4 MiB
  // in all, and must load.
  EXPECT_EQ(parseError(aliases), tooLarge);
  // Many tiny values: a flow list of a million zeros.
  std::string zeros = "a: [";
  for (int i = 0; i < 1000000; ++i) zeros += "0,";
  zeros += "0]\n";
  // 1,000,001 zeros against 32 MiB (33,554,432 bytes) can only fail if each small value counts for
  // more than about 33 bytes toward the bound.
  EXPECT_EQ(parseError(zeros), tooLarge);
  // Below the bound the same shapes load.
  EXPECT_TRUE(ParseYaml("a: &a " + std::string(1 << 20, 'x') + "\nb: [*a, *a, *a]\n"));
}

// The merge key copies remote_dir from the anchored map while the explicit url overrides the
// merged one; a quoted '<<' is an ordinary key; reading stops after the first document, so keys
// after --- are absent.
TEST(ParseYaml, AliasesMergesAndDocuments) {
  auto parsed = ParseYaml(
      "base: &b {url: one, remote_dir: /r}\n"
      "server:\n  <<: *b\n  url: two\n"
      "list: &l [a, b]\ncopy: *l\n"
      "'<<': quoted merge key is a plain key\n"
      "---\nsecond: document is not read\n");
  ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
  const Node& root = *parsed;
  // The expected text lists remote_dir before url, the opposite of their order in the base map.
  EXPECT_EQ(ValueText(*root.Find("server")), "map[remote_dir:/r url:two]");
  EXPECT_EQ(ValueText(*root.Find("copy")), "[a b]");
  EXPECT_NE(root.Find("<<"), nullptr);
  EXPECT_EQ(root.Find("second"), nullptr);
}

TEST(ParseYaml, QuotedAndBlockScalarsStayTexts) {
  // Quoting, a literal block and the !!str tag each keep a scalar a text even where its plain form
  // would be a word or number; "~" and an empty value both give null.
  auto parsed = ParseYaml("a: 'true'\nb: \"12\"\nc: |\n  line\nd: !!str 5\ne: ~\nf:\n");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed->Find("a"), Node(std::string("true")));
  EXPECT_EQ(*parsed->Find("b"), Node(std::string("12")));
  // The "|" block keeps its final line break.
  EXPECT_EQ(*parsed->Find("c"), Node(std::string("line\n")));
  EXPECT_EQ(*parsed->Find("d"), Node(std::string("5")));
  EXPECT_TRUE(parsed->Find("e")->IsNull());
  EXPECT_TRUE(parsed->Find("f")->IsNull());
}

TEST(ParseOtherFormats, HostileInputFailsWithTheirReadersMessage) {
  auto deepJson = ParseJson("{\"a\": " + std::string(100000, '['));
  ASSERT_FALSE(deepJson.has_value());
  EXPECT_EQ(deepJson.error().message(), "json: nesting deeper than 1000 levels");
  auto badJson = ParseJson("{\"a\": }");
  ASSERT_FALSE(badJson.has_value());
  EXPECT_TRUE(badJson.error().message().starts_with("json: parse error at line 1"))
      << badJson.error().message();
  auto arrayJson = ParseJson("[1]");
  ASSERT_FALSE(arrayJson.has_value());
  EXPECT_EQ(arrayJson.error().message(), "json: the top level must be an object, not a list");
  auto deepToml = ParseToml("a = " + std::string(100000, '['));
  ASSERT_FALSE(deepToml.has_value());
  EXPECT_TRUE(deepToml.error().message().starts_with("toml: line 1: "))
      << deepToml.error().message();
  // JSON keeps the last of repeated keys, where YAML rejects a repeat with an error naming both
  // lines.
  auto repeated = ParseJson(R"({"a": 1, "a": 2})");
  ASSERT_TRUE(repeated.has_value());
  EXPECT_EQ(ValueText(*repeated), "map[a:2]");
}

// toml++ 3.3 hit an "unreachable" point on non-ASCII characters where it looks for blanks
// (found by fuzzing); each must be refused or read, not run into undefined behaviour.
TEST(ParseOtherFormats, TomlNonAsciiWhereBlanksMayStand) {
  // Each text puts non-ASCII bytes beside a key, an equals sign or a value.
  for (const char* text : {"dir\xcc\xb6 = 1\n", "a = 1\xc3\xa9\n", "a\xe3\x80\x81= 1\n",
                           "a =\xef\xb9\xb0 1\n", "a =\xc2\xa0 1\n"}) {
    auto parsed = ParseToml(text);
    // Either outcome is accepted; a refusal must carry the reader's prefix and line.
    if (parsed) continue;
    EXPECT_TRUE(parsed.error().message().starts_with("toml: line 1: ")) << parsed.error().message();
  }
}

}  // namespace
}  // namespace vexmar::config
