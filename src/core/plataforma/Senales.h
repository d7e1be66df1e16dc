#pragma once
// The termination requests of the service manager (SIGTERM) and of the
// terminal (SIGINT), taken on a thread of their own so that the handler may
// do ordinary work (lock, log, wake the scheduler) instead of what a signal
// handler is allowed to do.
#include <atomic>
#include <functional>
#include <thread>

namespace vx {

// Blocks SIGTERM and SIGINT in the calling thread and in every thread it
// creates afterwards; call it first thing in main.
void bloqueaSenalesTerminacion();

// Waits for SIGTERM or SIGINT (blocked beforehand by bloqueaSenalesTerminacion,
// so none can arrive between a check and the wait) and returns its number.
int esperaSenalTerminacion();

class TVigiaSenales {
public:
    // `alRecibir` runs on the watcher's thread with the signal's number, once.
    explicit TVigiaSenales(std::function<void(int senal)> alRecibir);
    ~TVigiaSenales();
    TVigiaSenales(const TVigiaSenales&) = delete;
    TVigiaSenales& operator=(const TVigiaSenales&) = delete;

private:
    std::atomic<bool> fin_{false};
    std::thread hilo_;
};

}  // namespace vx
