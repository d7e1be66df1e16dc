#include "core/plataforma/Senales.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace vx {
namespace {

sigset_t senalesTerminacion() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGINT);
    return s;
}

}  // namespace

void bloqueaSenalesTerminacion() {
    const sigset_t s = senalesTerminacion();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

int esperaSenalTerminacion() {
    const sigset_t s = senalesTerminacion();
    int senal = 0;
    while (sigwait(&s, &senal) != 0) {
    }
    return senal;
}

TVigiaSenales::TVigiaSenales(std::function<void(int)> alRecibir) {
    hilo_ = std::thread([this, alRecibir = std::move(alRecibir)] {
        const sigset_t s = senalesTerminacion();
        // Looks at the end flag every so often, so the watcher can be let go
        // when the program ends without a signal.
        const timespec espera{0, 200 * 1000 * 1000};
        while (!fin_) {
            const int senal = sigtimedwait(&s, nullptr, &espera);
            if (senal > 0) {
                alRecibir(senal);
                return;
            }
        }
    });
}

TVigiaSenales::~TVigiaSenales() {
    fin_ = true;
    hilo_.join();
}

}  // namespace vx
