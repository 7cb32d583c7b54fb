// The launch's reference: a program that does nothing but links the libraries the first screen needs, as the
// portal program should link no others. Prints the milliseconds from the process start to its main(), counted as
// `portal run --timing` counts them (see ProcessStart), for scripts/bench-launch to set beside the portal's.
#include "shell/ProcessStart.h"

#include <cstdio>

int main()
{
    const auto sinceStart = shell::ProcessStart::untilNow();
    if (!sinceStart)
        return 1;
    std::printf("main: %.3f ms from process start (%s)\n", sinceStart->milliseconds, sinceStart->source.c_str());
    return 0;
}
