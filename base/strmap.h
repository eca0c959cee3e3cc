// Hash maps keyed by strings that can be looked up with a string_view,
// without making a string for every lookup.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/hash.h"

struct strhash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return size_t(hashtext(s)); }
};

template <class V>
using strmap = std::unordered_map<std::string, V, strhash, std::equal_to<>>;
