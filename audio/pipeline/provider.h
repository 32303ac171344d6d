#pragma once
// The pull end of a pipeline link. A stage with a provider face hands blocks to the stage linked behind
// it: on request (`get_data`, pulled by the stage behind) or by pushing them (`push`, on the pushing
// stage's thread). Links are made and broken only by `audio::connect`.
//
// The link has a small lock of its own, held across every push and by `connect`. So when the owner of a
// graph unlinks a stage, `connect` waits until a push into that stage on another thread has returned,
// and the stage can then be destroyed without a pusher still on its way into it. Lock order: the
// pushing stage's lock, then this link lock, then the receiving stage's lock.
#include <mutex>
#include <type_traits>

#include "audio/pipeline/consumer.h"
#include "foundation/lock.h"

namespace audio {

template <class T>
class Provider {
  public:
    Provider() = default;
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
    // Changes nothing in the graph: the owner unlinks a stage before destroying it.
    virtual ~Provider() = default;

    // The next block, holding at most `maximum` units (sample frames for PCM; coded providers may ignore
    // the count). The empty record when there is nothing.
    virtual T get_data(int maximum) = 0;

    bool is_linked() const {
        std::lock_guard<std::recursive_mutex> lock(m_link_mutex);
        return m_consumer != nullptr;
    }
    // The stage linked behind this one (null when none), for owners that check how a graph is wired.
    Consumer<T>* linked_consumer() const {
        std::lock_guard<std::recursive_mutex> lock(m_link_mutex);
        return m_consumer;
    }

  protected:
    // Hands the block to the linked consumer under that consumer's lock; dropped when nothing is linked.
    void push(const T& block) {
        std::lock_guard<std::recursive_mutex> link(m_link_mutex);
        if (m_consumer != nullptr) {
            liba::Lock lock(m_consumer->stage_lock());
            m_consumer->on_data(block);
        }
    }

  private:
    template <class U>
    friend void connect(Provider<U>* provider, std::type_identity_t<Consumer<U>>* consumer);

    // Recursive only so that a consumer may, in its own on_data, look at `is_linked` of this provider.
    mutable std::recursive_mutex m_link_mutex;
    Consumer<T>* m_consumer = nullptr;
};

}  // namespace audio
