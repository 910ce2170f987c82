// A category defined outside the library, the way callers write their own:
// it takes every operation but name and message from the header.
#pragma once

#include <string>

#include "vekra/system/error_code.hpp"

class caller_category : public vekra::system::error_category {
 public:
  const char* name() const noexcept override { return "caller"; }
  std::string message(int value) const override { return "caller " + std::to_string(value); }
};
