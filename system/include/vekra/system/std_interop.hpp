// vekra/system/std_interop.hpp
// -----------------------------------------------------------------------------
//
// Conversions between vekra's error records and the standard library's
// std::error_code and std::error_condition, for code that speaks both.
//
// Each vekra category is represented on the standard side by an adapter, a
// std::error_category that answers for it: the same name, the same message
// for every value, and the same equivalences. A converted code keeps its
// value, so
//
//   vekra::system::to_std(vekra::system::error_code(5, vekra::system::system_category()))
//
// is a std::error_code whose value is 5, whose message is the system
// category's text for 5, and which compares equal to
// std::errc::permission_denied, because the system category maps 5 onto EACCES.
//
// The generic category and std::generic_category() number their values the
// same way (the runtime's errno values), so generic *conditions* convert onto
// std::generic_category() itself: to_std(make_error_condition(errc::x)) is
// std::make_error_condition(std::errc::x), equal by identity. Generic *codes*
// convert onto the generic adapter, which keeps vekra's message texts and
// compares equal to the std::errc conditions all the same.
//
// Comparisons on the standard side that cross the two worlds, a converted
// code against a standard condition or a converted condition against a
// standard code, are answered by the vekra categories, so any mapping a vekra
// category makes (its default_error_condition and both equivalent hooks)
// holds there too.
//
// One adapter per category, and its limits:
//
//   * Within one module (program or shared library) every conversion of a
//     category yields the same adapter object, from any thread.
//   * On ELF systems the adapters are one per process: the functions that own
//     them have default visibility even in objects built with
//     -fvisibility=hidden, and the dynamic linker merges their static objects
//     across shared objects. An object that binds its own symbols first
//     (-Bsymbolic, RTLD_DEEPBIND) keeps its own copies, as on Windows.
//   * On Windows each module that includes this header has adapter objects of
//     its own (PE does not merge a header's static objects across DLLs, and
//     this header adds nothing to vekra_system's exports). Equivalence still
//     holds across modules: an adapter recognises another module's adapters
//     (by their dynamic type) and answers through the vekra category behind
//     them, which is one object per process. What does not hold across
//     modules is identity: std::error_code and std::error_condition compare
//     with == by category address, so two codes converted in different DLLs
//     from the same vekra code are not ==, and their categories are not ==.
//     Compare codes with conditions (std::errc values, or converted
//     conditions), or convert back with from_std and compare the vekra
//     records, whose identity is process-wide.
//   * Without RTTI (-fno-rtti) an adapter recognises only its own module's
//     adapters (on ELF that is all of them).
//   * Adapters are never destroyed: converted codes stay usable while their
//     module is loaded, during static destruction too. A module that
//     converted codes must stay loaded while those codes are in use, since
//     the adapter's code lives in it.
//
// Converting a code of either built-in category never allocates. The first
// conversion of a category of the caller's own allocates its adapter, once
// per module; if that first conversion happens inside a standard comparison
// (which is noexcept) and memory runs out, the program terminates.
//
// Thread safety: every function here may run on any number of threads at once.
//
// Example:
//
//   std::error_code open_settings() {
//     vekra::system::error_code ec = read_settings_file();  // a vekra-style API
//     return vekra::system::to_std(ec);
//   }
//
//   std::error_code ec = open_settings();
//   if (ec == std::errc::permission_denied) ask_for_elevation();
//
//   vekra::system::error_code back;
//   if (vekra::system::from_std(ec, back)) log(back);  // the original code

#ifndef VEKRA_SYSTEM_STD_INTEROP_HPP_
#define VEKRA_SYSTEM_STD_INTEROP_HPP_

#include <atomic>
#include <new>
#include <string>
#include <system_error>

#include "vekra/system/detail/visibility.hpp"
#include "vekra/system/error_code.hpp"

namespace vekra {
namespace system {

// std_category(category)
//
// The adapter that represents `category` on the standard side: the same
// object on every call for the same category (within a module; see above),
// different objects for different categories.
inline const std::error_category& std_category(const error_category& category);

// to_std(code)
//
// The std::error_code with the same value, in the adapter of the code's
// category.
inline std::error_code to_std(const error_code& code);

// to_std(condition)
//
// The std::error_condition with the same value: in std::generic_category()
// for a generic condition, in the adapter of the condition's category for any
// other.
inline std::error_condition to_std(const error_condition& condition);

// from_std(category)
//
// The vekra category behind a standard category: the category an adapter
// represents (one from any module, where RTTI is on), or the generic category
// for std::generic_category(). Null for any other standard category.
inline const error_category* from_std(const std::error_category& category) noexcept;

// from_std(code, out), from_std(condition, out)
//
// Converts back: when from_std finds a vekra category for the standard
// record's category, assigns the record with the same value in that category
// to `out` and returns true. Otherwise returns false and leaves `out` alone.
// Undoes to_std exactly.
inline bool from_std(const std::error_code& code, error_code& out) noexcept;
inline bool from_std(const std::error_condition& condition, error_condition& out) noexcept;

// -----------------------------------------------------------------------------
// Implementation details
// -----------------------------------------------------------------------------

namespace detail {

// The adapter. The version in the name keeps modules built against a future,
// different layout from taking each other's adapters for their own. Inside
// it, plain `error_category` names the standard base, so vekra's is spelt out.
class VEKRA_SYSTEM_VISIBLE std_adapter_v1 final : public std::error_category {
 public:
  explicit std_adapter_v1(const vekra::system::error_category& ours) noexcept : ours_(&ours) {}

  const vekra::system::error_category& ours() const noexcept { return *ours_; }

  const char* name() const noexcept override { return ours_->name(); }

  std::string message(int value) const override { return ours_->message(value); }

