#pragma once
// The pairs of file systems between which the kernel would not copy a file's bytes itself
// (copy_file_range, which also shares the blocks where the file system can): once one copy between them
// has been refused, the copies after it go through a buffer at once instead of asking again for every
// file. Kept for the life of the process; safe from any thread.
#include <cstdint>

namespace device {

bool kernel_copy_refused(uint64_t from_device, uint64_t to_device);
void remember_kernel_copy_refusal(uint64_t from_device, uint64_t to_device);
// True once any refusal is on record (a check that costs nothing while there is none).
bool any_kernel_copy_refusal();
// Forgets every refusal (for tests).
void forget_kernel_copy_refusals();

}  // namespace device
