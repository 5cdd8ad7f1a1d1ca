#pragma once
// Checks on the texts that go into a request's host name and path. The account id and the bucket come from a
// settings file and an object key can come from remote data, so none of them may steer a signed request to another
// host, another bucket or another path. Pure functions; thread-safe.

#include <string_view>

namespace vault_sync {

// One DNS label: 1 to 63 letters, digits and "-", neither first nor last a "-".
bool is_dns_label(std::string_view text);

// An S3 bucket name: 3 to 63 lower-case letters, digits, "." and "-"; first and last a letter or digit; no ".."
// and no "-." or ".-"; not in the form of an IPv4 address.
bool is_valid_bucket_name(std::string_view text);

// A key whose "/"-separated segments are all non-empty and none is "." or "..": the path that reaches the server
// is then the bucket followed by exactly this key, whatever a server or proxy does with dot segments.
bool is_safe_object_key(std::string_view key);

}  // namespace vault_sync
