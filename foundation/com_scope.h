#pragma once
// The handheld joined each thread to COM (multithreaded apartment) for its lifetime. Linux has no COM,
// so the scope has nothing to do; it stays so that code shaped around it keeps its shape.
namespace liba {

class ComScope {
  public:
    ComScope() = default;
    ~ComScope() = default;
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
};

}  // namespace liba
