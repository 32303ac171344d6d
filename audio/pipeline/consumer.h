#pragma once
// The push end of a pipeline link, and the owner of the stage's one lock (re-entrant): every public
// operation of a stage runs under it, pushes into the stage enter it, and pulls by the stage are made
// while holding it.
#include "foundation/critical_section.h"
#include "foundation/lock.h"

namespace audio {

template <class T>
class Provider;

template <class T>
class Consumer {
  public:
    Consumer() = default;
    Consumer(const Consumer&) = delete;
    Consumer& operator=(const Consumer&) = delete;

    // Receives one block, under the stage lock. The base ignores it.
    virtual void on_data(const T& /*block*/) {}

    // By the time this runs the derived stage is gone, so a block arriving now reaches the base on_data
    // and is ignored. Entering the lock once waits for a push that is still inside the stage.
    virtual ~Consumer() { liba::Lock wait_for_push(m_lock); }

    liba::CriticalSection& stage_lock() { return m_lock; }
    bool has_provider() {
        liba::Lock lock(m_lock);
        return m_provider != nullptr;
    }

  protected:
    // The linked provider's next block, or the empty record when nothing is linked. Called under the
    // stage lock.
    T pull(int maximum) {
        liba::Lock lock(m_lock);
        return m_provider != nullptr ? m_provider->get_data(maximum) : T{};
    }

  private:
    template <class U>
    friend void connect(Provider<U>* provider, std::type_identity_t<Consumer<U>>* consumer);

    Provider<T>* m_provider = nullptr;
    liba::CriticalSection m_lock;
};

}  // namespace audio

// Provider<T> completes the pair (the two refer to each other).
#include "audio/pipeline/provider.h"
