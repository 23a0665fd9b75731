// The generic method-command builder over a test-only service (testdata/annotated.proto)
// whose request holds an annotated field of every kind: the command's texts, the flags made and
// left out, the enumeration checks, and the request built from the flags.
#include "schema/method_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/completion.h"
#include "cli/required.h"
#include "schema/testdata/annotated.pb.h"
#include "support/exit_called.h"

namespace nimbo::schema {
namespace {

namespace tpb = ::nimbo::schema::testdata;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testing::ExitCalled;

class MethodCommandTest : public ::testing::Test {
 protected:
  MethodCommandTest() {
    io_.out = &out_;
    io_.err = &err_;
    io_.exit = testing::ThrowExitCalled;
  }

  // The command of the test service's method; the builder is given the io and nothing else,
  // since none of these tests runs the command.
  std::unique_ptr<cli::Command> Build(const char* method_name) {
    const google::protobuf::MethodDescriptor* method = tpb::EveryKindRequest::descriptor()
                                                           ->file()
                                                           ->FindServiceByName("TestService")
                                                           ->FindMethodByName(method_name);
    EXPECT_NE(method, nullptr) << method_name;
    MethodCommandDeps deps;
    deps.io = &io_;
    return NewMethodCommand(*method, Prototype(*method->input_type()),
                            Prototype(*method->output_type()), std::move(deps));
  }

  static const google::protobuf::Message& Prototype(const google::protobuf::Descriptor& type) {
    return *google::protobuf::MessageFactory::generated_factory()->GetPrototype(&type);
  }

  // Each flag of the command as "name|shorthand|type|default|usage|required", by name.
  static std::vector<std::string> FlagSummaries(cli::Command& cmd) {
    std::vector<std::string> lines;
    cmd.Flags().VisitAll([&lines](cli::Flag& f) {
      lines.push_back(f.name + "|" + f.shorthand + "|" + f.value->Type() + "|" + f.def_value + "|" +
                      f.usage + "|" + (cli::IsFlagRequired(f) ? "required" : "optional"));
    });
    return lines;
  }

  // Sets the flags as a command line would and builds the request.
  tpb::EveryKindRequest RequestFrom(const std::vector<std::string>& args) {
    std::unique_ptr<cli::Command> cmd = Build("EveryKind");
    EXPECT_EQ(cmd->Flags().Parse(args).text(), "");
    std::unique_ptr<google::protobuf::Message> msg =
        CreateCliRequest(tpb::EveryKindRequest::default_instance(), *cmd, io_);
    tpb::EveryKindRequest request;
    request.CopyFrom(*msg);
    return request;
  }

  // The enumeration checks' verdict on a command line.
  std::string PreRunError(const std::vector<std::string>& args) {
    std::unique_ptr<cli::Command> cmd = Build("EveryKind");
    EXPECT_EQ(cmd->Flags().Parse(args).text(), "");
    EXPECT_TRUE(static_cast<bool>(cmd->pre_run));
    return cmd->pre_run(*cmd, {}).text();
  }

