#pragma once
// The thread of a maintenance service: one run of a body on a thread of its
// own, then the owner's end callback (called from that thread; it must only
// hand the news over, never wait for the owner). Joined when it goes.
#include <atomic>
#include <functional>
#include <thread>

namespace vx {

class HiloServicio {
public:
    HiloServicio() = default;
    ~HiloServicio();
    HiloServicio(const HiloServicio&) = delete;
    HiloServicio& operator=(const HiloServicio&) = delete;

    // Starts the one run; throws std::logic_error when it was started before
    // and std::system_error when no thread can be created.
    void inicia(std::function<void()> cuerpo, std::function<void()> alTerminar);
    // The body and the end callback have returned: nothing more comes from the thread.
    bool terminado() const { return terminado_; }

private:
    std::atomic<bool> terminado_{false};
    std::thread hilo_;
};

}  // namespace vx
