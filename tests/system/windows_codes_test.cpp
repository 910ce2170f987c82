// Conversions between codes, HRESULTs and NTSTATUS values.
#include "vekra/system/windows_codes.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>

#include "caller_category.hpp"
#include "mapping_rows.hpp"
#include "vekra/system/errc.hpp"
#include "vekra/system/ostream.hpp"

namespace {

using vekra::system::errc;
using vekra::system::error_category;
using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::from_hresult;
using vekra::system::generic_category;
using vekra::system::make_error_code;
using vekra::system::make_error_condition;
using vekra::system::system_category;
using vekra::system::to_hresult;

std::int32_t bits(std::uint32_t pattern) { return static_cast<std::int32_t>(pattern); }

constexpr std::uint32_t e_fail = 0x80004005u;

// A caller's category whose codes map onto whatever condition a test names:
// code N (from 1) maps onto conditions[N - 1].
class mapping_category : public caller_category {
 public:
  explicit mapping_category(const error_condition* conditions) : conditions_(conditions) {}
  error_condition default_error_condition(int value) const noexcept override {
    return conditions_[value - 1];
  }

 private:
  const error_condition* conditions_;
};

TEST(WindowsCodes, ToHresultOnATableOfCodes) {
  caller_category own;
  const error_condition conditions[] = {
      error_condition(EACCES, generic_category()),
      error_condition(7, system_category()),
      error_condition(bits(0x80040154u), system_category()),
      error_condition(0, generic_category()),  // a failure that claims to be no error
      error_condition(0, system_category()),
      error_condition(EDOM, generic_category()),
      error_condition(3, own),
  };
  const mapping_category mapped(conditions);
  const struct {
    error_code code;
    std::uint32_t hresult;
  } rows[] = {
      {error_code(), 0},
      {error_code(0, generic_category()), 0},
      {error_code(0, own), 0},
      // System values: Windows codes are wrapped, HRESULTs kept.
      {error_code(5, system_category()), 0x80070005u},
      {error_code(1, system_category()), 0x80070001u},
      {error_code(7, system_category()), 0x80070007u},
      {error_code(65535, system_category()), 0x8007FFFFu},
      {error_code(bits(0x80070005u), system_category()), 0x80070005u},
      {error_code(bits(0x80070000u), system_category()), 0x80070000u},
      {error_code(bits(0x80004005u), system_category()), 0x80004005u},
      {error_code(bits(0xC0000022u), system_category()), 0xC0000022u},
      {error_code(INT_MIN, system_category()), 0x80000000u},
      {error_code(-1, system_category()), 0xFFFFFFFFu},
      // No FACILITY_WIN32 HRESULT carries these.
      {error_code(65536, system_category()), e_fail},
      {error_code(0x00070005, system_category()), e_fail},
      {error_code(INT_MAX, system_category()), e_fail},
      // Generic codes: the Windows code of the same condition.
      {make_error_code(errc::not_enough_memory), 0x8007000Eu},  // E_OUTOFMEMORY
      {make_error_code(errc::invalid_argument), 0x80070057u},   // E_INVALIDARG
      {make_error_code(errc::permission_denied), 0x80070005u},  // E_ACCESSDENIED
      {make_error_code(errc::no_such_file_or_directory), 0x80070002u},
      {make_error_code(errc::connection_reset), 0x80072746u},   // WSAECONNRESET
      {make_error_code(errc::argument_out_of_domain), e_fail},  // no Windows code maps there
      {error_code(-1, generic_category()), e_fail},
      // A caller's category, through the condition it maps its code onto.
      {error_code(1, mapped), 0x80070005u},
      {error_code(2, mapped), 0x80070007u},
      {error_code(3, mapped), 0x80040154u},
      {error_code(4, mapped), e_fail},
      {error_code(5, mapped), e_fail},
      {error_code(6, mapped), e_fail},
      {error_code(7, mapped), e_fail},
      {error_code(3, own), e_fail},
  };
  for (const auto& row : rows) {
    const std::int32_t hresult = to_hresult(row.code);
    EXPECT_EQ(static_cast<std::uint32_t>(hresult), row.hresult) << std::hex << row.code;
    EXPECT_EQ(hresult < 0, static_cast<bool>(row.code)) << row.code;
  }
}

// The Windows code each generic condition gives, one row per condition the
// system category maps a code onto: where several codes map onto one
// condition, the one that names it most plainly.
TEST(WindowsCodes, ToHresultGivesTheCanonicalWindowsCodeOfEveryGenericCondition) {
  // Where the runtime gives EWOULDBLOCK the number of EAGAIN (glibc), the two
  // are one condition, and ERROR_RETRY comes first.
  const int would_block = EWOULDBLOCK == EAGAIN ? 1237 : 10035;
  const struct {
    errc condition;
    int windows_code;
  } rows[] = {
      {errc::permission_denied, 5},                   // ERROR_ACCESS_DENIED
      {errc::not_enough_memory, 14},                  // ERROR_OUTOFMEMORY
      {errc::no_such_file_or_directory, 2},           // ERROR_FILE_NOT_FOUND
      {errc::function_not_supported, 1},              // ERROR_INVALID_FUNCTION
      {errc::too_many_files_open, 4},                 // ERROR_TOO_MANY_OPEN_FILES
      {errc::no_such_device, 20},                     // ERROR_BAD_UNIT
      {errc::cross_device_link, 17},                  // ERROR_NOT_SAME_DEVICE
      {errc::resource_unavailable_try_again, 1237},   // ERROR_RETRY
      {errc::io_error, 29},                           // ERROR_WRITE_FAULT
      {errc::no_lock_available, 33},                  // ERROR_LOCK_VIOLATION
      {errc::no_space_on_device, 112},                // ERROR_DISK_FULL
      {errc::file_exists, 80},                        // ERROR_FILE_EXISTS
      {errc::filename_too_long, 111},                 // ERROR_BUFFER_OVERFLOW
      {errc::device_or_resource_busy, 170},           // ERROR_BUSY
      {errc::directory_not_empty, 145},               // ERROR_DIR_NOT_EMPTY
      {errc::operation_canceled, 995},                // ERROR_OPERATION_ABORTED
      {errc::interrupted, 10004},                     // WSAEINTR
      {errc::bad_file_descriptor, 10009},             // WSAEBADF
      {errc::bad_address, 10014},                     // WSAEFAULT
      {errc::operation_would_block, would_block},     // WSAEWOULDBLOCK
      {errc::operation_in_progress, 10036},           // WSAEINPROGRESS
      {errc::connection_already_in_progress, 10037},  // WSAEALREADY
      {errc::not_a_socket, 10038},                    // WSAENOTSOCK
      {errc::destination_address_required, 10039},    // WSAEDESTADDRREQ
      {errc::message_size, 10040},                    // WSAEMSGSIZE
      {errc::wrong_protocol_type, 10041},             // WSAEPROTOTYPE
      {errc::no_protocol_option, 10042},              // WSAENOPROTOOPT
      {errc::protocol_not_supported, 10043},          // WSAEPROTONOSUPPORT
      {errc::operation_not_supported, 10045},         // WSAEOPNOTSUPP
      {errc::address_family_not_supported, 10047},    // WSAEAFNOSUPPORT
      {errc::address_in_use, 10048},                  // WSAEADDRINUSE
      {errc::address_not_available, 10049},           // WSAEADDRNOTAVAIL
      {errc::network_down, 10050},                    // WSAENETDOWN
      {errc::network_unreachable, 10051},             // WSAENETUNREACH
      {errc::network_reset, 10052},                   // WSAENETRESET
      {errc::connection_aborted, 10053},              // WSAECONNABORTED
      {errc::connection_reset, 10054},                // WSAECONNRESET
      {errc::no_buffer_space, 10055},                 // WSAENOBUFS
      {errc::already_connected, 10056},               // WSAEISCONN
      {errc::not_connected, 10057},                   // WSAENOTCONN
      {errc::timed_out, 10060},                       // WSAETIMEDOUT
      {errc::connection_refused, 10061},              // WSAECONNREFUSED
      {errc::host_unreachable, 10065},                // WSAEHOSTUNREACH
  };
  for (const auto& row : rows) {
    const error_code generic = make_error_code(row.condition);
    const std::uint32_t wanted = 0x80070000u | static_cast<std::uint32_t>(row.windows_code);
    EXPECT_EQ(static_cast<std::uint32_t>(to_hresult(generic)), wanted)
        << generic.message() << ": " << std::hex << to_hresult(generic);
    // The same through a caller's category that maps a code onto the condition.
    const error_condition condition = make_error_condition(row.condition);
    const mapping_category mapped(&condition);
    EXPECT_EQ(static_cast<std::uint32_t>(to_hresult(error_code(1, mapped))), wanted)
        << generic.message();
  }
}

// Every Windows code comes back from its HRESULT with the condition it had.
TEST(WindowsCodes, EveryWindowsCodeSurvivesTheRoundTrip) {
  const error_category& system = system_category();
  int wrong = 0;
  for (int code = 1; code <= 0xFFFF; ++code) {
    const error_code back = from_hresult(to_hresult(error_code(code, system)));
    if (back.default_error_condition() != system.default_error_condition(code) && wrong++ < 5) {
      ADD_FAILURE() << "code " << code << " came back as " << back;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Every condition the system category maps Windows codes onto gives an
// HRESULT that compares equal to it again, E_INVALIDARG apart.
TEST(WindowsCodes, EveryMappedConditionGivesAnHresultOfTheSameCondition) {
  int checked = 0;
  for (const mapping_row& row : mapping_rows()) {
    const error_condition condition =
        system_category().default_error_condition(static_cast<int>(row.code));
    if (!condition) continue;
    const error_code generic(condition.value(), generic_category());
    const std::int32_t hresult = to_hresult(generic);
    const std::uint32_t pattern = static_cast<std::uint32_t>(hresult);
    if (condition == errc::invalid_argument) {
      EXPECT_EQ(pattern, 0x80070057u) << row.windows_name;
      continue;
    }
    EXPECT_EQ(pattern >> 16, 0x8007u) << row.windows_name << ": " << std::hex << pattern;
    EXPECT_EQ(from_hresult(hresult), condition) << row.windows_name << ": " << std::hex << pattern;
    ++checked;
  }
  EXPECT_GT(checked, 60);
}

TEST(WindowsCodes, FromHresultOnATableOfValues) {
  const struct {
    std::uint32_t hresult;
    error_code code;
    bool denied;
  } rows[] = {
      {0, error_code(), false},            // S_OK
      {1, error_code(), false},            // S_FALSE: a success
      {0x00040200u, error_code(), false},  // a success with a facility
      {0x7FFFFFFFu, error_code(), false},
      {0x80070005u, error_code(bits(0x80070005u), system_category()), true},   // E_ACCESSDENIED
      {0x80004005u, error_code(bits(0x80004005u), system_category()), false},  // E_FAIL
      {0x80070000u, error_code(bits(0x80070000u), system_category()), false},
      {0x80000000u, error_code(INT_MIN, system_category()), false},
  };
  for (const auto& row : rows) {
    const error_code code = from_hresult(bits(row.hresult));
    EXPECT_EQ(code, row.code) << std::hex << row.hresult;
    EXPECT_EQ(code == errc::permission_denied, row.denied) << std::hex << row.hresult;
    EXPECT_EQ(static_cast<bool>(code), row.hresult >= 0x80000000u) << std::hex << row.hresult;
  }
}

#if defined(_WIN32)
using vekra::system::from_ntstatus;

TEST(WindowsCodes, FromNtstatusAsTheSystemMapsIt) {
  const struct {
    std::uint32_t status;
    int code;
  } rows[] = {
      {0x00000000u, 0},    // STATUS_SUCCESS
      {0xC0000022u, 5},    // STATUS_ACCESS_DENIED: ERROR_ACCESS_DENIED
      {0xC0000005u, 998},  // STATUS_ACCESS_VIOLATION: ERROR_NOACCESS
      {0xC0000034u, 2},    // STATUS_OBJECT_NAME_NOT_FOUND: ERROR_FILE_NOT_FOUND
      {0xC0000017u, 8},    // STATUS_NO_MEMORY: ERROR_NOT_ENOUGH_MEMORY
      {0x00000103u, 997},  // STATUS_PENDING, a success: ERROR_IO_PENDING
      {0xC0FE0001u, 317},  // no such status: ERROR_MR_MID_NOT_FOUND
  };
  for (const auto& row : rows) {
    const error_code code = from_ntstatus(bits(row.status));
    EXPECT_EQ(code, error_code(row.code, system_category())) << std::hex << row.status;
  }
  EXPECT_EQ(from_ntstatus(bits(0xC0000022u)), errc::permission_denied);
  EXPECT_EQ(from_ntstatus(bits(0xC0000017u)), errc::not_enough_memory);
  EXPECT_FALSE(from_ntstatus(0));
}

// Where ntdll.dll has no RtlNtStatusToDosError: success stays success, and
// every other status is one the system does not know.
TEST(WindowsCodes, FromNtstatusWithoutTheSystemsFunction) {
  using vekra::system::detail::from_ntstatus_through;
  EXPECT_EQ(from_ntstatus_through(nullptr, 0), error_code());
  EXPECT_EQ(from_ntstatus_through(nullptr, bits(0xC0000022u)), error_code(317, system_category()));
  EXPECT_EQ(from_ntstatus_through(nullptr, 0x103), error_code(317, system_category()));
}
#endif

}  // namespace
