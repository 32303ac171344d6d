/*
 * Forwards level and blocks to the RecordLevelControlSoft it owns; process takes no lock itself
 * because on_data and get_data already hold the stage lock.
 */
#include "audio/record/record_level_control.h"

#include "audio/record/record_level_control_soft.h"

namespace audio {

RecordLevelControl::RecordLevelControl() : m_impl(std::make_unique<RecordLevelControlSoft>()) {}

RecordLevelControl::~RecordLevelControl() {
    liba::Lock lock(stage_lock());
    m_impl.reset();
}

void RecordLevelControl::set_level(double level) {
    liba::Lock lock(stage_lock());
    m_impl->set_level(level);
}

double RecordLevelControl::get_level() {
    liba::Lock lock(stage_lock());
    return m_impl->get_level();
}

PCMData RecordLevelControl::process(const PCMData& block) {
    // m_impl is null once the destructor has reset it; a block is then handed on unchanged.
    return m_impl ? m_impl->process(block) : block;
}

}  // namespace audio