  std::error_condition default_error_condition(int value) const noexcept override {
    return to_std(ours_->default_error_condition(value));
  }

  // Asked for a code of this category: a condition that has a vekra category
  // behind it goes to ours, which applies its own mapping; any other is
  // compared with the default condition, as the standard base does.
  bool equivalent(int code, const std::error_condition& condition) const noexcept override {
    error_condition mine;
    if (from_std(condition, mine)) return ours_->equivalent(code, mine);
    return default_error_condition(code) == condition;
  }

  // Asked for a condition of this category: ours recognises codes of any
  // vekra category; a code of a foreign standard category is never one.
  bool equivalent(const std::error_code& code, int condition) const noexcept override {
    error_code mine;
    return from_std(code, mine) && ours_->equivalent(mine, condition);
  }

 private:
  const vekra::system::error_category* ours_;
};

// The built-in categories' adapters live in static storage and are never
// destroyed: standard codes in other static objects may outlive any
// destructor's turn, and a destroyed adapter would dispatch to the abstract
// base.
VEKRA_SYSTEM_VISIBLE inline const std_adapter_v1& system_std_adapter() noexcept {
  alignas(std_adapter_v1) static unsigned char storage[sizeof(std_adapter_v1)];
  static const std_adapter_v1* const adapter =
      ::new (static_cast<void*>(storage)) std_adapter_v1(system_category());
  return *adapter;
}

VEKRA_SYSTEM_VISIBLE inline const std_adapter_v1& generic_std_adapter() noexcept {
  alignas(std_adapter_v1) static unsigned char storage[sizeof(std_adapter_v1)];
  static const std_adapter_v1* const adapter =
      ::new (static_cast<void*>(storage)) std_adapter_v1(generic_category());
  return *adapter;
}

// Adapters for other categories: a list that only grows, pushed to without a
// lock. Nodes are never freed; they stay reachable from the head.
struct std_adapter_node {
  std_adapter_node(const error_category& ours, std_adapter_node* rest) noexcept
      : adapter(ours), next(rest) {}

  std_adapter_v1 adapter;
  std_adapter_node* next;
};

VEKRA_SYSTEM_VISIBLE inline std::atomic<std_adapter_node*>& std_adapter_list() noexcept {
  static std::atomic<std_adapter_node*> head(nullptr);
  return head;
}

// The adapter for `ours` among the nodes from `node` up to, not including,
// `end`.
inline const std_adapter_v1* find_std_adapter(const std_adapter_node* node,
                                              const std_adapter_node* end,
                                              const error_category& ours) noexcept {
  for (; node != end; node = node->next) {
    if (&node->adapter.ours() == &ours) return &node->adapter;
  }
  return nullptr;
}

inline const std_adapter_v1& listed_std_adapter(const error_category& ours) {
  std::atomic<std_adapter_node*>& list = std_adapter_list();
  std_adapter_node* const head = list.load(std::memory_order_acquire);
  if (const std_adapter_v1* found = find_std_adapter(head, nullptr, ours)) return *found;

  // Not there: push a new one, unless a racing thread pushes one for the same
  // category first, in which case that one is the category's adapter.
  std_adapter_node* const fresh = new std_adapter_node(ours, head);
  const std_adapter_node* seen = head;
  while (!list.compare_exchange_weak(fresh->next, fresh, std::memory_order_release,
                                     std::memory_order_acquire)) {
    if (const std_adapter_v1* found = find_std_adapter(fresh->next, seen, ours)) {
      delete fresh;
      return *found;
    }
    seen = fresh->next;
  }
  return fresh->adapter;
}

// This module's adapter for `category`, if it has one; never creates one.
inline const std_adapter_v1* local_std_adapter(const std::error_category& category) noexcept {
  if (&category == &system_std_adapter()) return &system_std_adapter();
  if (&category == &generic_std_adapter()) return &generic_std_adapter();
  for (const std_adapter_node* node = std_adapter_list().load(std::memory_order_acquire);
       node != nullptr; node = node->next) {
    if (&node->adapter == &category) return &node->adapter;
  }
  return nullptr;
}

}  // namespace detail

inline const std::error_category& std_category(const error_category& category) {
  if (category == system_category()) return detail::system_std_adapter();
  if (category == generic_category()) return detail::generic_std_adapter();
  return detail::listed_std_adapter(category);
}

inline std::error_code to_std(const error_code& code) {
  return std::error_code(code.value(), std_category(code.category()));
}

inline std::error_condition to_std(const error_condition& condition) {
  if (condition.category() == generic_category()) {
    return std::error_condition(condition.value(), std::generic_category());
  }
  return std::error_condition(condition.value(), std_category(condition.category()));
}

inline const error_category* from_std(const std::error_category& category) noexcept {
  if (category == std::generic_category()) return &generic_category();
  if (const detail::std_adapter_v1* adapter = detail::local_std_adapter(category)) {
    return &adapter->ours();
  }
#if defined(__GXX_RTTI) || defined(__cpp_rtti) || defined(_CPPRTTI)
  // Another module's adapter.
  if (const detail::std_adapter_v1* adapter =
          dynamic_cast<const detail::std_adapter_v1*>(&category)) {
    return &adapter->ours();
  }
#endif
  return nullptr;
}

inline bool from_std(const std::error_code& code, error_code& out) noexcept {
  const error_category* const category = from_std(code.category());
  if (category == nullptr) return false;
  out.assign(code.value(), *category);
  return true;
}

inline bool from_std(const std::error_condition& condition, error_condition& out) noexcept {
  const error_category* const category = from_std(condition.category());
  if (category == nullptr) return false;
  out.assign(condition.value(), *category);
  return true;
}

}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_STD_INTEROP_HPP_
