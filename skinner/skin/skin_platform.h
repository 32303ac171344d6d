#pragma once
// Which platform the skin lookups test Devices texts against ("P" Pocket PC, "S" Smartphone).
//
// Follows the window layer's platform flag (skinner/platform.h): this build runs the Pocket PC path.
// Tests may force the Smartphone answer to check variant choice.
namespace skinner {

bool skin_is_smartphone();
void set_skin_smartphone_for_tests(bool smartphone);

}  // namespace skinner
