#pragma once
// Small tmpfs volumes for tests of a full disk, mounted in a private mount namespace of the test
// process, so nothing outside it sees them. Needs the right to mount (root, as in CI).
#include <string>
#include <vector>

namespace testing_support {

// Why mounting is not possible here, or empty when it is. The process enters its private namespace at
// the first call; later calls give the same answer.
std::string private_mounts();

// A tmpfs of `size` ("2m", "64k") on an existing folder, unmounted (lazily) when the object goes.
class SmallVolume {
  public:
    SmallVolume(const std::string& folder, const std::string& size);
    ~SmallVolume();
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    // Empty when mounted, else why not.
    const std::string& error() const { return m_error; }

  private:
    std::string m_folder;
    std::string m_error;
};

}  // namespace testing_support
