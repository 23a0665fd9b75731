/*
 * Tests ProtoToJson and ProtoToIndentedJson against fixed expected texts and against protobuf's
 * own JSON printer. The printer comparison goes through one path: ExpectSameAsProtobufPrinter runs
 * ByProtobufPrinter and ByMapping on the same message, and each fills a Printed with an indented
 * text, a compact text and an error. The compact texts are parsed and rewritten by text::WriteJson
 * on both sides, so key order and number spelling are compared in one normal form. The indented
 * output of the mapping must match the printer's output re-laid by text::WriteIndentedJson byte
 * for byte. Each field kind is covered, along with edge values, refusals and random floats and
 * doubles.
 */
#include "log/proto_json.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "base/platform.h"
#include "log/testdata/log_fixture.pb.h"
#include "text/json_writer.h"

namespace nimbo::log {
namespace {

using testdata::Deployment;
using testdata::EveryKind;
using testdata::ListDeploymentsResponse;

// Sets one field of each kind the indented test checks, so every line of the expected text comes
// from one setter.
Deployment FullDeployment() {
  Deployment d;
  d.set_id("d-1");
  d.set_project_name("proj");
  d.set_name("web <1>");
  d.set_status(testdata::RUNNING);
  // One above the largest integer a double holds exactly, so a reader that parsed it as a number
  // would change it; the expected text has it as a string.
  d.set_size_bytes(9007199254740993);
  d.set_ratio(0.5);
  d.set_pinned(true);
  d.mutable_start_time()->set_seconds(1572859800);
  // Ninety seconds and half a second come out as "90.500s": nanos are written in groups of three
  // digits, trimmed to the shortest group that holds them.
  d.mutable_lifetime()->set_seconds(90);
  d.mutable_lifetime()->set_nanos(500000000);
  d.add_regions("eu");
  d.add_regions("us");
  d.mutable_parent();  // set, but with no field of its own
  return d;
}

TEST(ProtoToIndentedJson, LaysOutTheJsonMappingInDeclarationOrder) {
  const Result<std::string> json = ProtoToIndentedJson(FullDeployment());
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(*json,
            "{\n"
            "  \"id\": \"d-1\",\n"
            "  \"projectName\": \"proj\",\n"
            "  \"name\": \"web \\u003c1\\u003e\",\n"
            "  \"status\": \"RUNNING\",\n"
            "  \"sizeBytes\": \"9007199254740993\",\n"
            "  \"ratio\": 0.5,\n"
            "  \"pinned\": true,\n"
            "  \"startTime\": \"2019-11-04T09:30:00Z\",\n"
            "  \"lifetime\": \"90.500s\",\n"
            "  \"regions\": [\n"
            "    \"eu\",\n"
            "    \"us\"\n"
            "  ],\n"
            "  \"parent\": {\n"
            "\n"
            "  }\n"
            "}");
}

TEST(ProtoToIndentedJson, WritesAMessageWithNoFieldSetAsBracesAroundAnEmptyLine) {
  // A default message, so no field is set and the top level itself is the empty message.
  const Result<std::string> json = ProtoToIndentedJson(ListDeploymentsResponse());
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(*json, "{\n\n}");
}

TEST(ProtoToJson, IsCompactAndLeavesDefaultsOut) {
  ListDeploymentsResponse response;
  Deployment* d = response.add_deployments();
  d->set_id("i");
  d->set_status(testdata::STOPPED);
  const Result<std::string> json = ProtoToJson(response);
  ASSERT_TRUE(json.ok());
  // Unset fields of the deployment are absent, and the text has no blanks between tokens.
  EXPECT_EQ(*json, R"({"deployments":[{"id":"i","status":"STOPPED"}]})");
}

TEST(ProtoToJson, ReportsWhatTheMappingRefuses) {
  google::protobuf::Any any;
  any.set_type_url("type.googleapis.com/no.such.Type");
  any.set_value("x");
  // Both entry points give the same error text for the same refusal.
  EXPECT_EQ(ProtoToJson(any).error().text(), "Invalid type URL, unknown type: no.such.Type");
  EXPECT_EQ(ProtoToIndentedJson(any).error().text(),
            "Invalid type URL, unknown type: no.such.Type");

  // Protobuf's printer stopped at the first byte it could not read and printed what it had.
  any.set_type_url("type.googleapis.com/" + Deployment::descriptor()->full_name());
  // A lone 0xff byte cannot be parsed as a Deployment. The mapping refuses the whole message and
  // names the type, with no partial text.
  any.set_value("\xff");
  EXPECT_EQ(ProtoToJson(any).error().text(),
            "Invalid Any, its value is no nimbo.log.testdata.Deployment message.");
}

// A duration's seconds and nanos have one sign; protobuf's printer wrote "1.-00000005s" for
// positive seconds with negative nanos.
TEST(ProtoToJson, RefusesADurationWhoseSecondsAndNanosDisagreeInSign) {
  // In each case, an empty error means the conversion succeeds and json is the expected text. A
  // non-empty error means it fails and json is unused.
  const struct {
    int64_t seconds;
    int32_t nanos;
    const char* error;
    const char* json;
  } cases[] = {
      {1, -5, "Duration nanos is negative, but seconds is positive for field: lifetime", ""},
      {-1, 5, "Duration nanos is non-negative, but seconds is negative for field: lifetime", ""},
      {0, -5, "", R"({"lifetime":"-0.000000005s"})"},
      {-1, -5, "", R"({"lifetime":"-1.000000005s"})"},
      {1, 5, "", R"({"lifetime":"1.000000005s"})"},
  };
  for (const auto& c : cases) {
    Deployment d;
    d.mutable_lifetime()->set_seconds(c.seconds);
    d.mutable_lifetime()->set_nanos(c.nanos);
    const Result<std::string> json = ProtoToJson(d);
    // The error text is compared even on success, where it must be empty.
    EXPECT_EQ(json.error().text(), c.error) << c.seconds << " " << c.nanos;
    if (json.ok()) {
      EXPECT_EQ(*json, c.json);
    }
    // The indented form must refuse the same durations with the same text.
    EXPECT_EQ(ProtoToIndentedJson(d).error().text(), c.error) << c.seconds << " " << c.nanos;
  }
}

// What the tool printed when protobuf's own JSON printer made the text: the printer's output
// read back and laid out by the tool's writer (indented, or compact as `--json` sorts it), or
// the printer's refusal.
struct Printed {
  // Empty whenever error is set.
  std::string indented;
  std::string compact;
  std::string error;
};

// Parses the printer's text into an ordered_json, which keeps the printer's field order for the
// indented layout. It then parses it again into a plain nlohmann::json, whose keys are sorted, for
// the compact form.
Printed ByProtobufPrinter(const google::protobuf::Message& message) {
  std::string json;
  const auto status = google::protobuf::util::MessageToJsonString(
      message, &json, google::protobuf::util::JsonPrintOptions());
  // A refusal leaves both texts empty and carries only the printer's message.
  if (!status.ok()) return {"", "", std::string(status.message())};
  const auto value = nlohmann::ordered_json::parse(json);
  return {text::WriteIndentedJson(value), text::WriteJson(nlohmann::json::parse(json)), ""};
}

// Stops at the first refusal: if the indented form fails, the compact form is not tried.
Printed ByMapping(const google::protobuf::Message& message) {
  const Result<std::string> indented = ProtoToIndentedJson(message);
  if (!indented.ok()) return {"", "", indented.error().text()};
  const Result<std::string> compact = ProtoToJson(message);
  if (!compact.ok()) return {"", "", compact.error().text()};
  // The compact text is parsed and rewritten so that it is compared in the same sorted form as the
  // printer's.
  return {*indented, text::WriteJson(nlohmann::json::parse(*compact)), ""};
}

void ExpectSameAsProtobufPrinter(const google::protobuf::Message& message) {
  const Printed expected = ByProtobufPrinter(message);
  const Printed actual = ByMapping(message);
  // The message's debug form is attached to each failure so that the case can be seen.
  EXPECT_EQ(actual.error, expected.error) << message.DebugString();
  EXPECT_EQ(actual.indented, expected.indented) << message.DebugString();
  EXPECT_EQ(actual.compact, expected.compact) << message.DebugString();
}

// Wraps `message` in an Any with the default type URL prefix.
google::protobuf::Any Packed(const google::protobuf::Message& message) {
  google::protobuf::Any any;
  any.PackFrom(message);
  return any;
}

struct MappingCase {
  const char* name;
  std::function<void(EveryKind&)> fill;
};

// The tool's output must not change with the writer: each case is printed as protobuf's own
// printer printed it, refusals included.
TEST(ProtoToJson, WritesWhatProtobufsPrinterWrote) {
  // Each fill sets fields on a fresh EveryKind. Cases the printer refuses are expected to be
  // refused by the mapping with the same text.
  const MappingCase cases[] = {
      {"nothing set", [](EveryKind&) {}},
      {"every integer kind at its extremes",
       [](EveryKind& m) {
         m.set_i32(std::numeric_limits<int32_t>::min());
         m.set_s32(-1);
         m.set_sf32(std::numeric_limits<int32_t>::max());
         m.set_u32(std::numeric_limits<uint32_t>::max());
         m.set_f32(7);
         m.set_i64(std::numeric_limits<int64_t>::min());
         // The negative of one above the largest integer a double holds exactly.
         m.set_s64(-9007199254740993);
         m.set_sf64(std::numeric_limits<int64_t>::max());
         m.set_u64(std::numeric_limits<uint64_t>::max());
         m.set_f64(1);
       }},
      {"floats and doubles",
       [](EveryKind& m) {
         m.set_flt(0.1F);
         m.set_dbl(-1e-7);
         for (float f :
              {0.1234567F, 3.4e38F, 1.17549435e-38F, -0.0F, 16777217.0F, 100.0F, 1.5e-7F}) {
           m.add_floats(f);
         }
         // 5e-324 is the smallest subnormal double, and 0.30000000000000004 needs seventeen
         // significant digits.
         for (double d : {1e21, 123456789012345678.0, 0.30000000000000004, -0.0, 5e-324}) {
           m.add_doubles(d);
         }
       }},
      {"floats that are no numbers",
       [](EveryKind& m) {
         // Infinities and NaN are not JSON numbers. The proto3 mapping writes them as the strings
         // "Infinity", "-Infinity" and "NaN".
         m.set_flt(std::numeric_limits<float>::infinity());
         m.set_dbl(std::nan(""));
         m.add_floats(-std::numeric_limits<float>::infinity());
         m.add_doubles(-std::numeric_limits<double>::infinity());
       }},
      {"text, bytes and names",
       [](EveryKind& m) {
         m.set_flag(true);
         // Quotes, backslash, controls, U+2028, two- and three-byte UTF-8 and a four-byte emoji
         // test escaping and multibyte text.
         m.set_text("a \"quote\" <b> & \\ \n\t\x01 \u2028 é 日本 \U0001F600");
         // The explicit length keeps the leading NUL byte, which a plain C string would end at.
         m.set_data(std::string("\0\xff\xfe ab", 6));
         // Blobs of zero, one and two bytes cover each base64 padding length.
         m.add_blobs("");
         m.add_blobs("a");
         m.add_blobs("ab");
         m.set_httpserver_name("n");
         m.set_custom("c");
       }},
      {"enumerations known and unknown",
       [](EveryKind& m) {
         m.set_status(testdata::RUNNING);
         m.add_statuses(testdata::STOPPED);
         // Seven is not a Status value, so it has no name and comes out as a number.
         m.add_statuses(static_cast<testdata::Status>(7));
         m.add_statuses(testdata::STATUS_UNSPECIFIED);
       }},
      {"repeated numbers", [](EveryKind& m) { m.add_numbers(-1), m.add_numbers(0); }},
      {"maps",
       [](EveryKind& m) {
         (*m.mutable_counts())["b"] = -2;
         (*m.mutable_by_number())[-5].set_id("x");
         (*m.mutable_by_number())[3];
         (*m.mutable_switches())[true] = "on";
       }},
      {"a oneof member and an optional field at their defaults",
       [](EveryKind& m) {
         // Both fields track presence, so they are printed even though their values are the
         // defaults.
         m.set_picked_text("");
         m.set_maybe(0);
       }},
      {"a oneof message", [](EveryKind& m) { m.mutable_picked()->set_pinned(true); }},
      {"timestamps",
       [](EveryKind& m) {
         m.mutable_at()->set_seconds(-62135596800);
         // These nanos need zero, nine, six, three, nine and six fractional digits; for example
         // 120000 comes out as ".000120".
         for (int32_t nanos : {0, 1, 1000, 500000000, 999999999, 120000}) {
           auto* t = m.add_times();
           t->set_seconds(253402300799);
           t->set_nanos(nanos);
         }
         // One second before the epoch.
         m.add_times()->set_seconds(-1);
         m.add_times()->set_seconds(951782400);  // a leap day
       }},
      {"timestamp before the year 1",
       [](EveryKind& m) { m.mutable_at()->set_seconds(-62135596801); }},
      {"timestamp after the year 9999",
       [](EveryKind& m) { m.add_times()->set_seconds(253402300800); }},
      {"timestamp with negative nanos", [](EveryKind& m) { m.mutable_at()->set_nanos(-1); }},
      {"durations",
       [](EveryKind& m) {
         // Negative seconds with negative nanos at the far end the mapping accepts; one second
         // further, in the "beyond" case, is refused.
         m.mutable_took()->set_seconds(-315576000000);
         m.mutable_took()->set_nanos(-999999999);
       }},
      {"short negative duration", [](EveryKind& m) { m.mutable_took()->set_nanos(-1000); }},
      {"duration beyond ten thousand years",
       [](EveryKind& m) { m.mutable_took()->set_seconds(315576000001); }},
      {"duration of mixed signs",
       [](EveryKind& m) {
         m.mutable_took()->set_seconds(-1);
         m.mutable_took()->set_nanos(1);
       }},
      {"duration nanos out of range",
       [](EveryKind& m) { m.mutable_took()->set_nanos(-1000000000); }},
      {"field mask",
       [](EveryKind& m) {
         // Paths with underscores in odd places, quotes, brackets, parentheses and an empty path.
         // Whatever the printer made of each, text or refusal, is expected.
         for (const char* path :
              {"project_name", "a.b_c.d_e_f", "HTTPServer_id", "aBc_dEF", "_x", "x__y",
               "m[\"key_a\"].v_w", "labels.\"a_b\\\".c_d\".z_z", "(ext.my_ext)", "x1_2y", ""}) {
           m.mutable_mask()->add_paths(path);
         }
       }},
      {"any of a message, of a special type, of an any, and empty ones",
       [](EveryKind& m) {
         // The packed Deployment has a timestamp inside, so the Any's fields are printed beside
         // "@type".
         Deployment d;
         d.set_id("packed");
         d.mutable_start_time()->set_seconds(5);
         *m.mutable_packed() = Packed(d);
         google::protobuf::Timestamp t;
         t.set_seconds(1);
         *m.add_details() = Packed(t);
         *m.add_details() = Packed(Packed(d));
         *m.add_details() = Packed(Deployment());
         // An Any with neither type nor value.
         m.add_details();
         m.add_details()->set_type_url("type.googleapis.com/no.such.Type");
       }},
      {"any whose type is unknown",
       [](EveryKind& m) {
         m.mutable_packed()->set_type_url("type.googleapis.com/no.such.Type");
         m.mutable_packed()->set_value("x");
       }},
      {"any with another url scheme",
       [](EveryKind& m) {
         m.mutable_packed()->set_type_url("example.com/x.Y");
         m.mutable_packed()->set_value("x");
       }},
      {"any with no type", [](EveryKind& m) { m.mutable_packed()->set_value("x"); }},
      {"an any whose time is out of range",
       [](EveryKind& m) {
         google::protobuf::Timestamp t;
         t.set_seconds(-62135596801);
         *m.mutable_packed() = Packed(t);
       }},
      {"wrappers",
       [](EveryKind& m) {
         m.mutable_boxed()->set_value(0);
         m.mutable_boxed_text()->set_value("t");
       }},
      {"nested messages",
       [](EveryKind& m) {
         m.mutable_child()->mutable_child()->set_i64(5);
         m.mutable_child()->mutable_took()->set_nanos(1);
       }},
      {"a time too far out two levels down",
       [](EveryKind& m) { m.mutable_child()->mutable_at()->set_seconds(253402300800); }},
      {"nesting at the printer's depth limit",
       [](EveryKind& m) {
         // Sixty-four levels of child, with a field set at the deepest one so that it is not
         // empty.
         EveryKind* inner = &m;
         for (int i = 0; i < 64; ++i) inner = inner->mutable_child();
         inner->set_flag(true);
       }},
      {"nesting beyond the printer's depth limit",
       [](EveryKind& m) {
         EveryKind* inner = &m;
         // One level deeper than the case before.
         for (int i = 0; i < 65; ++i) inner = inner->mutable_child();
       }},
  };
  for (const MappingCase& c : cases) {
    // Labels each failure with the case name, since the loop shares one test.
    SCOPED_TRACE(c.name);
    EveryKind message;
    c.fill(message);
    ExpectSameAsProtobufPrinter(message);
  }
  // An Any and a bare Duration at the top level, where a well-known type is the whole text.
  ExpectSameAsProtobufPrinter(Packed(FullDeployment()));
  google::protobuf::Duration top;
  top.set_seconds(3);
  ExpectSameAsProtobufPrinter(top);
}

// Floats are written with as few digits as protobuf's printer used (6, or 9), doubles
// exactly; a reader must get the same numbers back from either text. The printer's float
// digits came from the C library, whose rounding of a tie differs on Windows (see below), so
// there random floats are left out.
TEST(ProtoToJson, WritesEveryFloatAndDoubleAsProtobufsPrinterDid) {
  // A fixed seed draws the same numbers on each run.
  std::mt19937_64 random(20261217);
  for (int i = 0; i < 2000; ++i) {
    // Random bit patterns include NaNs, infinities, subnormals and both zeros; the float takes the
    // low 32 bits.
    const uint64_t bits = random();
    const auto bits32 = static_cast<uint32_t>(bits);
    float f = 0;
    double d = 0;
    std::memcpy(&f, &bits32, sizeof(f));
    std::memcpy(&d, &bits, sizeof(d));
    EveryKind message;
    if (!kWindows) {
      message.add_floats(f);
      // Divisions by seven give fractions with no short decimal form.
      message.add_floats(static_cast<float>(i) / 7.0F);
    }
    message.add_doubles(d);
    message.add_doubles(static_cast<double>(i) / 7.0);
    ExpectSameAsProtobufPrinter(message);
  }
}

// Where the printer's digits depended on the platform's C library, every platform now writes
// what it wrote on Linux: nine digits for a subnormal float, and a tie rounded to even (the
// printer wrote 283041.063 on Windows).
TEST(ProtoToJson, WritesFloatsAsOnLinux) {
  EveryKind message;
  // 1e-45F rounds to the smallest subnormal float, written with nine digits.
  message.add_floats(1e-45F);
  // This value lies exactly halfway between 283041.062 and 283041.063. The tie goes to the even
  // last digit, 2.
  message.add_floats(283041.0625F);
  const Result<std::string> json = ProtoToJson(message);
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(*json, R"({"floats":[1.40129846e-45,283041.062]})");
}

}  // namespace
}  // namespace nimbo::log
