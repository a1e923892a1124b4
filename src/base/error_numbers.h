// The error numbers of the run-time error stop, which the platform layer gives
// for the system's errors and the line files for their own.
#pragma once

#include <cstdint>

namespace qv {

// The error numbers of the run-time error stop. Others come from the system.
enum IoError : std::uint16_t {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kDiskWriteError = 101,
  kFileNotBound = 102,
  kFileNotOpen = 103,
  kNotOpenForReading = 104,
  kNotOpenForWriting = 105,
  kDeviceNotReady = 152,
  kDeviceFailure = 162,
  kOutOfMemory = 203,
  // No error of its own: a system call that a stop signal broke off.
  kInterrupted = 1000,
};

}  // namespace qv
