/*
 * Tests the flag set from end to end. A fixture registers one flag of each value kind against
 * plain variables. Parse or Set then runs on a fresh fixture, and the outcome is checked as one
 * summary string or through lookups, typed getters and the usage listing. Parse and Set return an
 * error that converts to false on success, so success is asserted with EXPECT_FALSE. Later tests
 * cover name normalisation, deprecation notices written to the set's output, hidden flags, and
 * sets that share flags with another set.
 */
#include "cli/flag_set.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "text/duration.h"

namespace nimbo::cli {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;

// A set with one flag of every kind, and a one-line summary of its state.
struct ParseFixture {
  // Binds each flag to a member so the effects of parsing show up directly; the defaults here are
  // what kDefaults spells out, and deprecation notices are captured in notices.
  ParseFixture() {
    set.SetOutput(&notices);
    set.BoolVar(&json, "json", "j", false, "");
    set.BoolVar(&all, "all", "a", false, "");
    set.StringVar(&name, "name", "n", "", "");
    set.StringVar(&level, "log-level", "", "info", "");
    set.Int32Var(&count, "count", "c", 20, "");
    set.DurationVar(&timeout, "timeout", "t", 10s, "");
    // The first --tag given replaces this default rather than extending it, so "default" appears
    // only while the flag is unused.
    set.StringSliceVar(&tags, "tag", "", {"default"}, "");
  }

  // Prints every bound variable and the positional arguments left after parsing, joining items
  // with | so that an empty item stays visible as two adjacent bars, as in args=[-||x].
  std::string Summary() const {
    return fmt::format("json={} all={} name={} level={} count={} timeout={} tags=[{}] args=[{}]",
                       json, all, name, level, count, text::FormatDuration(timeout),
                       fmt::join(tags, "|"), fmt::join(set.Args(), "|"));
  }

