// The I/O floor of a run: reads a log twice and writes a given number of bytes
// to a file, with nothing else to do. The benchmark times it beside the program.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 4) return 1;
  static char buffer[65536];  // the same size as the program's file buffers
  for (int pass = 0; pass < 2; ++pass) {
    const int in = ::open(argv[1], O_RDONLY);
    if (in < 0) return 2;
    while (::read(in, buffer, sizeof buffer) > 0) {
    }
    ::close(in);
  }
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return 3;
  std::memset(buffer, 'x', sizeof buffer);
  long long left = std::atoll(argv[3]);
  while (left > 0) {
    const long long n = left < 65536 ? left : 65536;
    if (::write(out, buffer, static_cast<std::size_t>(n)) != n) return 4;
    left -= n;
  }
  ::close(out);
  return 0;
}
