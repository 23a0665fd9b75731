/*
 * Page tokens pack the last id and a query fingerprint into 16 bytes, each a big-endian 64-bit
 * value, and spell them in an unpadded URL-safe base64 alphabet as 22 characters. QueryFingerprint
 * hashes the request without its paging fields, so a token decodes only against a request for the
 * same query. Decoding accepts only the exact text that encoding would give, so each payload has
 * one token.
 */
#include "emulator/page_token.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <array>

namespace nimbo::emulator {
namespace {

namespace dep = corvane::gridara::deployment::v1alpha1;

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr size_t kPayloadSize = 16;  // last id, then fingerprint, both big-endian

using Payload = std::array<uint8_t, kPayloadSize>;

std::string Base64Url(const Payload& bytes) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (uint8_t b : bytes) {
    // Older bits shift out of the 32-bit accumulator; only the low count bits, at most 13, are
    // still unread.
    bits = (bits << 8) | b;
    count += 8;
    while (count >= 6) {
      count -= 6;
      out += kAlphabet[(bits >> count) & 0x3f];
    }
  }
  // 128 bits give 21 full digits and 2 bits left over, which fill the top of a 22nd digit padded
  // with zeros.
  if (count > 0) out += kAlphabet[(bits << (6 - count)) & 0x3f];
  return out;
}

std::optional<Payload> FromBase64Url(std::string_view text) {
  Payload bytes{};
  size_t n = 0;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    size_t digit = kAlphabet.find(c);
    if (digit == std::string_view::npos) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      // A 23rd digit would start a 17th byte.
      if (n == bytes.size()) return std::nullopt;
      bytes[n++] = static_cast<uint8_t>(bits >> count);
    }
  }
  // Only the one spelling that encoding gives is accepted.
  if (n != bytes.size() || Base64Url(bytes) != text) return std::nullopt;
  return bytes;
}

void PutUint64(uint64_t value, uint8_t* out) {
  for (int i = 7; i >= 0; --i, value >>= 8) out[i] = static_cast<uint8_t>(value);
}

uint64_t GetUint64(const uint8_t* in) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | in[i];
  return value;
}

}  // namespace

uint64_t QueryFingerprint(const dep::ListDeploymentsRequest& request) {
  dep::ListDeploymentsRequest query = request;
  query.clear_page_token();
  query.clear_page_size();
  std::string bytes;
  {
    // The block ends before hashing so that both streams are destroyed and have flushed every byte
    // into `bytes`.
    google::protobuf::io::StringOutputStream stream(&bytes);
    google::protobuf::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    query.SerializeToCodedStream(&coded);
  }
  uint64_t hash = 0xcbf29ce484222325u;  // 64-bit FNV-1a
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3u;
  }
  return hash;
}

std::string EncodePageToken(int64_t last_id, uint64_t fingerprint) {
  Payload bytes;
  PutUint64(static_cast<uint64_t>(last_id), bytes.data());
  PutUint64(fingerprint, bytes.data() + 8);
  return Base64Url(bytes);
}

std::optional<int64_t> DecodePageToken(std::string_view token, uint64_t fingerprint) {
  std::optional<Payload> bytes = FromBase64Url(token);
  if (!bytes || GetUint64(bytes->data() + 8) != fingerprint) return std::nullopt;
  auto last_id = static_cast<int64_t>(GetUint64(bytes->data()));
  // A negative id is encoded as a large unsigned value, comes back negative here and is refused.
  if (last_id < 0) return std::nullopt;
  return last_id;
}

}  // namespace nimbo::emulator
