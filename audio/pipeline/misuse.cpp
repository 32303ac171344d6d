/*
 * Each function passes a fixed place and message to fatal and relies on it not returning, since
 * all three are declared noreturn.
 */
#include "audio/pipeline/misuse.h"

#include "foundation/fatal.h"

namespace audio {

void fatal_player_pushed() {
    fatal(L"PlayerPCM::on_data", L"on_data unexpected - player is active object");
}

void fatal_recorder_pulled() {
    fatal(L"RecorderPCM::get_data", L"get_data unexpected - recorder is active object");
}

void fatal_pull_only_pushed() {
    fatal(L"LevelFilter::on_data", L"Not implemented");
}

}  // namespace audio
