#pragma once

#include <cstdio>
#include <string_view>

#include "base/result.hpp"

namespace vexmar::utils {

// Writes command results to standard output (or the stream a test hands in), the one way the
// commands print what they produce. A reader that has gone is no failure: the rest of the output
// is dropped and the command succeeds. A non-blocking descriptor is waited on, never given up.
// A deferred signal abandons the output at once, so the caller can unwind. Any other write
// error is returned as "write standard output: REASON".
class OutputWriter {
 public:
  // A writer on `stream`; what stdio buffered there goes out first.
  explicit OutputWriter(std::FILE* stream);

  // Writes all of `text`; succeeds without writing once the reader has gone. Fails with the
  // interrupted error when a deferred signal is pending or arrives meanwhile.
  base::Result<void> Write(std::string_view text);
  // True once nobody reads the output any more: a caller writing in pieces can stop.
  bool ReaderGone() const { return reader_gone_; }

 private:
  base::Result<void> flushStdio();
  base::Result<void> writeStream(std::string_view text);
  base::Result<void> writeFd(std::string_view text);
  base::Result<void> failed(int errnum);

  std::FILE* stream_;
  int fd_ = -1;
  bool regular_file_ = false;
  bool reader_gone_ = false;
};

// Writes `text` whole to `stream` through an OutputWriter.
base::Result<void> WriteOutput(std::FILE* stream, std::string_view text);

}  // namespace vexmar::utils
