/*
 * Wraps a heap-allocated sem_t, where a null handle marks a semaphore that could not be created.
 * On such an object wait returns false at once, while signal and the destructor do nothing.
 */
#include "core/Semaphore.h"

#include "core/Log.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace ZKVideoEngine {
namespace Core {

Semaphore::Semaphore(unsigned long count) : mHandle(new sem_t) {
    // The range check comes before the cast: with a 64-bit unsigned long, 4294967297 would narrow
    // to 1 and be accepted.
    if (count > static_cast<unsigned long>(SEM_VALUE_MAX) || sem_init(mHandle, 0, static_cast<unsigned>(count)) != 0) {
        androidLogE("Semaphore: cannot create a semaphore of count %lu", count);
        delete mHandle;
        mHandle = nullptr;
    }
}

Semaphore::~Semaphore() {
    if (mHandle != nullptr) {
        sem_destroy(mHandle);
        delete mHandle;
    }
}

bool Semaphore::wait() {
    if (mHandle == nullptr) {
        androidLogE("Semaphore: wait on a semaphore that was not created");
        return false;
    }
    while (sem_wait(mHandle) != 0) {
        if (errno != EINTR) {
            androidLogE("Semaphore: wait failed: %s", strerror(errno));
            return false;
        }
    }
    return true;
}

void Semaphore::signal(int n) {
    if (mHandle == nullptr) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        // A failed post ends the loop; units already posted stay posted.
        if (sem_post(mHandle) != 0) {
            androidLogE("Semaphore: signal failed: %s", strerror(errno));
            return;
        }
    }
}

} // namespace Core
} // namespace ZKVideoEngine
