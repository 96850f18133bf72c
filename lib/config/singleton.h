#pragma once
// One object per process for the configuration classes, created on first use.
// The pointer is atomic, so the fast path of GetInstance needs no lock and
// concurrent first calls create one object only.

#include <atomic>
#include <mutex>

template <class T>
class CSingletonHolder {
public:
    static T* GetInstance() {
        T* instance = s_pInstance.load(std::memory_order_acquire);
        if (instance != nullptr) {
            return instance;
        }
        std::lock_guard<std::mutex> lock(s_mutex);
        instance = s_pInstance.load(std::memory_order_relaxed);
        if (instance == nullptr) {
            instance = new T();
            s_pInstance.store(instance, std::memory_order_release);
        }
        return instance;
    }

    // Destroys the object (without saving it); the next GetInstance makes a new one.
    static void ReleaseInstance() {
        std::lock_guard<std::mutex> lock(s_mutex);
        T* instance = s_pInstance.exchange(nullptr, std::memory_order_acq_rel);
        delete instance;
    }

private:
    static inline std::atomic<T*> s_pInstance{nullptr};
    static inline std::mutex s_mutex;  // guards creation and release of s_pInstance
};
