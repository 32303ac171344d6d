#pragma once
// A stage with both ends and one transformation, which works in either direction: pushed (process the
// block and push the result on, also when it is empty) or pulled (pull from the provider in front,
// process, return). `process` is called with the empty record too and returns an empty record for it.
// The consumer face's lock is the stage's only lock.
#include "audio/pipeline/connect.h"
#include "audio/pipeline/consumer.h"
#include "audio/pipeline/provider.h"

namespace audio {

template <class In, class Out>
class Processor : public Consumer<In>, public Provider<Out> {
  public:
    void on_data(const In& block) override {
        liba::Lock lock(this->stage_lock());
        Out result = process(block);
        this->push(result);
    }

    Out get_data(int maximum) override {
        liba::Lock lock(this->stage_lock());
        In block = this->pull(maximum);
        return process(block);
    }

  protected:
    // Runs under the stage lock.
    virtual Out process(const In& block) = 0;
};

}  // namespace audio
