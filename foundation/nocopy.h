#pragma once
// Base of the classes that own a platform object and so must not be copied (threads, locks, files).
namespace liba {

class Nocopy {
  public:
    Nocopy(const Nocopy&) = delete;
    Nocopy& operator=(const Nocopy&) = delete;

  protected:
    Nocopy() = default;
    ~Nocopy() = default;
};

}  // namespace liba
