// vekra/system/detail/visibility.hpp
// -----------------------------------------------------------------------------
//
// VEKRA_SYSTEM_VISIBLE gives a header-only entity default visibility on ELF,
// so that every shared object in a process agrees on it even when the object
// is built with -fvisibility=hidden or -fvisibility-inlines-hidden: one type
// identity for an exception class (a catch in one object matches a throw in
// another), and one instance of a function-local static that must exist once
// per process. PE has no such merging; the macro is empty there and each
// module keeps its own copies.
//
// Not part of the public interface; used by vekra's own headers only.

#ifndef VEKRA_SYSTEM_DETAIL_VISIBILITY_HPP_
#define VEKRA_SYSTEM_DETAIL_VISIBILITY_HPP_

#if !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define VEKRA_SYSTEM_VISIBLE __attribute__((visibility("default")))
#else
#define VEKRA_SYSTEM_VISIBLE
#endif

#endif  // VEKRA_SYSTEM_DETAIL_VISIBILITY_HPP_
