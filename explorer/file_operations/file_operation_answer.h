#pragma once
// The answer to every question of the file operations, and the result of the confirm form.
#include <cstdint>

enum FileOperationAnswer : int32_t {
    Yes = 0,       // do it for this item
    No = 1,        // skip this item
    YesToAll = 2,  // do it, and for every later item of the same question without asking
    NoToAll = 3,   // skip it, and every later item of the same question without asking
    Cancel = 4,    // stop the whole operation
};