  FlagSet set{"test"};
  std::ostringstream notices;
  bool json = false;
  bool all = false;
  std::string name;
  std::string level;
  std::int32_t count = 0;
  std::chrono::nanoseconds timeout{};
  std::vector<std::string> tags;
};

// The summary of a fixture that no flag has touched; failed parses that stop before any change are
// compared against it too.
constexpr const char* kDefaults =
    "json=false all=false name= level=info count=20 timeout=10s tags=[default] args=[]";

TEST(FlagSetParseTest, AcceptsEveryFlagForm) {
  // Each case pairs an argument list with its summary. A repeated string flag keeps its last
  // value. --tag appends its CSV fields once the first occurrence has replaced the default, and
  // --tag= gives an empty list because an empty record has no fields.
  struct Case {
    Args args;
    std::string want;
  };
  // A long flag that needs a value and has no = takes the next argument even if it looks like a
  // flag (--name --json sets name to --json), but a bool never does, so in --json false the false
  // stays positional. Only the first = splits, so a=b survives. Shorthands chain: in -jnvalue, j
  // sets json and n takes the rest. A lone = after a shorthand stays the value: -n= sets name to
  // =. Counts read 0x10 as 16 and -1_000 as -1000. Flags may sit between positionals, -- ends flag
  // parsing, and - and the empty string stay positional.
  const Case cases[] = {
      {{}, kDefaults},
      {{"--name=x"},
       "json=false all=false name=x level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"--name", "x"},
       "json=false all=false name=x level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"--name", "--json"},
       "json=false all=false name=--json level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"--name=a=b"},
       "json=false all=false name=a=b level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"--name="},
       "json=false all=false name= level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"--json"},
       "json=true all=false name= level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"--json=false"},
       "json=false all=false name= level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"--json", "false"},
       "json=true all=false name= level=info count=20 timeout=10s tags=[default] args=[false]"},
      {{"-ja"}, "json=true all=true name= level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"-jnvalue"},
       "json=true all=false name=value level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"-nvalue"},
       "json=false all=false name=value level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"-n=value"},
       "json=false all=false name=value level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"-n="},
       "json=false all=false name== level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"-n", "value"},
       "json=false all=false name=value level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"-j=false"},
       "json=false all=false name= level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"-c", "0x10", "-t1m30s"},
       "json=false all=false name= level=info count=16 timeout=1m30s tags=[default] args=[]"},
      {{"--count=-1_000"},
       "json=false all=false name= level=info count=-1000 timeout=10s tags=[default] args=[]"},
      {{"a", "--json", "b"},
       "json=true all=false name= level=info count=20 timeout=10s tags=[default] args=[a|b]"},
      {{"--", "--json", "-n"},
       "json=false all=false name= level=info count=20 timeout=10s tags=[default] "
       "args=[--json|-n]"},
      {{"-", "", "x"},
       "json=false all=false name= level=info count=20 timeout=10s tags=[default] args=[-||x]"},
      {{"--name=a", "--name", "b"},
       "json=false all=false name=b level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"--tag", "a,b", "--tag=c"},
       "json=false all=false name= level=info count=20 timeout=10s tags=[a|b|c] args=[]"},
      {{"--tag="}, "json=false all=false name= level=info count=20 timeout=10s tags=[] args=[]"},
      {{"--tag", R"(" x",y)"},
       "json=false all=false name= level=info count=20 timeout=10s tags=[ x|y] args=[]"},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, because Parse writes into the bound variables and changed
    // marks, which would otherwise carry into the next case.
    ParseFixture f;
    // The joined arguments are streamed on failure to name the case, since all cases share one
    // loop.
    EXPECT_FALSE(f.set.Parse(c.args)) << fmt::format("{}", fmt::join(c.args, " "));
    EXPECT_EQ(f.Summary(), c.want) << fmt::format("{}", fmt::join(c.args, " "));
  }
}

TEST(FlagSetParseTest, StopsAtTheFirstBadFlagKeepingEarlierOnes) {
  struct Case {
    Args args;
    std::string error;
    std::string state;  // after the failed parse
  };
  // Parsing applies flags left to right and returns at the first error, so flags before it keep
  // their values and later ones, like --name=x after --bogus, are never reached. A shorthand error
  // quotes only the unconsumed tail: in -jx the j is applied and the message says in -x. --help is
  // unknown because the fixture never defines it. Value errors wrap the kind's own message with
  // the flag's display name, and 99999999999 overflows int32. Three dashes, or an empty long name,
  // are bad syntax.
  const Case cases[] = {
      {{"--json", "--bogus", "--name=x"},
       "unknown flag: --bogus",
       "json=true all=false name= level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"--help"}, "unknown flag: --help", kDefaults},
      {{"--\xff"}, "unknown flag: --\xff", kDefaults},
      {{"-x"}, "unknown shorthand flag: 'x' in -x", kDefaults},
      {{"-jx", "-a"},
       "unknown shorthand flag: 'x' in -x",
       "json=true all=false name= level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"-\xC3\xA9"}, "unknown shorthand flag: '\xC3\x83' in -\xC3\xA9", kDefaults},
      {{"-\x01"}, "unknown shorthand flag: '\\x01' in -\x01", kDefaults},
      {{"--name"}, "flag needs an argument: --name", kDefaults},
      {{"-n"}, "flag needs an argument: 'n' in -n", kDefaults},
      {{"-jn"},
       "flag needs an argument: 'n' in -n",
       "json=true all=false name= level=info count=20 timeout=10s tags=[default] args=[]"},
      {{"--count=abc"},
       R"(invalid argument "abc" for "-c, --count" flag: strconv.ParseInt: parsing "abc": invalid syntax)",
       kDefaults},
      {{"-c", "99999999999"},
       R"(invalid argument "99999999999" for "-c, --count" flag: strconv.ParseInt: parsing "99999999999": value out of range)",
       kDefaults},
      {{"--json=maybe"},
       R"(invalid argument "maybe" for "-j, --json" flag: strconv.ParseBool: parsing "maybe": invalid syntax)",
       kDefaults},
      {{"-t", "10"},
       R"(invalid argument "10" for "-t, --timeout" flag: time: missing unit in duration "10")",
       kDefaults},
      {{"--tag", "\"x"},
       R"(invalid argument "\"x" for "--tag" flag: parse error on line 1, column 3: extraneous or missing " in quoted-field)",
       kDefaults},
      {{"--log-level=x", "---x"},
       "bad flag syntax: ---x",
       "json=false all=false name= level=x count=20 timeout=10s tags=[default] args=[]"},
      {{"--=x"}, "bad flag syntax: --=x", kDefaults},
      {{"--="}, "bad flag syntax: --=", kDefaults},
  };
  // Control bytes in a shorthand are reported as an escape, as the '\x01' case shows, not as the
  // raw byte.
  for (const auto& c : cases) {
    ParseFixture f;
    EXPECT_EQ(f.set.Parse(c.args).text(), c.error) << fmt::format("{}", fmt::join(c.args, " "));
    EXPECT_EQ(f.Summary(), c.state) << fmt::format("{}", fmt::join(c.args, " "));
  }
}

TEST(FlagSetParseTest, MarksGivenFlagsChanged) {
  ParseFixture f;
  // --name= with nothing after the = still counts as given: the value is empty but the flag is
  // marked changed, and x stays positional.
  ASSERT_FALSE(f.set.Parse({"--name=", "x"}));
  EXPECT_TRUE(f.set.Lookup("name")->changed);
  // A flag never named on the command line keeps changed false even though it holds its default.
  EXPECT_FALSE(f.set.Lookup("json")->changed);
}

// Checks only that oversized and malformed input parses or fails with the expected message; one
// fixture is reused, so state from the first Parse carries into the later calls.
TEST(FlagSetParseTest, SurvivesHugeAndMalformedArguments) {
  const std::string big(100'000, 'a');
  ParseFixture f;
  // A 100000-character positional, a value of the same length and a chain of 10000 j shorthands,
  // each setting json again, must all succeed.
  EXPECT_FALSE(f.set.Parse({big, "--name=" + big, "-" + std::string(10'000, 'j')}));
  EXPECT_EQ(f.name, big);
  EXPECT_EQ(f.set.Parse({"--" + big}).text(), "unknown flag: --" + big);
  EXPECT_EQ(f.set.Parse({"-j\xff"}).text(), "unknown shorthand flag: '\xC3\xBF' in -\xff");
  // Both lone dashes are positionals, and the -- between them ends flag parsing without error.
  EXPECT_FALSE(f.set.Parse({"-", "--", "-"}));
}

TEST(FlagSetTest, NormalisationRenamesFlagsAndAcceptsBothSpellings) {
  FlagSet set;
  std::string level;
  bool dry_run = false;
  set.StringVar(&level, "log_level", "", "info", "");
  // Installed after log_level was registered, yet the lookups below find it as log-level, so
  // installing the function renames flags already in the set.
  set.SetNormalizeFunc([](std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
  });
  set.BoolVar(&dry_run, "dry_run", "", false, "");

  // Lookup normalises the queried name too, so both spellings reach the same Flag object.
  EXPECT_EQ(set.Lookup("log_level"), set.Lookup("log-level"));
  EXPECT_EQ(set.Lookup("log_level")->name, "log-level");
  EXPECT_EQ(set.Lookup("dry-run")->name, "dry-run");
  ASSERT_FALSE(set.Parse({"--log_level=debug", "--dry_run"}));
  EXPECT_EQ(level, "debug");
  EXPECT_TRUE(dry_run);
  ASSERT_FALSE(set.Parse({"--log-level", "trace"}));
  EXPECT_EQ(level, "trace");
  std::vector<std::string> names;
  // VisitAll yields the flags in name order here: log_level was registered first, but dry-run
  // comes first.
  set.VisitAll([&](Flag& flag) { names.push_back(flag.name); });
  EXPECT_EQ(names, (std::vector<std::string>{"dry-run", "log-level"}));
}

TEST(FlagSetTest, SetWrapsValueErrorsAndRejectsUnknownNames) {
  ParseFixture f;
  // Set finds flags only by their long name: level is neither a flag nor the shorthand of
  // log-level, which has no shorthand.
  EXPECT_EQ(f.set.Set("nope", "1").text(), "no such flag -nope");
  EXPECT_EQ(f.set.Set("level", "1").text(), "no such flag -level");
  EXPECT_FALSE(f.set.Set("count", "7"));
  EXPECT_EQ(f.count, 7);
  // A successful Set marks the flag changed, just as parsing does.
  EXPECT_TRUE(f.set.Lookup("count")->changed);
}

TEST(FlagSetTest, TypedGettersCheckNameAndKind) {
  ParseFixture f;
  // -c takes -5 as its argument despite the leading dash, because -c needs a value; the quoted CSV
  // field keeps b,c as one tag.
  ASSERT_FALSE(f.set.Parse({"--tag", R"(a,"b,c",d)", "-c", "-5", "-t", "300ms", "-j"}));
  const Result<std::vector<std::string>> tags = f.set.GetStringSlice("tag");
  ASSERT_TRUE(tags.ok()) << tags.error().text();
  EXPECT_EQ(*tags, (std::vector<std::string>{"a", "b,c", "d"}));
  const Result<std::int32_t> count = f.set.GetInt32("count");
  ASSERT_TRUE(count.ok()) << count.error().text();
  EXPECT_EQ(*count, -5);
  const Result<std::chrono::nanoseconds> timeout = f.set.GetDuration("timeout");
  ASSERT_TRUE(timeout.ok()) << timeout.error().text();
  EXPECT_EQ(*timeout, 300ms);
  const Result<bool> json = f.set.GetBool("json");
  ASSERT_TRUE(json.ok()) << json.error().text();
  EXPECT_TRUE(*json);
  const Result<std::string> level = f.set.GetString("log-level");
  ASSERT_TRUE(level.ok()) << level.error().text();
  EXPECT_EQ(*level, "info");

  // Getters fail both for unknown names and for a kind mismatch, and the message names the
  // requested and actual kinds by their Type() words.
  EXPECT_EQ(f.set.GetString("nope").error().text(), "flag accessed but not defined: nope");
  EXPECT_EQ(f.set.GetInt32("name").error().text(),
            "trying to get int32 value of flag of type string");
  EXPECT_EQ(f.set.GetStringSlice("json").error().text(),
            "trying to get stringSlice value of flag of type bool");

  // Parsing already changed the slice, so this Set appends the fields of an empty record, which
  // are none, and the list stays as it was.
  ASSERT_FALSE(f.set.Set("tag", ""));
  const Result<std::vector<std::string>> unchanged = f.set.GetStringSlice("tag");
  ASSERT_TRUE(unchanged.ok()) << unchanged.error().text();
  EXPECT_EQ(*unchanged, (std::vector<std::string>{"a", "b,c", "d"}));
}

TEST(FlagSetTest, DeprecatedFlagsPrintANoticeWhenUsed) {
  ParseFixture f;
  // MarkDeprecated covers the whole flag, while MarkShorthandDeprecated covers only its one-letter
  // form.
  ASSERT_FALSE(f.set.MarkDeprecated("name", "use --title instead"));
  ASSERT_FALSE(f.set.MarkShorthandDeprecated("count", "use --count instead"));
  // An empty message is rejected, even for a flag that is already deprecated.
  EXPECT_EQ(f.set.MarkDeprecated("name", "").text(),
            R"(deprecated message for flag "name" must be set)");
  EXPECT_EQ(f.set.MarkHidden("nope").text(), R"(flag "nope" does not exist)");
  // Each deprecated use writes one notice; --count=2 uses the long form and so adds none.
  ASSERT_FALSE(f.set.Parse({"--name=x", "-c", "1", "--count=2"}));
  EXPECT_EQ(f.notices.str(),
            "Flag --name has been deprecated, use --title instead\n"
            "Flag shorthand -c has been deprecated, use --count instead\n");
  // Once the shorthand is deprecated, the flag's display name drops -c, unlike the -c, --count
  // seen in the parse errors earlier.
  EXPECT_EQ(
      f.set.Set("count", "x").text(),
      R"(invalid argument "x" for "--count" flag: strconv.ParseInt: parsing "x": invalid syntax)");
}

TEST(FlagSetTest, ListsVisibleFlagsAlignedWithValueWordsAndDefaults) {
  FlagSet set;
  bool json = false, cloud = false, color = false;
  std::string level, name, mode, old;
  std::chrono::nanoseconds timeout{}, wait{};
  std::int32_t page_size = 0, offset = 0, verbosity = 0;
  std::vector<std::string> tags, labels;
  set.BoolVar(&json, "json", "", false, "Enables JSON.");
  set.StringVar(&level, "log-level", "", "info", "Changes the log level.");
  set.DurationVar(&timeout, "request-timeout", "", 10s, "The request timeout.");
  set.StringVar(&name, "name", "n", "", "The `NAME` to use.");
  set.Int32Var(&page_size, "page-size", "", 20, "The page size.");
  set.Int32Var(&offset, "offset", "o", 0, "");
  set.StringSliceVar(&tags, "tag", "", {}, "Tags.");
  set.StringSliceVar(&labels, "label", "l", {"a", "b c"}, "Labels.");
  set.BoolVar(&cloud, "cloud", "", false, "Hidden.");
  ASSERT_FALSE(set.MarkHidden("cloud"));
  set.BoolVar(&color, "color", "", true, "Colour\nsecond line");
  set.DurationVar(&wait, "wait", "", 0s, "Wait.");
  // Registration returns the Flag, so its fields can be set at once; no_opt_def_value then shows
  // after the value word in the listing.
  set.StringVar(&mode, "mode", "m", "fast", "Mode.")->no_opt_def_value = "auto";
  set.Int32Var(&verbosity, "verbosity", "", 0, "V.")->no_opt_def_value = "1";
  set.StringVar(&old, "old", "", "", "Old.");
  ASSERT_FALSE(set.MarkDeprecated("old", "gone"));
  // Clearing hidden puts the deprecated flag back into the listing, where its deprecation message
  // is shown.
  set.Lookup("old")->hidden = false;

  // Lines are sorted by name and descriptions start in one column: the widest entry,
  // --request-timeout duration, plus three spaces. The hidden cloud flag is left out. A backquoted
  // word in the usage becomes the value word, without the quotes. Defaults appear only when not
  // the zero value (color's true does, json's false doesn't), and strings are quoted.
  // no_opt_def_value follows the value word, quoted for strings. Continuation lines align to the
  // column, and an empty usage leaves trailing spaces.
  EXPECT_EQ(set.FlagUsages(),
            "      --color                      Colour\n"
            "                                   second line (default true)\n"
            "      --json                       Enables JSON.\n"
            "  -l, --label strings              Labels. (default [a,b c])\n"
            "      --log-level string           Changes the log level. (default \"info\")\n"
            "  -m, --mode string[=\"auto\"]       Mode. (default \"fast\")\n"
            "  -n, --name NAME                  The NAME to use.\n"
            "  -o, --offset int32               \n"
            "      --old string                 Old. (DEPRECATED: gone)\n"
            "      --page-size int32            The page size. (default 20)\n"
            "      --request-timeout duration   The request timeout. (default 10s)\n"
            "      --tag strings                Tags.\n"
            "      --verbosity int32[=1]        V.\n"
            "      --wait duration              Wait.\n");
  EXPECT_TRUE(set.HasAvailableFlags());
  // A set with no flags lists nothing, not even a newline.
  EXPECT_EQ(FlagSet().FlagUsages(), "");
}

TEST(FlagSetTest, HasAvailableFlagsIgnoresHiddenOnes) {
  FlagSet set;
  bool cloud = false;
  EXPECT_FALSE(set.HasFlags());
  set.BoolVar(&cloud, "cloud", "", false, "");
  ASSERT_FALSE(set.MarkHidden("cloud"));
  EXPECT_TRUE(set.HasFlags());
  // HasFlags counts hidden flags, while HasAvailableFlags and the listing ignore them.
  EXPECT_FALSE(set.HasAvailableFlags());
  EXPECT_EQ(set.FlagUsages(), "");
}

TEST(FlagSetTest, AddedSetsShareFlagObjects) {
  FlagSet parent;
  FlagSet child;
  std::string endpoint, own;
  parent.StringVar(&endpoint, "endpoint", "e", "x", "");
  child.StringVar(&own, "endpoint-own", "", "", "");
  // AddFlagSet puts the parent's Flag objects themselves into the child, so parsing the child
  // writes the parent's variable and marks the parent's flag changed.
  child.AddFlagSet(parent);
  child.AddFlagSet(parent);  // already there: nothing changes
  // The shorthand e comes along with the added flag.
  ASSERT_FALSE(child.Parse({"-e", "y"}));
  EXPECT_EQ(endpoint, "y");
  EXPECT_TRUE(parent.Lookup("endpoint")->changed);
  EXPECT_EQ(child.Lookup("endpoint"), parent.Lookup("endpoint"));
}

}  // namespace
}  // namespace nimbo::cli
