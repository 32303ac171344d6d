#pragma once
// The broken rules of the pipeline: pushing into a stage that only pulls, or pulling from one that only
// pushes. Each goes to the fatal-error reporter with its fixed place and message.
namespace audio {

[[noreturn]] void fatal_player_pushed();     // "PlayerPCM::on_data"
[[noreturn]] void fatal_recorder_pulled();   // "RecorderPCM::get_data"
[[noreturn]] void fatal_pull_only_pushed();  // "LevelFilter::on_data", for the pull-only filters

}  // namespace audio
