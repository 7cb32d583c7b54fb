/*
 * Gives the standard and launch time-outs as fixed seconds times one shared atomic factor, which
 * setScale changes for every later call on any thread.
 */
#include "app/RequestTimeout.h"

#include <atomic>

namespace {

constexpr double standardSeconds = 15;
constexpr double launchSeconds = 5;

std::atomic<double>& scale()
{
    static std::atomic<double> factor = 1;
    return factor;
}

}

double RequestTimeout::standard() { return standardSeconds * scale().load(); }

double RequestTimeout::launch() { return launchSeconds * scale().load(); }

void RequestTimeout::setScale(double factor) { scale().store(factor); }
