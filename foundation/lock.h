#pragma once
// Scoped guard of a `liba::CriticalSection`: enters it when created and leaves it when destroyed, also
// while an exception passes. It is how the program's objects lock in their public operations.
#include "foundation/critical_section.h"
#include "foundation/nocopy.h"

namespace liba {

class Lock : public Nocopy {
  public:
    explicit Lock(CriticalSection& section) : m_section(section) { m_section.enter(); }
    ~Lock() { m_section.leave(); }

  private:
    CriticalSection& m_section;
};

}  // namespace liba
