#pragma once
// The ordered, locked list of one kind of package effect on a track (filters,
// video effects): insertion by the effect lists' index rule, look-up by uuid,
// and removal that hands the effect to the GL thread, which may still draw it.
//
// Lock: the list's own mutex, held only for the list itself and for the
// callbacks of forEach; an effect's own render mutex is taken inside it.

#include <iterator>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace ZKEdit {

template <typename Effect>
class ZKEffectList {
public:
    ~ZKEffectList() { clear(); }

    // Takes the effect. A null effect, or one that is not valid (deleted
    // here), gives null. 0 goes first, 0 < i < count before the entry at i,
    // anything else appends.
    Effect* insert(Effect* effect, int index) {
        if (!effect) return nullptr;
        if (!effect->isValid()) {
            delete effect;
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        if (index < 0 || index >= static_cast<int>(mItems.size())) {
            mItems.push_back(effect);
        } else {
            auto at = mItems.begin();
            std::advance(at, index);
            mItems.insert(at, effect);
        }
        return effect;
    }

    // Out of the list and handed to the caller; null when no entry has uuid.
    Effect* take(const std::string& uuid) {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mItems.begin(); it != mItems.end(); ++it) {
            if ((*it)->uuid() != uuid) continue;
            Effect* taken = *it;
            mItems.erase(it);
            return taken;
        }
        return nullptr;
    }

    // Out of the list and freed through queue (the edit's context-safe task
    // queue), or at once when there is none. False when no entry has uuid.
    template <typename Queue>
    bool remove(const std::string& uuid, Queue* queue) {
        Effect* removed = nullptr;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            for (auto it = mItems.begin(); it != mItems.end(); ++it) {
                if ((*it)->uuid() != uuid) continue;
                removed = *it;
                mItems.erase(it);
                break;
            }
        }
        if (!removed) return false;
        if (queue) {
            queue->addContextSafeTask([removed]() { delete removed; });
        } else {
            delete removed;
        }
        return true;
    }

    Effect* find(const std::string& uuid) {
        std::lock_guard<std::mutex> lock(mMutex);
        for (Effect* effect : mItems) {
            if (effect->uuid() == uuid) return effect;
        }
        return nullptr;
    }

    std::vector<Effect*> snapshot() {
        std::lock_guard<std::mutex> lock(mMutex);
        return std::vector<Effect*>(mItems.begin(), mItems.end());
    }

    size_t size() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mItems.size();
    }

    // Calls f on every entry in order, under the list's lock.
    template <typename F>
    void forEach(F&& f) {
        std::lock_guard<std::mutex> lock(mMutex);
        for (Effect* effect : mItems) f(effect);
    }

    // Deletes every entry now.
    void clear() {
        std::list<Effect*> items;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            items.swap(mItems);
        }
        for (Effect* effect : items) delete effect;
    }

private:
    std::mutex mMutex;
    std::list<Effect*> mItems;
};

} // namespace ZKEdit
