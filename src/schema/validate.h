#pragma once

#include <google/protobuf/message.h>

#include "base/error.h"

namespace nimbo::schema {

// Checks a message, and the messages inside it, against the validation rules annotated on its
// schema's fields. Checks run in field-number order (per field: pattern, lower bound, upper
// bound, presence, nested messages) and the first failure ends the check; it is reported as
// "invalid field " + the path of member names joined by "." + ": " + the rule's text.
// Sub-messages of the well-known google.protobuf types always pass. Safe on any thread.
Error Validate(const google::protobuf::Message& message);

}  // namespace nimbo::schema
