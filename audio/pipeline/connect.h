#pragma once
// The only operation that links two stages: `connect(provider, consumer)` first unlinks the provider
// from the consumer it had (under that consumer's lock), then links the two in both directions (under
// the new consumer's lock). `connect(provider, nullptr)` only unlinks. A consumer that was linked to
// another provider is not told: callers unlink that provider first when they move a consumer.
//
// Both steps hold the provider's link lock, so `connect` waits for a push in progress from the provider
// to return (see provider.h); after `connect(p, nullptr)` nothing pushed by p can still reach its old
// consumer.
#include <type_traits>

#include "audio/pipeline/consumer.h"
#include "audio/pipeline/provider.h"

namespace audio {

template <class T>
void connect(Provider<T>* provider, std::type_identity_t<Consumer<T>>* consumer) {
    std::lock_guard<std::recursive_mutex> link(provider->m_link_mutex);
    if (Consumer<T>* old = provider->m_consumer) {
        liba::Lock lock(old->m_lock);
        old->m_provider = nullptr;
        provider->m_consumer = nullptr;
    }
    if (consumer != nullptr) {
        liba::Lock lock(consumer->m_lock);
        consumer->m_provider = provider;
        provider->m_consumer = consumer;
    }
}

}  // namespace audio
