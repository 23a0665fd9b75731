/*
 * Builds a command-line command from an annotated gRPC method and runs it. NewMethodCommand copies
 * the command texts, defines one flag per annotated request field, binding each to a slot in a
 * shared FlagStorage, and chains an enum check into pre_run for each enum flag. Its run closure
 * fills a fresh request from the flags by reflection, lets fill_request complete it, dials, checks
 * text fields for UTF-8, calls and hands the response on. AddCliFlags, SetFlagValues and
 * CheckTextFieldsAreUtf8 must agree on which fields are flags: each walks AnnotatedFields,
 * recurses only into non-repeated include_nested messages, and handles the same kinds. Internal
 * mismatches go to Fatal, which exits with status 1.
 */
#include "schema/method_command.h"

#include <fmt/format.h>
#include <google/protobuf/reflection.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "cli/cli.pb.h"
#include "cli/completion.h"
#include "schema/names.h"
#include "text/int_parse.h"
#include "text/utf8.h"

namespace nimbo::schema {
namespace {

// The generated annotation types (cli.proto), not the parser's nimbo::cli::Flag and Command.
namespace annotations = ::cli;

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Values bound to the flags of one command; it lives as long as the command's closures.
struct FlagStorage {
  // Deques rather than vectors, because emplace_back on a deque never moves existing elements, so
  // the pointers already handed to the flag set stay valid as more flags are added.
  std::deque<std::string> strings;
  std::deque<int32_t> ints;
  std::deque<std::vector<std::string>> lists;
};

// The message's name within its package, nesting joined by underscores.
std::string MessageName(const Descriptor& msg) {
  // Strips the package and its dot, e.g. "nimbo.schema.testdata.EveryKindRequest" becomes
  // "EveryKindRequest". An empty package strips nothing, and nested names such as "A.B" become
  // "A_B".
  std::string name =
      msg.full_name().substr(msg.file()->package().empty() ? 0 : msg.file()->package().size() + 1);
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

// An annotated name wins; otherwise snake_case_name becomes snake-case-name.
std::string FlagName(const FieldDescriptor& field, const annotations::Flag& annotation) {
  if (!annotation.name().empty()) return annotation.name();
  std::string name = field.name();
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

// Byte-wise ASCII upper-casing, so "light" matches the enum value LIGHT. The unsigned char cast
// keeps toupper defined for bytes above 127.
std::string UpperCased(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The annotated fields of a message, in field-number order.
std::vector<const FieldDescriptor*> AnnotatedFields(const Descriptor& msg) {
  std::vector<const FieldDescriptor*> fields;
  for (int i = 0; i < msg.field_count(); ++i) {
    if (msg.field(i)->options().HasExtension(annotations::flag)) fields.push_back(msg.field(i));
  }
  // Flags are made in this order, so the last-installed enum check, which runs first in the
  // pre_run chain, is the one with the highest number at that level.
  std::sort(fields.begin(), fields.end(),
            [](const auto* a, const auto* b) { return a->number() < b->number(); });
  return fields;
}

[[noreturn]] void Fatal(Io& io, const std::string& message) {
  *io.err << message << "\n";
  io.Exit(1);
}

// For example, "setFlagValue" with EveryKindRequest and field name gives
// "setFlagValue_EveryKindRequest_Name".
std::string OperationName(const char* prefix, const Descriptor& msg, const FieldDescriptor& f) {
  return fmt::format("{}_{}_{}", prefix, MessageName(msg), MemberName(f));
}

void InstallEnumCheck(nimbo::cli::Command& cmd, const std::string& name,
                      const EnumDescriptor& enum_type, const std::vector<std::string>& names,
                      std::string operation, Io& io) {
  // The list is joined now, e.g. "[SHADE_UNSPECIFIED LIGHT DARK]", so later changes to names do
  // not affect it.
  std::string allowed = fmt::format("[{}]", fmt::join(names, " "));
  // Each check wraps the pre_run installed before it and calls it only after passing itself, so
  // the first failing check ends the chain.
  auto previous = cmd.pre_run;
  // enum_type and io are held by reference, so the pool's descriptor and the Io must outlive the
  // command.
  cmd.pre_run = [previous, name, &enum_type, allowed, operation, &io](
                    nimbo::cli::Command& c, const std::vector<std::string>& args) -> Error {
    const Result<std::string> value = c.Flags().GetString(name);
    // A missing flag means the check and the flag set disagree, which is an internal failure
    // rather than a user error.
    if (!value.ok()) {
      Fatal(io,
            fmt::format("Fatal error in generated CLI code in {}: {}", operation, value.error()));
    }
    std::string upper = UpperCased(*value);
    // An empty value passes; it is sent later as enum number 0.
    if (!upper.empty() && enum_type.FindValueByName(upper) == nullptr) {
      return Error::Format("Invalid enum flag value: '{}'. Please use one of: {}", *value, allowed);
    }
    return previous ? previous(c, args) : Error();
  };
}

void AddCliFlags(const Descriptor& msg, nimbo::cli::Command& cmd, FlagStorage& storage, Io& io) {
  nimbo::cli::FlagSet& flags = cmd.Flags();
  for (const FieldDescriptor* field : AnnotatedFields(msg)) {
    const annotations::Flag& annotation = field->options().GetExtension(annotations::flag);
    if (field->type() == FieldDescriptor::TYPE_MESSAGE) {
      // Repeated messages and messages without include_nested yield no flags, and a message field
      // never gets a flag of its own.
      if (annotation.include_nested() && !field->is_repeated()) {
        AddCliFlags(*field->message_type(), cmd, storage, io);
      }
      continue;
    }
    std::string name = FlagName(*field, annotation);
    const std::string& usage = annotation.usage();
    const std::string& shorthand = annotation.shorthand();
    if (field->is_repeated()) {
      if (field->type() != FieldDescriptor::TYPE_STRING) continue;
      // A repeated field's annotated default is not used; the flag always starts empty.
      flags.StringSliceVar(&storage.lists.emplace_back(), name, shorthand, {}, usage);
    } else if (field->type() == FieldDescriptor::TYPE_STRING) {
      flags.StringVar(&storage.strings.emplace_back(), name, shorthand, annotation.default_value(),
                      usage);
    } else if (field->type() == FieldDescriptor::TYPE_INT32) {
      // A default that does not parse as int32, such as "twenty" or "2147483648", gives 0 with no
      // error.
      const Result<int32_t> def = text::ParseInt32(annotation.default_value());
      flags.Int32Var(&storage.ints.emplace_back(), name, shorthand, def.ok() ? *def : 0, usage);
    } else if (field->type() == FieldDescriptor::TYPE_ENUM) {
      // An enum is a string flag whose default stays as written; the value is matched to a name
      // only in pre_run and in SetFlagValues.
      nimbo::cli::Flag* flag = flags.StringVar(&storage.strings.emplace_back(), name, shorthand,
                                               annotation.default_value(), usage);
      // The value names serve the check's message and shell completion alike.
      std::vector<std::string>& values =
          flag->annotations[std::string(nimbo::cli::kCompletionValuesAnnotation)];
      for (int i = 0; i < field->enum_type()->value_count(); ++i) {
        values.push_back(field->enum_type()->value(i)->name());
      }
      InstallEnumCheck(cmd, name, *field->enum_type(), values,
                       OperationName("addCliFlag", msg, *field), io);
    } else {
      continue;  // no schema of the tool annotates fields of other kinds
    }
    if (annotation.required()) (void)cmd.MarkFlagRequired(name);
  }
}

// Must define the same fields in the same order as AddCliFlags; reading a flag it did not define
// ends the process with "flag accessed but not defined".
void SetFlagValues(Message& msg, nimbo::cli::Command& cmd, Io& io) {
  const Descriptor& desc = *msg.GetDescriptor();
  const google::protobuf::Reflection& refl = *msg.GetReflection();
  nimbo::cli::FlagSet& flags = cmd.Flags();
  for (const FieldDescriptor* field : AnnotatedFields(desc)) {
    const annotations::Flag& annotation = field->options().GetExtension(annotations::flag);
    std::string op = OperationName("setFlagValue", desc, *field);
    if (field->type() == FieldDescriptor::TYPE_MESSAGE) {
      if (annotation.include_nested() && !field->is_repeated()) {
        // MutableMessage makes the nested message present even when none of its flags is set.
        SetFlagValues(*refl.MutableMessage(&msg, field), cmd, io);
      }
      continue;
    }
    std::string name = FlagName(*field, annotation);
    auto read_failed = [&](const Error& err, const char* separator) {
      Fatal(io, fmt::format("Fatal error in generated CLI code in {}{}{}", op, separator, err));
    };
    if (field->is_repeated()) {
      if (field->type() != FieldDescriptor::TYPE_STRING) continue;
      Result<std::vector<std::string>> values = flags.GetStringSlice(name);
      if (!values.ok()) read_failed(values.error(), ": ");
      // The request is freshly made, so these are its only elements.
      for (std::string& v : *values) refl.AddString(&msg, field, std::move(v));
    } else if (field->type() == FieldDescriptor::TYPE_STRING) {
      Result<std::string> value = flags.GetString(name);
      if (!value.ok()) read_failed(value.error(), ": ");
      refl.SetString(&msg, field, std::move(*value));
    } else if (field->type() == FieldDescriptor::TYPE_INT32) {
      const Result<int32_t> value = flags.GetInt32(name);
      if (!value.ok()) read_failed(value.error(), ": ");
      refl.SetInt32(&msg, field, *value);
    } else if (field->type() == FieldDescriptor::TYPE_ENUM) {
      const Result<std::string> value = flags.GetString(name);
      if (!value.ok()) read_failed(value.error(), " - missing flag: ");
      std::string upper = UpperCased(*value);
      // An empty value stays 0, the enum's zero value.
      int number = 0;
      if (!upper.empty()) {
        const auto* enum_value = field->enum_type()->FindValueByName(upper);
        // Reachable only when pre_run was skipped, e.g. when CreateCliRequest is called directly.
        if (enum_value == nullptr) {
          Fatal(io, fmt::format("Invalid enum flag value: '{}' - this should have been caught by "
                                "pre-run validation.Was the pre-run check removed?",
                                *value));
        }
        number = enum_value->number();
      }
      refl.SetEnumValue(&msg, field, number);
    }
  }
}

// A proto3 text field must hold UTF-8, or the service cannot decode the request: refuse a text
// field that does not, naming its flag, before anything is sent.
Error CheckTextFieldsAreUtf8(const Message& msg) {
  const Descriptor& desc = *msg.GetDescriptor();
  const google::protobuf::Reflection& refl = *msg.GetReflection();
  // Returns the first non-UTF-8 field in field-number order; a nested message's fields are checked
  // at the position of that message field.
  for (const FieldDescriptor* field : AnnotatedFields(desc)) {
    const annotations::Flag& annotation = field->options().GetExtension(annotations::flag);
    if (field->type() == FieldDescriptor::TYPE_MESSAGE) {
      if (annotation.include_nested() && !field->is_repeated()) {
        if (Error err = CheckTextFieldsAreUtf8(refl.GetMessage(msg, field))) return err;
      }
      continue;
    }
    if (field->type() != FieldDescriptor::TYPE_STRING) continue;
    bool valid = true;
    // The Get*StringReference calls may return a reference into scratch, so it must outlive each
    // check.
    std::string scratch;
    if (field->is_repeated()) {
      // Stops at the first invalid element.
      for (int i = 0; valid && i < refl.FieldSize(msg, field); ++i) {
        valid = text::IsValidUtf8(refl.GetRepeatedStringReference(msg, field, i, &scratch));
      }
    } else {
      valid = text::IsValidUtf8(refl.GetStringReference(msg, field, &scratch));
    }
    if (!valid) {
      return Error::Format("invalid argument for \"--{}\" flag: the value is not valid UTF-8 text",
                           FlagName(*field, annotation));
    }
  }
  return Error();
}

}  // namespace

std::unique_ptr<Message> CreateCliRequest(const Message& prototype, nimbo::cli::Command& cmd,
                                          Io& io) {
  // New gives an empty message of the prototype's class, avoiding the generated factory.
  std::unique_ptr<Message> msg(prototype.New());
  SetFlagValues(*msg, cmd, io);
  return msg;
}

std::unique_ptr<cli::Command> NewMethodCommand(const google::protobuf::MethodDescriptor& method,
                                               const Message& request_prototype,
                                               const Message& response_prototype,
                                               MethodCommandDeps deps) {
  const annotations::Command& annotation = method.options().GetExtension(annotations::command);
  auto cmd = std::make_unique<nimbo::cli::Command>();
  cmd->use = annotation.use();
  cmd->short_desc = annotation.short_();
  cmd->long_desc = annotation.long_();
  cmd->example = annotation.example();
  cmd->deprecated = annotation.deprecated();
  cmd->hidden = annotation.hidden();

  Io& io = *deps.io;
  // Captured by run below, so the variables the flags write to live as long as the run closure.
  auto storage = std::make_shared<FlagStorage>();
  AddCliFlags(*method.input_type(), *cmd, *storage, io);

  // For example "/nimbo.schema.testdata.TestService/EveryKind".
  std::string path = fmt::format("/{}/{}", method.service()->full_name(), method.name());
  // The method and both prototypes are held by reference and must outlive the command.
  cmd->run = [&method, &request_prototype, &response_prototype, deps = std::move(deps), storage,
              path](nimbo::cli::Command& c, const std::vector<std::string>&) -> Error {
    // Checked when the command runs, not when it is built, so a mismatched command is still made
    // and only fails on run.
    if (request_prototype.GetDescriptor() != method.input_type() ||
        response_prototype.GetDescriptor() != method.output_type()) {
      Fatal(*deps.io, fmt::format("Fatal error in generated CLI code in {}: the command was made "
                                  "with other message classes than the method's",
                                  path));
    }
    std::unique_ptr<Message> request = CreateCliRequest(request_prototype, c, *deps.io);
    // Runs before connectionFactory, so a fill error never dials. What it fills is still subject
    // to the UTF-8 check below.
    if (deps.fill_request) {
      if (Error err = deps.fill_request(c, *request)) return err;
    }
    Result<std::shared_ptr<client::Connection>> conn = deps.connectionFactory();
    if (!conn.ok()) return conn.error();
    std::unique_ptr<grpc::ClientContext> ctx = deps.ctxFactory();
    // Comes after the connection and context are made, so a bad text still dials but nothing is
    // sent.
    if (Error err = CheckTextFieldsAreUtf8(*request)) return err;
    std::unique_ptr<Message> response(response_prototype.New());
    if (Error err = (*conn)->Call(path, ctx.get(), *request, response.get())) return err;
    // The handler's error becomes the run's result.
    return deps.responseHandler(c, *response);
  };
  return cmd;
}

}  // namespace nimbo::schema
