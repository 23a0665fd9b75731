#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"

namespace nimbo::emulator {

// A page token names the last deployment id of the previous page and the query it belongs to,
// so a page walk stays exact while deployments are added or change state, and a token cannot be
// carried over to another query. Tokens are opaque to clients (URL-safe base64).

// Identifies a list query: every field of the request except the page token and the page size.
uint64_t QueryFingerprint(const corvane::gridara::deployment::v1alpha1::ListDeploymentsRequest&);

std::string EncodePageToken(int64_t last_id, uint64_t fingerprint);

// The last id that the token names, or nullopt when it is malformed or made for another query.
std::optional<int64_t> DecodePageToken(std::string_view token, uint64_t fingerprint);

}  // namespace nimbo::emulator
