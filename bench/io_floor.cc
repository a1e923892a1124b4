// The I/O floor of a station run: reads LOG and writes its bytes as the joined
// log, reads the joined log twice, writes two more files of the given sizes
// (the summary's and the Cabrillo log's), all as new files, and deletes them
// at the end: about the least I/O of a run as the log's passes are laid out.
// The benchmark times it beside the program.
//
// Usage: io_floor LOG SUMBYTES CBRBYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char buffer[1 << 16];

long copy(const char* in, int out) {
  const int fd = ::open(in, O_RDONLY);
  if (fd < 0) {
    std::perror(in);
    std::exit(1);
  }
  long n = 0;
  ssize_t r;
  while ((r = ::read(fd, buffer, sizeof buffer)) > 0) {
    n += r;
    if (out >= 0 && ::write(out, buffer, static_cast<std::size_t>(r)) != r) std::exit(1);
  }
  ::close(fd);
  return n;
}

void fill(const char* name, long bytes) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::memset(buffer, 'x', sizeof buffer);
  while (bytes > 0) {
    const long k =
        bytes < static_cast<long>(sizeof buffer) ? bytes : static_cast<long>(sizeof buffer);
    if (::write(fd, buffer, static_cast<std::size_t>(k)) != k) std::exit(1);
    bytes -= k;
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int joined = ::open("floor-common.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  copy(argv[1], joined);
  ::close(joined);
  copy("floor-common.log", -1);
  copy("floor-common.log", -1);
  fill("floor.sum", std::atol(argv[2]));
  fill("floor.cbr", std::atol(argv[3]));
  ::unlink("floor-common.log");
  ::unlink("floor.sum");
  ::unlink("floor.cbr");
  return 0;
}
