/*
 * Sets up one recursive mutex for the object's lifetime and passes each lock operation straight to
 * it.
 */
#include "audio/CriticalSection.h"

namespace ZKVideoEngine {
namespace Audio {

CriticalSection::CriticalSection() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mMutex, &attributes);
    // The mutex keeps nothing of the attributes, so they can go at once.
    pthread_mutexattr_destroy(&attributes);
}

CriticalSection::~CriticalSection() { pthread_mutex_destroy(&mMutex); }

void CriticalSection::enter() const { pthread_mutex_lock(&mMutex); }

// Also succeeds for the thread already holding the lock, and then adds a level that needs its own
// exit.
bool CriticalSection::tryEnter() const { return pthread_mutex_trylock(&mMutex) == 0; }

void CriticalSection::exit() const { pthread_mutex_unlock(&mMutex); }

} // namespace Audio
} // namespace ZKVideoEngine