  std::ostringstream out_;
  std::ostringstream err_;
  Io io_;
};

TEST_F(MethodCommandTest, TakesTheCommandTextsFromTheMethodAnnotation) {
  std::unique_ptr<cli::Command> cmd = Build("EveryKind");
  EXPECT_EQ(cmd->use, "every-kind");
  EXPECT_EQ(cmd->short_desc, "Uses every kind of flag.");
  EXPECT_EQ(cmd->long_desc, "Uses every kind of flag, at length.");
  EXPECT_EQ(cmd->example, "tool every-kind -n x");
  EXPECT_EQ(cmd->deprecated, "use something else");
  EXPECT_TRUE(cmd->hidden);
  EXPECT_TRUE(cmd->Runnable());
}

TEST_F(MethodCommandTest, MakesOneFlagPerAnnotatedTextNumberEnumerationOrTextListField) {
  std::unique_ptr<cli::Command> cmd = Build("EveryKind");
  EXPECT_THAT(
      FlagSummaries(*cmd),
      ElementsAre("count|c|int32|7|How many.|optional",
                  // Fields of the included nested message become flags of the command.
                  "depth||int32|3|A number from the nested message.|optional",
                  "greeting||string|hello|A greeting.|optional",
                  "label|l|string||A label from the nested message.|optional",
                  "name|n|string||The name.|required",
                  // An enumeration is a text flag; its default is the annotation's text as written.
                  "second-shade||string||Another shade.|optional",
                  "shade|s|string|DARK|The shade.|optional",
                  // Without an annotated name the flag is the field name with hyphens.
                  "snake-case-name||string|||optional", "tag|t|stringSlice|[]|Tags.|optional"));
}

TEST_F(MethodCommandTest, LeavesOutFieldsOfOtherKindsAndMessagesNotIncluded) {
  std::unique_ptr<cli::Command> cmd = Build("EveryKind");
  for (const char* absent : {
           "sizes",              // repeated, and not text
           "verbose",            // bool: the builder knows no such flag kind
           "timeout",            // a Duration message without include_nested
           "not-included",       // a message without include_nested gets no flag of its own...
           "never-a-flag",       // ...nor flags of its fields
           "inners",             // a repeated message is not flattened, even with include_nested
           "inner",              // an included message gets no flag of its own
           "unannotated",        // no annotation, no flag
           "unannotated-inner",  // likewise inside an included message
       }) {
    EXPECT_EQ(cmd->Flags().Lookup(absent), nullptr) << absent;
  }
}

TEST_F(MethodCommandTest, EnumerationFlagsOfferTheValueNamesForCompletion) {
  std::unique_ptr<cli::Command> cmd = Build("EveryKind");
  for (const char* name : {"shade", "second-shade"}) {
    cli::Flag* flag = cmd->Flags().Lookup(name);
    ASSERT_NE(flag, nullptr) << name;
    EXPECT_THAT(flag->annotations[std::string(cli::kCompletionValuesAnnotation)],
                ElementsAre("SHADE_UNSPECIFIED", "LIGHT", "DARK"))
        << name;
  }
  EXPECT_EQ(
      cmd->Flags().Lookup("name")->annotations.count(std::string(cli::kCompletionValuesAnnotation)),
      0u);
}

TEST_F(MethodCommandTest, RequestFromDefaultsHoldsTheAnnotatedDefaultsAndTheIncludedMessage) {
  tpb::EveryKindRequest request = RequestFrom({});
  EXPECT_EQ(request.name(), "");
  EXPECT_EQ(request.count(), 7);
  EXPECT_EQ(request.greeting(), "hello");
  EXPECT_EQ(request.shade(), tpb::DARK);
  EXPECT_EQ(request.second_shade(), tpb::SHADE_UNSPECIFIED);
  EXPECT_THAT(request.tags(), IsEmpty());
  // The included message is always present, even when none of its flags is set.
  EXPECT_TRUE(request.has_inner());
  EXPECT_EQ(request.inner().depth(), 3);
  EXPECT_EQ(request.inner().label(), "");
  EXPECT_FALSE(request.has_timeout());
  EXPECT_FALSE(request.has_not_included());
  EXPECT_THAT(request.inners(), IsEmpty());
}

TEST_F(MethodCommandTest, RequestFromSetFlagsCarriesEveryValue) {
  tpb::EveryKindRequest request =
      RequestFrom({"-n", "my_name", "--count", "0x10", "--tag", "a,b", "-t", "c", "--shade",
                   "light", "--second-shade", "Dark", "-l", "lab", "--depth=-4", "--greeting", "",
                   "--snake-case-name", "snake"});
  EXPECT_EQ(request.name(), "my_name");
  EXPECT_EQ(request.count(), 16);
  EXPECT_THAT(request.tags(), ElementsAre("a", "b", "c"));
  // Enumeration values are matched without regard to case.
  EXPECT_EQ(request.shade(), tpb::LIGHT);
  EXPECT_EQ(request.second_shade(), tpb::DARK);
  EXPECT_EQ(request.inner().label(), "lab");
  EXPECT_EQ(request.inner().depth(), -4);
  EXPECT_EQ(request.greeting(), "");
  EXPECT_EQ(request.snake_case_name(), "snake");
  // Fields without a flag keep their zero values.
  EXPECT_FALSE(request.verbose());
  EXPECT_THAT(request.sizes(), IsEmpty());
  EXPECT_EQ(request.unannotated(), "");
  EXPECT_EQ(request.inner().unannotated_inner(), "");
}

TEST_F(MethodCommandTest, EmptyEnumerationValueSendsTheZeroValue) {
  EXPECT_EQ(RequestFrom({"--shade", ""}).shade(), tpb::SHADE_UNSPECIFIED);
}

TEST_F(MethodCommandTest, EnumerationChecksRefuseUnknownNamesListingTheAllowedOnes) {
  const std::string allowed = "Please use one of: [SHADE_UNSPECIFIED LIGHT DARK]";
  EXPECT_EQ(PreRunError({}), "");
  EXPECT_EQ(PreRunError({"--shade", "light", "--second-shade", "DARK"}), "");
  EXPECT_EQ(PreRunError({"--shade", ""}), "");
  EXPECT_EQ(PreRunError({"--shade", "purple"}), "Invalid enum flag value: 'purple'. " + allowed);
  EXPECT_EQ(PreRunError({"--second-shade", "1"}), "Invalid enum flag value: '1'. " + allowed);
  // Each check hands on to the one installed before it.
  EXPECT_EQ(PreRunError({"--shade", "purple", "--second-shade", "dark"}),
            "Invalid enum flag value: 'purple'. " + allowed);
  // The check of the field with the highest number runs first.
  EXPECT_EQ(PreRunError({"--shade", "purple", "--second-shade", "mauve"}),
            "Invalid enum flag value: 'mauve'. " + allowed);
}

// A text flag whose value is not UTF-8 is refused by name when the command runs, before the
// request is sent; the connection is made but never used (a call would fail to connect).
TEST_F(MethodCommandTest, TextFlagsThatAreNotUtf8AreRefusedBeforeSending) {
  const struct {
    std::vector<std::string> args;
    std::string flag;
  } cases[] = {
      {{"-n", "caf\xe9"}, "name"},
      {{"-n", "ok", "--tag", "a,\xff"}, "tag"},
      {{"-n", "ok", "-l", "\xc3"}, "label"},
      {{"-n", "ok", "--snake-case-name", "\xed\xa0\x80"}, "snake-case-name"},
  };
  for (const auto& c : cases) {
    MethodCommandDeps deps;
    deps.io = &io_;
    deps.connectionFactory = [] {
      client::ClientOptions options;
      options.target = "127.0.0.1:1";
      return client::Dial(options);
    };
    deps.ctxFactory = [] { return std::make_unique<grpc::ClientContext>(); };
    const google::protobuf::MethodDescriptor* method =
        tpb::EveryKindRequest::descriptor()->file()->FindServiceByName("TestService")->method(0);
    std::unique_ptr<cli::Command> cmd =
        NewMethodCommand(*method, Prototype(*method->input_type()),
                         Prototype(*method->output_type()), std::move(deps));
    ASSERT_EQ(cmd->Flags().Parse(c.args).text(), "");
    EXPECT_EQ(cmd->run(*cmd, {}).text(),
              "invalid argument for \"--" + c.flag + "\" flag: the value is not valid UTF-8 text");
  }
}

// What the flags do not hold is filled in before anything is dialled: a failure there ends the
// run without a connection, and what is filled in is checked like a flag's value.
TEST_F(MethodCommandTest, FillRequestCompletesTheRequestBeforeAnythingIsDialled) {
  const struct {
    std::string fill_error;  // empty: fills a name that is not UTF-8
    std::string run_error;
    bool dialled;
  } cases[] = {
      {"no such file", "no such file", false},
      {"", "invalid argument for \"--name\" flag: the value is not valid UTF-8 text", true},
  };
  for (const auto& c : cases) {
    bool dialled = false;
    MethodCommandDeps deps;
    deps.io = &io_;
    deps.fill_request = [&c](cli::Command&, google::protobuf::Message& request) {
      if (!c.fill_error.empty()) return Error::New(c.fill_error);
      static_cast<tpb::EveryKindRequest&>(request).set_name("caf\xe9");
      return Error();
    };
    deps.connectionFactory = [&dialled] {
      dialled = true;
      client::ClientOptions options;
      options.target = "127.0.0.1:1";
      return client::Dial(options);
    };
    deps.ctxFactory = [] { return std::make_unique<grpc::ClientContext>(); };
    const google::protobuf::MethodDescriptor* method = tpb::EveryKindRequest::descriptor()
                                                           ->file()
                                                           ->FindServiceByName("TestService")
                                                           ->FindMethodByName("EveryKind");
    std::unique_ptr<cli::Command> cmd =
        NewMethodCommand(*method, Prototype(*method->input_type()),
                         Prototype(*method->output_type()), std::move(deps));
    ASSERT_EQ(cmd->Flags().Parse({"-n", "ok"}).text(), "");
    EXPECT_EQ(cmd->run(*cmd, {}).text(), c.run_error);
    EXPECT_EQ(dialled, c.dialled);
  }
}

TEST_F(MethodCommandTest, MessageClassesOtherThanTheMethodsAreAnInternalFailure) {
  const google::protobuf::MethodDescriptor* method = tpb::EveryKindRequest::descriptor()
                                                         ->file()
                                                         ->FindServiceByName("TestService")
                                                         ->FindMethodByName("EveryKind");
  MethodCommandDeps deps;
  deps.io = &io_;
  std::unique_ptr<cli::Command> cmd =
      NewMethodCommand(*method, tpb::BadDefaultRequest::default_instance(),
                       tpb::EveryKindResponse::default_instance(), std::move(deps));
  try {
    (void)cmd->run(*cmd, {});
    ADD_FAILURE() << "no exit";
  } catch (const ExitCalled& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(
      err_.str(),
      "Fatal error in generated CLI code in /nimbo.schema.testdata.TestService/EveryKind: the "
      "command was made with other message classes than the method's\n");
}

TEST_F(MethodCommandTest, UncheckedUnknownEnumerationNameIsAnInternalFailure) {
  // Without the pre-run check a bad name reaches the request builder, which stops the process.
  std::unique_ptr<cli::Command> cmd = Build("EveryKind");
  ASSERT_EQ(cmd->Flags().Parse({"--shade", "purple"}).text(), "");
  try {
    (void)CreateCliRequest(tpb::EveryKindRequest::default_instance(), *cmd, io_);
    ADD_FAILURE() << "no exit";
  } catch (const ExitCalled& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(err_.str(),
            "Invalid enum flag value: 'purple' - this should have been caught by pre-run "
            "validation.Was the pre-run check removed?\n");
}

TEST_F(MethodCommandTest, RequestOfAnotherMessageThanTheFlagsIsAnInternalFailure) {
  // The flags of BadDefault's command, read for EveryKind's request: "name" is not defined.
  std::unique_ptr<cli::Command> cmd = Build("BadDefault");
  try {
    (void)CreateCliRequest(tpb::EveryKindRequest::default_instance(), *cmd, io_);
    ADD_FAILURE() << "no exit";
  } catch (const ExitCalled& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(err_.str(),
            "Fatal error in generated CLI code in setFlagValue_EveryKindRequest_Name: flag "
            "accessed but not defined: name\n");
}

// Today an int32 default that is no int32 silently becomes 0: the flag shows 0 as its default
// and the request carries 0. schema_defaults_test keeps such defaults out of the real schemas.
TEST_F(MethodCommandTest, BadInt32DefaultInAnAnnotationSilentlyBecomesZero) {
  std::unique_ptr<cli::Command> cmd = Build("BadDefault");
  EXPECT_THAT(FlagSummaries(*cmd), ElementsAre("count||int32|0|Its default is no number.|optional",
                                               "too-big||int32|0|Out of range.|optional"));
  std::unique_ptr<google::protobuf::Message> msg =
      CreateCliRequest(tpb::BadDefaultRequest::default_instance(), *cmd, io_);
  tpb::BadDefaultRequest request;
  request.CopyFrom(*msg);
  EXPECT_EQ(request.count(), 0);
  EXPECT_EQ(request.too_big(), 0);
  EXPECT_EQ(err_.str(), "");
}

}  // namespace
}  // namespace nimbo::schema
