// Does nothing for the given number of seconds (an hour and a half at most). Started first in a
// Wine prefix, with nothing on its standard streams, it keeps the prefix's server and service
// processes running while tests come and go; see make_prefix.sh.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  const int seconds = std::clamp(argc > 1 ? std::atoi(argv[1]) : 0, 0, 5400);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return 0;
}
