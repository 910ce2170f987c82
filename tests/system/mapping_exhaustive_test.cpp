// Every 32-bit value through the system category's default condition, against
// the rows of data/system_to_generic.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "mapping_rows.hpp"
#include "vekra/system/error_code.hpp"

namespace {

using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::system_category;

// Runs values through the system category's default_error_condition and checks each result against
// a table built from the mapping rows. Errno names become this platform's numbers, and the rows
// become an array indexed by 16-bit code. Threads then sweep separate parts of the 32-bit range,
// sharing that array read-only and each filling its own result. Extra sweeps cover selected upper
// halves without gaps, and failures are reported once all threads have joined.
int errno_by_name(const std::string& name) {
  struct entry {
    const char* name;
    int value;
  };
  // The name "-" stands for a row whose expected generic value is 0, which is distinct from the -1
  // of a code without a row.
  static const entry names[] = {
      {"-", 0},
      {"ENOSYS", ENOSYS},
      {"ENOENT", ENOENT},
      {"EMFILE", EMFILE},
      {"EACCES", EACCES},
      {"EINVAL", EINVAL},
      {"ENOMEM", ENOMEM},
      {"ENODEV", ENODEV},
      {"EXDEV", EXDEV},
      {"EAGAIN", EAGAIN},
      {"EIO", EIO},
      {"ENOLCK", ENOLCK},
      {"ENOSPC", ENOSPC},
      {"EEXIST", EEXIST},
      {"ENAMETOOLONG", ENAMETOOLONG},
      {"EBUSY", EBUSY},
      {"ENOTEMPTY", ENOTEMPTY},
      {"ECANCELED", ECANCELED},
      {"EINTR", EINTR},
      {"EBADF", EBADF},
      {"EFAULT", EFAULT},
      {"EWOULDBLOCK", EWOULDBLOCK},
      {"EINPROGRESS", EINPROGRESS},
      {"EALREADY", EALREADY},
      {"ENOTSOCK", ENOTSOCK},
      {"EDESTADDRREQ", EDESTADDRREQ},
      {"EMSGSIZE", EMSGSIZE},
      {"EPROTOTYPE", EPROTOTYPE},
      {"ENOPROTOOPT", ENOPROTOOPT},
      {"EPROTONOSUPPORT", EPROTONOSUPPORT},
      {"EOPNOTSUPP", EOPNOTSUPP},
      {"EAFNOSUPPORT", EAFNOSUPPORT},
      {"EADDRINUSE", EADDRINUSE},
      {"EADDRNOTAVAIL", EADDRNOTAVAIL},
      {"ENETDOWN", ENETDOWN},
      {"ENETUNREACH", ENETUNREACH},
      {"ENETRESET", ENETRESET},
      {"ECONNABORTED", ECONNABORTED},
      {"ECONNRESET", ECONNRESET},
      {"ENOBUFS", ENOBUFS},
      {"EISCONN", EISCONN},
      {"ENOTCONN", ENOTCONN},
      {"ETIMEDOUT", ETIMEDOUT},
      {"ECONNREFUSED", ECONNREFUSED},
      {"EHOSTUNREACH", EHOSTUNREACH},
  };
  for (const entry& e : names) {
    if (name == e.name) return e.value;
  }
  // The failure is recorded and the lookup goes on; the -1 then makes the sweep treat the code as
  // having no row.
  ADD_FAILURE() << "unknown errno name " << name;
  return -1;
}

// generic value per 16-bit Windows code, -1 where the code has no row.
std::vector<int> expected_by_code() {
  std::vector<int> table(65536, -1);
  const std::vector<mapping_row> rows = mapping_rows();
  // at() throws on a code beyond 0xFFFF instead of writing outside the table. If a code occurs
  // twice, the later row wins.
  for (const mapping_row& row : rows) table.at(row.code) = errno_by_name(row.errno_name);
  EXPECT_EQ(rows.size(), 75u);
  return table;
}

// The first wrong value of one sweep and the number of wrong values. While count is 0 the other
// fields carry no meaning.
struct mismatch {
  std::uint32_t value = 0;
  int got_value = 0;
  bool got_generic = false;
  std::uint64_t count = 0;
};

// Checks [first, last] and reports the first value that maps wrongly.
mismatch sweep(const std::vector<int>& by_code, std::uint64_t first, std::uint64_t last,
               std::uint64_t stride) {
  const vekra::system::error_category& system = system_category();
  const vekra::system::error_category* const generic = &generic_category();
  mismatch result;
  // The counter is 64 bits wide so that it can step past 0xFFFFFFFF and end the loop; a 32-bit one
  // would wrap to 0.
  for (std::uint64_t wide = first; wide <= last; wide += stride) {
    const std::uint32_t bits = static_cast<std::uint32_t>(wide);
    std::int32_t value;
    // Copies the bits, since values from 0x80000000 up do not fit the signed type.
    std::memcpy(&value, &bits, sizeof value);
    // A carried code of 0 is not unwrapped: a failure never maps onto "no error".
    const bool wrapped = value < 0 && ((bits >> 16) & 0x1FFFu) == 7u && (bits & 0xFFFFu) != 0;
    // 0x80070005 is negative, its upper half masked with 0x1FFF gives 7 and its lower half is 5,
    // so the expected code is 5. 0x00070005 is positive and 0x90070005 masks to 0x1007, so both
    // stay whole.
    const std::uint32_t code = wrapped ? (bits & 0xFFFFu) : bits;
    const int row = code <= 0xFFFFu ? by_code[code] : -1;
    const error_condition got = system.default_error_condition(value);
    // With a row, the result must be generic with the row's value. Without one it must be in the
    // system category and hold the code, already unwrapped if it was wrapped. Categories are
    // compared by address.
    const bool ok =
        row >= 0 ? (&got.category() == generic && got.value() == row)
                 : (&got.category() == &system && static_cast<std::uint32_t>(got.value()) == code);
    // The increment runs only for a wrong value, and its old count of 0 picks out the first.
    if (!ok && result.count++ == 0) {
      result.value = bits;
      result.got_value = got.value();
      result.got_generic = &got.category() == generic;
    }
  }
  return result;
}

TEST(MappingSweep, EveryValueMapsAsTheTableSays) {
#if defined(VEKRA_SAMPLED_SWEEP)
  const std::uint64_t stride = 4099;  // a prime: every residue class is visited
#else
  const std::uint64_t stride = 1;
#endif
  const std::vector<int> by_code = expected_by_code();
  // hardware_concurrency() may return 0, so at least two threads are used.
  const unsigned thread_count = std::max(2u, std::thread::hardware_concurrency());
  const std::uint64_t total = std::uint64_t(1) << 32;
  // Rounded up to a multiple of the stride, so each thread continues the same series of steps and
  // the chunks cover the whole range. With two threads and stride 1 a chunk is 2147483649 values,
  // and the second thread's is cut off at 0xFFFFFFFF.
  const std::uint64_t chunk = (total / thread_count / stride + 1) * stride;
  std::vector<mismatch> results(thread_count);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < thread_count; ++i) {
    const std::uint64_t first = chunk * i;
    const std::uint64_t last = std::min(total, first + chunk) - 1;
    // i, first and last are copied because they change or end with the loop round. results already
    // has its final size, so each thread writes its own element without a lock.
    threads.emplace_back([&, i, first, last] { results[i] = sweep(by_code, first, last, stride); });
  }
  for (std::thread& thread : threads) thread.join();

  // Every value that can unwrap, whatever the stride.
  std::vector<mismatch> dense;
  // Only 0x8007, 0xA007, 0xC007 and 0xE007 unwrap. 0x0000 covers the plain 16-bit codes, and the
  // others are near misses that must stay whole.
  for (std::uint64_t high :
       {0x0000u, 0x0007u, 0x8007u, 0x9007u, 0xA007u, 0xC007u, 0xE007u, 0x8004u, 0xFFFFu}) {
    dense.push_back(sweep(by_code, high << 16, (high << 16) | 0xFFFFu, 1));
  }
  // Appending may move the elements, so it has to wait until the threads have been joined.
  results.insert(results.end(), dense.begin(), dense.end());

  for (const mismatch& m : results) {
    EXPECT_EQ(m.count, 0u) << std::hex << "first wrong value 0x" << m.value << " gave " << std::dec
                           << m.got_value << (m.got_generic ? " generic" : " system");
  }
}

}  // namespace
