// vekra/system/hash.hpp
// -----------------------------------------------------------------------------
//
// std::hash for `error_code` and `error_condition`, so records can key
// unordered containers. The hash follows record equality: it mixes the
// category's address with the value, so equal records hash alike, and records
// that differ only in category (system:5 and generic:5) hash apart. It is not
// stable across runs, since category addresses are not.
//
// Thread safety: a pure function of the record.
//
// Example:
//
//   std::unordered_map<vekra::system::error_code, unsigned> failures;
//   ++failures[vekra::system::error_code(5, vekra::system::system_category())];

#ifndef VEKRA_SYSTEM_HASH_HPP_
#define VEKRA_SYSTEM_HASH_HPP_

#include <cstddef>
#include <functional>

#include "vekra/system/error_code.hpp"

namespace vekra {
namespace system {
namespace detail {

// Multiplying by an odd constant keeps distinct addresses distinct and
// spreads their low bits, which alignment leaves mostly zero; the value goes
// in unchanged, so one category's values never collide.
inline std::size_t hash_record(const error_category& category, int value) noexcept {
  const std::size_t address = std::hash<const error_category*>()(&category);
  return (address * static_cast<std::size_t>(2654435761u)) ^
         static_cast<std::size_t>(static_cast<unsigned int>(value));
}

}  // namespace detail
}  // namespace system
}  // namespace vekra

namespace std {

template <>
struct hash<vekra::system::error_code> {
  typedef vekra::system::error_code argument_type;
  typedef std::size_t result_type;
  std::size_t operator()(const vekra::system::error_code& code) const noexcept {
    return vekra::system::detail::hash_record(code.category(), code.value());
  }
};

template <>
struct hash<vekra::system::error_condition> {
  typedef vekra::system::error_condition argument_type;
  typedef std::size_t result_type;
  std::size_t operator()(const vekra::system::error_condition& condition) const noexcept {
    return vekra::system::detail::hash_record(condition.category(), condition.value());
  }
};

}  // namespace std

#endif  // VEKRA_SYSTEM_HASH_HPP_
